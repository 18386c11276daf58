/*
 * Keeps the launcher's system icons in an append-only vector of owned pictures. A key map finds
 * each key's entry; for sources that number their pictures, a picture-number map lets files that
 * share a picture share one entry. Pictures come from an IconSource and are converted to RGB565
 * with a one-bit mask. The key map is written to, and read back from, the icon list file.
 */
#include "home/icons/icon_list.h"

#include "base/log.h"

namespace lv {
namespace {

// Icons larger than this are not what the shell hands out; refusing them
// keeps a broken picture from costing unbounded memory.
constexpr int kMaxIconSide = 1024;

}  // namespace

std::unique_ptr<ShellIcon> shell_icon_of(const platform::IconPicture& picture) {
  const int w = picture.width, h = picture.height;
  // The bounds are checked first, so the product below stays small; 1024 by 1024 is the largest
  // picture accepted.
  if (w <= 0 || h <= 0 || w > kMaxIconSide || h > kMaxIconSide) return nullptr;
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
  if (picture.argb.size() != n) return nullptr;
  std::vector<Pixel> pixels(n);
  std::vector<uint8_t> mask(n);
  for (size_t i = 0; i < n; ++i) {
    const uint32_t argb = picture.argb[i];
    const auto r = static_cast<uint8_t>(argb >> 16), g = static_cast<uint8_t>(argb >> 8),
               b = static_cast<uint8_t>(argb);
    pixels[i] = rgb565(r, g, b);
    // Alpha 0x80 and above counts as covered, 0x7F and below as clear.
    mask[i] = (argb >> 24) >= 0x80 ? 1 : 0;
  }
  return std::make_unique<ShellIcon>(Size{w, h}, std::move(pixels), std::move(mask));
}

IconList::IconList(std::unique_ptr<IconSource> source) : source_(std::move(source)) {}

IconList::~IconList() = default;

IconHandle IconList::icon_for_key(std::u16string_view key) const {
  const auto it = positions_.find(key);
  if (it == positions_.end()) return nullptr;
  // The stored pointer is null when the source had no picture, so a known key can still give null.
  return icons_[static_cast<size_t>(it->second)].get();
}

bool IconList::has_key(std::u16string_view key) const {
  return positions_.find(key) != positions_.end();
}

IconHandle IconList::add_icon(std::u16string_view key, std::unique_ptr<ShellIcon> icon) {
  const auto it = positions_.find(key);
  // A key already entered keeps its icon; the one passed in is destroyed on return.
  if (it != positions_.end()) return icons_[static_cast<size_t>(it->second)].get();
  // Null icons are stored too, so the position still counts and the key is not asked about again.
  icons_.push_back(std::move(icon));
  positions_.emplace(std::u16string(key), static_cast<int32_t>(icons_.size() - 1));
  return icons_.back().get();
}

IconHandle IconList::load_icon_for_key(std::u16string_view key) {
  if (has_key(key)) return icon_for_key(key);
  if (const auto number = source_ ? source_->file_icon_index(key) : std::nullopt) {
    // For a picture number seen before, the new key points at the existing position and no picture
    // is fetched.
    if (const auto known = picture_positions_.find(*number); known != picture_positions_.end()) {
      positions_.emplace(std::u16string(key), known->second);
      return icons_[static_cast<size_t>(known->second)].get();
    }
    const auto picture = source_->icon_at(*number);
    std::unique_ptr<ShellIcon> icon = picture ? shell_icon_of(*picture) : nullptr;
    if (!icon) log() << u"no icon for " << key << u"\n";
    const IconHandle handle = add_icon(key, std::move(icon));
    // The position just appended: add_icon cannot have found the key, since has_key was checked on
    // entry.
    picture_positions_.emplace(*number, static_cast<int32_t>(icons_.size() - 1));
    return handle;
  }
  const auto picture = source_ ? source_->file_icon(key) : std::nullopt;
  std::unique_ptr<ShellIcon> icon = picture ? shell_icon_of(*picture) : nullptr;
  if (!icon) log() << u"no icon for " << key << u"\n";
  return add_icon(key, std::move(icon));
}

IconHandle IconList::add_module_icon(std::u16string_view key, std::u16string_view module_path,
                                     uint32_t resource_id) {
  if (has_key(key)) return icon_for_key(key);
  const auto picture = source_ ? source_->module_icon(module_path, resource_id) : std::nullopt;
  return add_icon(key, picture ? shell_icon_of(*picture) : nullptr);
}

std::vector<IconListEntry> IconList::entries() const {
  std::vector<IconListEntry> out;
  out.reserve(positions_.size());
  for (const auto& [key, position] : positions_) out.push_back({key, position});
  return out;
}

void IconList::accept_entries(std::span<const IconListEntry> entries) {
  for (size_t i = 0; i < entries.size() && i < icons_.size(); ++i) {
    const IconListEntry& entry = entries[i];
    if (entry.position < 0 || static_cast<size_t>(entry.position) >= icons_.size()) continue;
    // insert_or_assign lets a file entry replace a key already present.
    positions_.insert_or_assign(entry.key, entry.position);
  }
}

void IconList::read_file(std::u16string_view path) {
  // The found and damaged flags are not looked at; entries read before any damage are offered like
  // the others.
  accept_entries(read_icon_list_file(path).entries);
}

bool IconList::write_file(std::u16string_view path) const {
  return write_icon_list_file(path, entries());
}

}  // namespace lv
