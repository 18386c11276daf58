/*
 * Reads a skin file from disk, has SkinFile check it, then loads every picture, font and string it
 * names into a PropertiesImpl. Properties holds the current PropertiesImpl and swaps in a new one
 * only when it loaded. The typed getters look up an attribute by type and name in the current
 * file. They return the caller's fallback when there is no skin, no record or no such attribute,
 * and scale points and picture regions by the scale shift. Reload listeners register themselves
 * and are told by send_reload_skin, which copes with listeners coming and going during the call.
 * load_user_skin chooses a skin by its registry name with fallbacks, and build_with_skin_fallback
 * retries a failed build once with the default skin.
 */
#include "skin/properties.h"

#include <algorithm>

#include "base/file.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/registry.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/text/text.h"
#include "platform/unicode.h"
#include "skin/node_errors.h"
#include "skin/skin_format.h"

namespace lv {

namespace {

// An oversize file is refused before any of its bytes are read.
constexpr uint64_t kMaxSkinFileSize = skin_format::kMaxFileSize;

void log_record_sizes() {
  LogSink& out = log();
  out << u"sizeof(Node*4)=" << 8 << u"\n";
  out << u"sizeof(IntegerNode*4)=" << 32 << u"\n";
  out << u"sizeof(PointNode*4)=" << 32 << u"\n";
  out << u"sizeof(Node)=" << 2 << u"\n";
  out << u"sizeof(IntegerNode)=" << 8 << u"\n";
  out << u"IntegerNode::Size=" << 8 << u"\n";
  out << u"sizeof(PointNode)=" << 8 << u"\n";
  out << u"PointNode::Size=" << 8 << u"\n";
  out << u"sizeof(ColorNode)=" << 8 << u"\n";
  out << u"ColorNode::Size=" << 8 << u"\n";
  out << u"sizeof(StringNode)=" << 4 << u"\n";
  out << u"StringNode::Size=" << 4 << u"\n";
  out << u"sizeof(PictureNode)=" << 20 << u"\n";
  out << u"PictureNode::Size=" << 20 << u"\n";
}

// The skin path with one trailing separator removed, cut before its last
// "\" or "/"; empty when it has none.
std::u16string picture_directory(std::u16string_view path) {
  // Example: u"a/b/" loses its trailing separator and is cut to u"a"; u"a\\b\\x.skin" gives
  // u"a\\b"; a bare u"x.skin" gives an empty directory.
  if (!path.empty() && (path.back() == u'\\' || path.back() == u'/')) path.remove_suffix(1);
  const size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, cut));
}

int shift_left(int value, int shift) {
  // Shifts of 32 or more give 0, and negative shifts count as 0. Shifting the unsigned bit pattern
  // keeps negative values defined, so shift_left(-3, 1) is -6 and shift_left(5, 2) is 20.
  if (shift >= 32) return 0;
  return static_cast<int>(static_cast<uint32_t>(value) << std::max(shift, 0));
}

}  // namespace

SourcePosition source_position_of(NodeRecord record) {
  // A null record has no position. Only the first source_map call for a file fills the failure
  // text, so a malformed map is logged once.
  if (!record) return {};
  std::string failure;
  const SourceMap* map = record.file()->source_map(&failure);
  if (!failure.empty())
    log() << u"source_position_of skin source map ignored: " << platform::from_utf8(failure) << u"\n";
  return map ? map->at(record.offset()) : SourcePosition{};
}

double LapTimer::lap() {
  const uint32_t now = platform::tick_count();
  // The unsigned difference stays right when the tick counter wraps: a start of 0xFFFFFF00 and a
  // now of 0x100 give 512 ticks, which is 0.512 seconds.
  const double seconds = static_cast<uint32_t>(now - start_) / 1000.0;
  start_ = now;
  return seconds;
}

LapTimer::LapTimer() : start_(platform::tick_count()) {}

