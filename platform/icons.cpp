// The device's icons: icon resources read from the modules that carry them
// (platform/icon_resources.h), and the shell's choice of picture for a file.
// The shell's own pictures (programs, documents, folders) are the icon
// resources of "\Windows\shellres.dll"; the pictures of other library
// files are read in the settings libraries' helper process.
#include "platform/icons.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

#include "platform/applet_query.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/icon_resources.h"
#include "platform/library.h"
#include "platform/profile.h"
#include "platform/programs/program_identity.h"
#include "platform/programs/shortcut_file.h"
#include "platform/registry.h"
#include "platform/unicode.h"

namespace platform {
namespace {

constexpr std::u16string_view kShellResources = u"\\Windows\\shellres.dll";
// A program file's own picture is its icon resource 1.
constexpr uint32_t kProgramIconResource = 1;
constexpr int kMaxShortcutDepth = 4;

// The shell's pictures: resource ids of shellres.dll
// (assets/modules/make_module_icons.py draws them under the same ids).
enum ShellPicture : uint32_t {
  folder_picture = 1,
  document_picture = 2,
  program_picture = 3,
  settings_picture = 4,
  text_picture = 5,
  word_picture = 6,
  sheet_picture = 7,
  slides_picture = 8,
  pdf_picture = 9,
  image_picture = 10,
  audio_picture = 11,
  web_picture = 12,
  video_picture = 13,
};

struct ProgramPicture {
  std::u16string_view file;
  uint32_t id;
};

// Every program the device image or a companion installation puts in
// \Windows has a picture of its own.
constexpr ProgramPicture kProgramPictures[] = {
    {u"tmail.exe", 100},      {u"pmail.exe", 101},    {u"poutlook.exe", 102}, {u"iexplore.exe", 103},
    {u"ctlpnl.exe", 104},     {u"cprog.exe", 105},    {u"repllog.exe", 106},  {u"camera.exe", 107},
    {u"calc.exe", 108},       {u"fexplore.exe", 109}, {u"notes.exe", 110},    {u"pword.exe", 111},
    {u"pxl.exe", 112},        {u"ppt.exe", 113},      {u"pimg.exe", 114},     {u"wmplayer.exe", 115},
    {u"shfind.exe", 116},     {u"peghelp.exe", 117},  {u"sim_mgr.exe", 118},  {u"solitaire.exe", 119},
    {u"blocks.exe", 120},     {u"clock.exe", 121},    {u"voice.exe", 122},    {u"chatterly.exe", 123},
    {u"friendface.exe", 124}, {u"weather.exe", 125},
};

struct DocumentPicture {
  std::u16string_view extension;
  uint32_t id;
};

constexpr DocumentPicture kDocumentPictures[] = {
    {u"txt", text_picture},   {u"log", text_picture},    {u"ini", text_picture},   {u"doc", word_picture},
    {u"docx", word_picture},  {u"rtf", word_picture},    {u"pwd", word_picture},   {u"psw", word_picture},
    {u"xls", sheet_picture},  {u"xlsx", sheet_picture},  {u"pxl", sheet_picture},  {u"csv", sheet_picture},
    {u"ppt", slides_picture}, {u"pptx", slides_picture}, {u"pps", slides_picture}, {u"pdf", pdf_picture},
    {u"jpg", image_picture},  {u"jpeg", image_picture},  {u"png", image_picture},  {u"bmp", image_picture},
    {u"gif", image_picture},  {u"2bp", image_picture},   {u"mp3", audio_picture},  {u"wma", audio_picture},
    {u"wav", audio_picture},  {u"mid", audio_picture},   {u"aac", audio_picture},  {u"m4a", audio_picture},
    {u"htm", web_picture},    {u"html", web_picture},    {u"url", web_picture},    {u"wmv", video_picture},
    {u"avi", video_picture},  {u"mp4", video_picture},   {u"3gp", video_picture},
};

// Where a picture comes from: an icon resource of a module.
struct Source {
  std::u16string module;  // device path, lower case
  uint32_t id = 0;
  bool operator<(const Source& other) const {
    return std::tie(module, id) < std::tie(other.module, other.id);
  }
  bool operator==(const Source& other) const = default;
};

Source shell_source(uint32_t id) {
  return {to_lower(kShellResources), id};
}

// A bare module name lives in \Windows.
std::u16string module_device_path(std::u16string_view path) {
  if (path.find_first_of(u"\\/") == std::u16string_view::npos) return u"\\Windows\\" + std::u16string(path);
  return std::u16string(path);
}

std::u16string extension_of(std::u16string_view file) {
  const size_t sep = file.find_last_of(u"\\/");
  const size_t dot = file.rfind(u'.');
  if (dot == std::u16string_view::npos || (sep != std::u16string_view::npos && dot < sep)) return {};
  return to_lower(file.substr(dot + 1));
}

uint32_t program_resource(std::u16string_view program) {
  const std::u16string key = program_file_key(program);
  for (const ProgramPicture& p : kProgramPictures)
    if (p.file == key) return p.id;
  return program_picture;
}

std::optional<std::u16string> classes_string(const std::u16string& subkey) {
  Device* device = Device::current();
  RegValue value;
  if (!device || device->registry().query(RegRoot::classes_root, subkey, u"", value) != RegStatus::ok ||
      (value.type != RegType::string && value.type != RegType::expand_string))
    return std::nullopt;
  return value.as_string();
}

// The program registered to open documents with this extension.
std::optional<std::u16string> registered_program(const std::u16string& extension) {
  const auto class_name = classes_string(u"." + extension);
  if (!class_name || class_name->empty()) return std::nullopt;
  const auto command = classes_string(*class_name + u"\\Shell\\Open\\Command");
  if (!command) return std::nullopt;
  const std::u16string program = split_command_line(*command).program;
  if (program.empty()) return std::nullopt;
  return program;
}

std::optional<IconPicture> read_module_icon(const std::u16string& module, uint32_t id, int size) {
  const auto library = Library::load(module);
  if (!library) return std::nullopt;
  const auto proc = reinterpret_cast<IconResourceProc>(library->find(kIconResourceExport));
  if (!proc) return std::nullopt;
  uint32_t bytes = 0;
  const uint8_t* data = proc(id, &bytes);
  if (!data || bytes == 0 || bytes > kMaxIconResourceBytes) return std::nullopt;
  // Decoded while the library that owns the bytes is loaded.
  return decode_icon_resource({data, bytes}, size);
}

int icon_size(int size) {
  if (size <= 0) size = system_metric(Metric::icon_width);
  return std::clamp(size, 1, kMaxIconSize);
}

// A picture the shell shows for a file. Its own resource library is the
// shell's; any other library file of the device is outside code, read in
// the helper process (platform/applet_query.h), so showing a folder of
// libraries loads none of them. What a library answered (or that it did
// not) is kept for the process while its file is unchanged.
std::optional<IconPicture> shell_picture(const std::u16string& module, uint32_t id, int size) {
  if (module == to_lower(kShellResources)) return read_module_icon(module, id, size);
  const auto file = file_information(module);
  if (!file || file->is_directory) return std::nullopt;
  struct Known {
    uint64_t size = 0;
    FileTime modified = 0;
    std::optional<IconPicture> picture;
  };
  static std::mutex mutex;
  static std::map<std::tuple<std::u16string, uint32_t, int>, Known> known;
  const auto key = std::make_tuple(module, id, size);
  {
    std::lock_guard lock(mutex);
    const auto it = known.find(key);
    if (it != known.end() && it->second.size == file->size && it->second.modified == file->last_write_time)
      return it->second.picture;
  }
  auto picture = query_library_icon(module, id, size, AppletQueryLimits::from_environment().library_ms);
  std::lock_guard lock(mutex);
  known.insert_or_assign(key, Known{file->size, file->last_write_time, picture});
  return picture;
}

// Whether a library carries icon resources of its own (its first one).
bool has_own_icon(const std::u16string& module) {
  return shell_picture(module, 0, icon_size(0)).has_value();
}

std::optional<Source> picture_source(std::u16string_view path, int depth) {
  // The empty path names no file (not the device's root folder).
  if (path.empty()) return std::nullopt;
  const auto info = file_information(path);
  if (!info) return std::nullopt;
  if (info->is_directory) return shell_source(folder_picture);
  const std::u16string ext = extension_of(path);
  if (ext == u"lnk") {
    // A shortcut shows what it starts; one whose target is gone has no picture.
    if (depth >= kMaxShortcutDepth) return std::nullopt;
    const auto text = read_shortcut_file(path);
    const auto line = text ? resolve_shortcut_text(*text) : std::nullopt;
    if (!line || line->program.empty()) return std::nullopt;
    return picture_source(line->program, depth + 1);
  }
  if (ext == u"exe") return shell_source(program_resource(path));
  if (ext == u"cpl" || ext == u"dll") {
    const std::u16string module = to_lower(path);
    if (has_own_icon(module)) return Source{module, 0};
    return shell_source(ext == u"cpl" ? settings_picture : document_picture);
  }
  for (const DocumentPicture& d : kDocumentPictures)
    if (d.extension == ext) return shell_source(d.id);
  if (!ext.empty())
    if (const auto program = registered_program(ext)) return shell_source(program_resource(*program));
  return shell_source(document_picture);
}

// The shell's system image list: one entry per picture source, shared by the
// process. The shell's own pictures come first in a fixed order, so their
// indices are the same in every process.
class ImageList {
 public:
  static ImageList& instance() {
    static ImageList list;
    return list;
  }

