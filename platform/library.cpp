/*
 * Lets a program load a device library by file name and look up its functions by name. Three
 * libraries are served from the static kLibraries tables and need no file. A name matched by the
 * display hardware is also served without a file. Any other name is opened as a host shared
 * library through dlopen. A Library keeps either a dlopen handle or, for served libraries, only
 * its name. find then uses dlsym on the handle, or else searches the export table and the display
 * hardware.
 */
#include "platform/library.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <string>

#include "platform/device.h"
#include "platform/display/display_hardware.h"
#include "platform/phone.h"
#include "platform/phone/phone_libraries.h"
#include "platform/shell.h"
#include "platform/unicode.h"

namespace platform {
namespace {

long phone_make_call(const MakeCallInfo* info) {
  // Rejects a struct whose size field is not kMakeCallInfoSize, and a null or empty destination,
  // before any device is looked up.
  if (!info || info->size != kMakeCallInfoSize || !info->destination || !*info->destination)
    return phone_invalid_argument;
  Device* device = Device::current();
  if (!device) return phone_failed;
  // The shell runs "call" with a tel: argument; destination "112" gives "tel:112". Any shell
  // failure is reported as phone_failed.
  return device->shell().execute(u"call", u"tel:" + std::u16string(info->destination), u"") ? phone_ok
                                                                                            : phone_failed;
}

struct Export {
  std::string_view name;
  Procedure procedure;
  bool (*present)() = nullptr;  // null: every model has it
};

// One library served without a file: its file name, and an export table holding count entries.
struct BuiltIn {
  std::u16string_view file_name;
  const Export* exports;
  size_t count;
};

const Export kPhoneExports[] = {
    {"PhoneMakeCall", reinterpret_cast<Procedure>(&phone_make_call)},
};

const Export kShellExports[] = {
    {"SndGetSound", reinterpret_cast<Procedure>(&phone::snd_get_sound), &phone::has_sound_functions},
    {"SndSetSound", reinterpret_cast<Procedure>(&phone::snd_set_sound), &phone::has_sound_functions},
};

const Export kBluetoothExports[] = {
    {"BthGetMode", reinterpret_cast<Procedure>(&phone::bth_get_mode)},
    {"BthSetMode", reinterpret_cast<Procedure>(&phone::bth_set_mode)},
};

// Searched in order by find_library. The file_name written here is the name a loaded Library
// reports, whatever case the caller used.
const BuiltIn kLibraries[] = {
    {u"phone.dll", kPhoneExports, std::size(kPhoneExports)},
    {u"aygshell.dll", kShellExports, std::size(kShellExports)},
    {u"bthutil.dll", kBluetoothExports, std::size(kBluetoothExports)},
};

// Compares the bare file name without regard to case. Returns null when the name is not in
// kLibraries.
const BuiltIn* find_library(std::u16string_view name) {
  for (const BuiltIn& library : kLibraries)
    if (iequals(name, library.file_name)) return &library;
  return nullptr;
}

// A library file of the device, loaded by the host. Only regular files are
// tried; the loader itself refuses what is not a shared library of this host.
void* load_device_file(std::u16string_view file_name, bool bare, std::string* error) {
  auto fail = [&](std::string why) -> void* {
    if (error) *error = std::move(why);
    return nullptr;
  };
  Device* device = Device::current();
  if (!device) return fail("no device");
  if (file_name.empty()) return fail("no library named");
  // A bare name is placed in \Windows\, so "foo.dll" becomes \Windows\foo.dll. A name with a
  // folder is mapped as given. When host_path gives nothing, the stat check below fails.
  const auto host =
      device->host_path(bare ? u"\\Windows\\" + std::u16string(file_name) : std::u16string(file_name));
  struct stat st {};
  if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return fail("no library file " + to_utf8(file_name) + " on the device");
  // RTLD_NOW resolves every symbol now, so a library with an unresolvable dependency fails here
  // and not at its first call. RTLD_LOCAL keeps its symbols out of later lookups.
  void* handle = ::dlopen(host->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* why = ::dlerror();
    return fail(why ? why : "the host cannot load it");
  }
  return handle;
}

}  // namespace

std::unique_ptr<Library> Library::load(std::u16string_view file_name, std::string* error) {
  const size_t slash = file_name.find_last_of(u"\\/");
  const std::u16string_view base =
      slash == std::u16string_view::npos ? file_name : file_name.substr(slash + 1);
  if (const BuiltIn* library = find_library(base))
    return std::unique_ptr<Library>(new Library(std::u16string(library->file_name), nullptr));
  // The display hardware's libraries (display/display_hardware.h).
  if (display::has_display_library(base))
    return std::unique_ptr<Library>(new Library(std::u16string(base), nullptr));
  // With no slash the name is bare, and load_device_file looks for it in \Windows.
  void* handle = load_device_file(file_name, slash == std::u16string_view::npos, error);
  if (!handle) return nullptr;
  return std::unique_ptr<Library>(new Library(std::u16string(file_name), handle));
}

Library::~Library() {
  // Only host libraries have a handle. Closing it leaves every Procedure found in that library
  // unusable.
  if (handle_) ::dlclose(handle_);
}

Procedure Library::find(std::string_view name) const {
  if (handle_) {
    // The loader wants a terminated name; one with a NUL inside names nothing.
    const std::string symbol(name);
    if (symbol.find('\0') != std::string::npos) return nullptr;
    void* address = ::dlsym(handle_, symbol.c_str());
    // The loader also searches the libraries this one depends on (the C
    // library); only the library's own exports count.
    link_map* own = nullptr;
    link_map* holder = nullptr;
    Dl_info info{};
    // The address counts only when dladdr1 reports the same link map as the library's own handle.
    // A symbol found in a dependency is treated as absent.
    if (!address || ::dlinfo(handle_, RTLD_DI_LINKMAP, &own) != 0 ||
        !::dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) || holder != own)
      return nullptr;
    return reinterpret_cast<Procedure>(address);
  }
  const BuiltIn* library = find_library(name_);
  // A matching entry whose present test fails ends the search with null. One example is
  // SndGetSound on a model without sound functions.
  for (size_t i = 0; library && i < library->count; ++i)
    if (library->exports[i].name == name)
      return !library->exports[i].present || library->exports[i].present() ? library->exports[i].procedure
                                                                           : nullptr;
  // Reached when the name is not in the table, or when the library is not in kLibraries at all.
  // The display hardware then answers for the library name.
  return display::find_display_procedure(name_, name);
}

}  // namespace platform