PropertiesImpl::PropertiesImpl(std::u16string_view path, int scale_shift) : scale_shift_(scale_shift) {
  log_record_sizes();
  const std::u16string expanded = expand_path(path);
  File in(expanded, FileMode::read);
  // A file that did not open counts as zero bytes and falls through to the read check below.
  const uint64_t size = in.is_open() ? in.size() : 0;
  if (size > kMaxSkinFileSize) {
    log() << u"PropertiesImpl::PropertiesImpl skin too large [" << expanded << u"] " << size << u"\n";
    failure_ = u"the file is too large to be a skin";
    return;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  const size_t got = bytes.empty() ? 0 : in.read(bytes.data(), bytes.size());
  // A short read keeps the bytes that did arrive and records why, but SkinFile::open still judges
  // them. This earlier reason wins over the one open gives.
  if (!in.is_open() || got != bytes.size()) {
    log() << u"Error: skin [" << expanded << u"] failed to load\n";
    failure_ = in.is_open() ? u"the file cannot be read" : u"there is no such file";
    bytes.resize(got);
  }
  std::string reason;
  // open returns null with an empty reason for an image too small or without the magic, and with a
  // reason for one that fails its checks.
  std::unique_ptr<SkinFile> file = SkinFile::open(std::move(bytes), &reason);
  if (!file) {
    // Too small or without the magic: refused quietly. Anything else is damage.
    if (!reason.empty())
      log() << u"PropertiesImpl::PropertiesImpl damaged skin [" << expanded << u"]: " << reason << u"\n";
    if (failure_.empty())
      failure_ =
          reason.empty() ? u"it is not a skin file" : u"the file is damaged: " + platform::from_utf8(reason);
    return;
  }
  file_ = std::move(file);
  LapTimer timer;
  // A failed picture drops the file, so loaded() reports false and Properties keeps its current
  // skin.
  if (!load_pictures(picture_directory(expanded), timer)) {
    file_.reset();
    return;
  }
  // Each description starts from the defaults (12 points, "Tahoma") at the
  // skin's scale; a font that cannot be created is still stored.
  const int32_t scale = shift_left(1, scale_shift_);
  fonts_.reserve(file_->font_count());
  for (size_t j = 0; j < file_->font_count(); ++j)
    fonts_.push_back(get_font(parse_font_desc(file_->font_description(j), scale)));
  strings_.reserve(file_->string_count());
  // The texts are copied out so that get_string can return references that live as long as this
  // skin.
  for (size_t s = 0; s < file_->string_count(); ++s) strings_.push_back(file_->string(s));
  log() << u"PropertiesImpl::PropertiesImpl fonts create time=" << timer.lap() << u"\n";
}

bool PropertiesImpl::load_pictures(const std::u16string& directory, LapTimer& timer) {
  pictures_.reserve(file_->picture_count());
  // pictures_ is filled in file order, so a picture record's index picks its entry.
  for (size_t i = 0; i < file_->picture_count(); ++i) {
    const std::u16string name = file_->picture_name(i);
    // With no directory the bare name is used; otherwise the name is joined to the directory with
    // a backslash.
    PictureView view = load_565(directory.empty() ? name : directory + u"\\" + name);
    const Size size = view.picture->size();
    // A 0 by 0 picture is taken as one that failed to load.
    if (size.width == 0 && size.height == 0) {
      log() << u"PropertiesImpl::PropertiesImpl picture failed to load {" << name << u"}\n";
      failure_ = u"its picture " + name + u".bmp is missing or not a 16-bit 5-6-5 bitmap";
      return false;
    }
    // A region reaching past the picture would make drawing read outside it.
    const SkinFile::Extent used = file_->picture_extents()[i];
    if (used.width > size.width || used.height > size.height) {
      log() << u"PropertiesImpl::PropertiesImpl picture region outside the picture {" << name << u"}\n";
      failure_ = u"its picture " + name + u".bmp is smaller than the regions the skin uses";
      return false;
    }
    log() << u"PropertiesImpl::PropertiesImpl picture load time=" << timer.lap() << u" {" << name << u"}\n";
    pictures_.push_back(std::move(view));
  }
  return true;
}

ReloadListener::ReloadListener(Properties& properties) : properties_(&properties) {
  // Appends itself, so listeners are told in construction order.
  properties.add_listener(this);
}

ReloadListener::~ReloadListener() {
  // properties_ is null when the Properties was destroyed first, and then there is nothing to
  // unregister from.
  if (properties_) properties_->remove_listener(this);
}

Properties::Properties() = default;

Properties::~Properties() {
  // Detaches every listener that outlives this object, so their destructors do not reach it.
  for (ReloadListener* l : listeners_)
    if (l) l->properties_ = nullptr;
}

bool Properties::load_skin(std::u16string_view path, int scale_shift) {
  log() << u"Properties::load_skin 1\n";
  // The new skin is built in full before anything is replaced, so a failed load leaves skin_ and
  // path_ as they were.
  auto fresh = std::make_unique<PropertiesImpl>(path, scale_shift);
  log() << u"Properties::load_skin 2\n";
  if (!fresh->loaded()) {
    load_failure_ = fresh->failure();
    return false;
  }
  load_failure_.clear();
  skin_ = std::move(fresh);
  // The path is stored as given, unexpanded; build_with_skin_fallback expands it for its messages.
  path_ = std::u16string(path);
  log() << u"Properties::load_skin 3\n";
  return true;
}

NodeRecord Properties::find_node(std::u16string_view name) const {
  return skin_ ? skin_->file_->find_node(name) : NodeRecord{};
}

int32_t Properties::get_integer(NodeRecord node, std::u16string_view name, int32_t fallback) const {
  // No skin or a null record yields the fallback without any search.
  if (!skin_ || !node) return fallback;
  const AttributeRef a = skin_->file_->find_attribute(node, AttrType::integer, name);
  return a ? skin_->file_->integer_value(a) : fallback;
}

Point Properties::get_point(NodeRecord node, std::u16string_view name, Point fallback) const {
  if (!skin_ || !node) return fallback;
  const AttributeRef a = skin_->file_->find_attribute(node, AttrType::point, name);
  if (!a) return fallback;
  const auto [x, y] = skin_->file_->point_value(a);
  // Each coordinate is scaled, so shift 1 turns (10, -3) into (20, -6).
  return {shift_left(x, skin_->scale_shift_), shift_left(y, skin_->scale_shift_)};
}

const std::u16string& Properties::get_string(NodeRecord node, std::u16string_view name,
                                             const std::u16string& fallback) const {
  if (!skin_ || !node) return fallback;
  const AttributeRef a = skin_->file_->find_attribute(node, AttrType::string, name);
  // The reference points into strings_ and stays valid until the skin is replaced.
  return a ? skin_->strings_[skin_->file_->string_index(a)] : fallback;
}

Color Properties::get_color(NodeRecord node, std::u16string_view name, Color fallback) const {
  if (!skin_ || !node) return fallback;
  const AttributeRef a = skin_->file_->find_attribute(node, AttrType::color, name);
  if (!a) return fallback;
  const ColorRecord c = skin_->file_->color_value(a);
  return Color{c.red, c.green, c.blue, 255};
}

PictureView Properties::get_picture(NodeRecord node, std::u16string_view name,
                                    const PictureView& fallback) const {
  if (!skin_ || !node) return fallback;
  const AttributeRef a = skin_->file_->find_attribute(node, AttrType::picture, name);
  if (!a) return fallback;
  const PictureRecord r = skin_->file_->picture_value(a);
  // The four corner points are scaled, and level carries the shift itself.
  const int s = skin_->scale_shift_;
  PictureView view;
  // The picture comes from the skin's loaded list, at the record's index.
  view.picture = skin_->pictures_[r.picture].picture;
  view.p0 = {shift_left(r.x0, s), shift_left(r.y0, s)};
  view.p1 = {shift_left(r.x1, s), shift_left(r.y1, s)};
  view.p2 = {shift_left(r.x2, s), shift_left(r.y2, s)};
  view.p3 = {shift_left(r.x3, s), shift_left(r.y3, s)};
  view.level = s;
  view.flag = r.flag;
  return view;
}

FontRef Properties::get_font(NodeRecord node, std::u16string_view name, FontRef fallback) const {
  if (!skin_ || !node) return fallback;
  const AttributeRef a = skin_->file_->find_attribute(node, AttrType::font, name);
  // The checker kept each font index below the font count, and fonts_ holds one entry per font.
  return a ? skin_->fonts_[static_cast<size_t>(skin_->file_->integer_value(a))] : fallback;
}

void Properties::send_reload_skin() {
  LapTimer timer;
  platform::forget_drawn_text();  // the old skin's or language's labels are not drawn again
  // Only the outermost of nested calls clears the flag and compacts the list. An inner call must
  // leave the null slots in place for the loop still running outside it.
  const bool outer = !dispatching_;
  dispatching_ = true;
  // By index: listeners may come and go while they are told.
  for (size_t i = 0; i < listeners_.size(); ++i)
    if (listeners_[i]) listeners_[i]->reload_skin(*this);
  if (outer) {
    dispatching_ = false;
    std::erase(listeners_, nullptr);
  }
  log() << u"PropertiesImpl::send_reload_skin the rest time=" << timer.lap() << u"\n";
}

void Properties::add_listener(ReloadListener* listener) {
  listeners_.push_back(listener);
}

void Properties::remove_listener(ReloadListener* listener) {
  // A listener that is not in the list is ignored.
  const auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  // While dispatching, the slot is nulled instead of erased, so the running index loop neither
  // skips nor repeats a listener.
  if (dispatching_)
    *it = nullptr;
  else
    listeners_.erase(it);
}

bool load_user_skin(Properties& properties, int scale_shift, std::u16string_view base) {
  std::u16string name;
  // The registry name may be empty; then the search falls through to the default.
  reg_read_string(kProductKey, u"Skin", name);
  const std::u16string bin = std::u16string(base) + u"/skins/bin";
  std::vector<std::u16string> tried;
  auto try_skin = [&](const std::u16string& candidate) {
    // An empty name or one already tried is skipped, so a registry entry of default, or a file
    // found again in the listing, is not loaded twice.
    if (candidate.empty() || std::find(tried.begin(), tried.end(), candidate) != tried.end()) return false;
    tried.push_back(candidate);
    // The splash skin and its kin lack the program's screens: never chosen,
    // whatever the registry names.
    if (!is_selectable_skin(candidate)) {
      log() << u"load_user_skin: " << candidate << u" is not a skin for the program's screens\n";
      return false;
    }
    // A failed load leaves properties as it was, and its load_failure text is logged.
    if (!properties.load_skin(bin + u"/" + candidate + u".skin", scale_shift)) {
      log() << u"load_user_skin: the skin " << candidate << u" cannot be used: " << properties.load_failure()
            << u"\n";
      return false;
    }
    if (candidate != name) log() << u"load_user_skin: using the skin " << candidate << u" instead\n";
    return true;
  };
  if (try_skin(name) || try_skin(u"default")) return true;
  // The listing order comes from find_files. Directories are skipped even when their names end in
  // .skin.
  for (const platform::FindData& found : platform::find_files(expand_path(bin + u"/*.skin"))) {
    if (!found.is_directory && try_skin(base_name(found.name))) return true;
  }
  log() << u"load_user_skin: no skin can be used\n";
  return false;
}

namespace {

// Runs `build`; the text of a missing node or kind it ran into, else empty.
std::string missing_part(const std::function<void()>& build) {
  // Only the missing-node and missing-kind exceptions are caught; any other exception passes to
  // the caller.
  try {
    build();
  } catch (const quarde::NodeNotFoundInSkin& e) {
    return e.what();
  } catch (const quarde::NodeNotFound& e) {
    return e.what();
  } catch (const quarde::NodeNotRegistered& e) {
    return e.what();
  }
  return {};
}

}  // namespace

void build_with_skin_fallback(Properties& properties, const std::function<void()>& build,
                              std::u16string_view base) {
  const std::string missing = missing_part(build);
  // A build that succeeded with the current skin needs nothing more.
  if (missing.empty()) return;
  const std::u16string failed = expand_path(properties.path());
  log() << u"the skin " << failed << u" is incomplete: " << platform::from_utf8(missing) << u"\n";
  const std::u16string fallback = std::u16string(base) + u"/skins/bin/default.skin";
  // Falling back is pointless when the failing skin's base name is already default in any letter
  // case, and impossible when the default does not load. Both cases throw with the first failure.
  if (platform::to_lower(base_name(failed)) == u"default" ||
      !properties.load_skin(fallback, properties.scale_shift()))
    throw quarde::IncompleteSkin(failed, missing);
  // load_skin does not tell the reload listeners, so build runs again at once on the default skin.
  log() << u"the skin " << failed << u" is replaced by the default skin\n";
  const std::string still = missing_part(build);
  // A second failure names the default skin's expanded path and what it lacks.
  if (!still.empty()) throw quarde::IncompleteSkin(expand_path(properties.path()), still);
}

}  // namespace lv