  int index_of(const Source& source) {
    std::lock_guard lock(mutex_);
    const auto [it, added] = index_.try_emplace(source, static_cast<int>(sources_.size()));
    if (added) sources_.push_back(source);
    return it->second;
  }

  std::optional<Source> at(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= sources_.size()) return std::nullopt;
    return sources_[static_cast<size_t>(index)];
  }

 private:
  ImageList() {
    for (uint32_t id = folder_picture; id <= video_picture; ++id) index_of(shell_source(id));
    for (const ProgramPicture& p : kProgramPictures) index_of(shell_source(p.id));
  }
  std::mutex mutex_;
  std::vector<Source> sources_;
  std::map<Source, int> index_;
};

}  // namespace

std::optional<IconPicture> module_icon(std::u16string_view module_path, uint32_t resource_id, int size) {
  const std::u16string module = module_device_path(module_path);
  if (!file_exists(module)) return std::nullopt;
  size = icon_size(size);
  if (extension_of(module) == u"exe") {
    // Program files are the stand-in's scripts: the shell keeps their pictures.
    if (resource_id != kProgramIconResource) return std::nullopt;
    return read_module_icon(std::u16string(kShellResources), program_resource(module), size);
  }
  return read_module_icon(module, resource_id, size);
}

std::optional<IconPicture> shell_file_icon(std::u16string_view path) {
  const auto source = picture_source(path, 0);
  if (!source) return std::nullopt;
  return shell_picture(source->module, source->id, icon_size(0));
}

std::optional<int> shell_icon_index(std::u16string_view path) {
  const auto source = picture_source(path, 0);
  if (!source) return std::nullopt;
  return ImageList::instance().index_of(*source);
}

std::optional<IconPicture> shell_icon_at(int index) {
  const auto source = ImageList::instance().at(index);
  if (!source) return std::nullopt;
  return shell_picture(source->module, source->id, icon_size(0));
}

}  // namespace platform
