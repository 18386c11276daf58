/*
 * Turns font descriptions of the form "size bold italic underline face" into FontDesc values and
 * back, and builds platform fonts from them. parse_font_desc and to_text are inverses for
 * well-formed text. font_height_for gives the pixel height handed to the platform. get_font keeps
 * one shared FontRep per distinct description in a process-wide list that nothing in this file
 * empties, so every later request with an equal FontDesc reuses the font and metrics built the
 * first time.
 */
#include "skin/font.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <vector>

#include "base/log.h"
#include "platform/text/text.h"

namespace lv {
namespace {

// The wide-character space class of the device: the ASCII spaces and
// controls \t \n \v \f \r, and the Unicode spaces (no-break spaces excluded).
bool is_wide_space(char16_t c) {
  return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
         (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

// Reads an optionally signed decimal integer after optional whitespace;
// nullopt when there is none (and `pos` is left where it was).
std::optional<int32_t> read_integer(std::u16string_view text, size_t& pos) {
  // Work on a copy so that a failed read, even one that already stepped over spaces or a sign,
  // leaves `pos` untouched.
  size_t i = pos;
  while (i < text.size() && is_wide_space(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  if (i >= text.size() || text[i] < u'0' || text[i] > u'9') return std::nullopt;
  int64_t value = 0;
  // Saturating at INT32_MAX + 1 keeps the loop from overflowing on long digit runs and still lets
  // "-2147483648" come out exact, while "99999999999" yields INT32_MAX.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min(value * 10 + (text[i] - u'0'), kLimit);
  pos = i;
  if (negative) return static_cast<int32_t>(-value);
  return static_cast<int32_t>(std::min<int64_t>(value, std::numeric_limits<int32_t>::max()));
}

// Pixel character heights of the small sizes, as the device rounds them.
constexpr int32_t kSmallHeights[20] = {0,  1,  3,  4,  6,  7,  8,  10, 11, 12,
                                       14, 15, 16, 18, 19, 20, 21, 23, 24, 25};

std::vector<std::pair<FontDesc, FontRef>>& cache() {
  static std::vector<std::pair<FontDesc, FontRef>> entries;
  return entries;
}

}  // namespace

// Fields are read in order and the first one missing ends the parse with the rest left at their
// defaults, so "12 1" gives size 12 and bold with italic and underline unset. Any nonzero flag
// counts as set. The face is everything after the last number with leading space removed,
// including inner and trailing spaces.
FontDesc parse_font_desc(std::u16string_view text, int32_t scale) {
  FontDesc desc;
  desc.scale = scale;
  size_t pos = 0;
  const auto size = read_integer(text, pos);
  if (!size) return desc;
  desc.size = *size;
  bool* const flags[] = {&desc.bold, &desc.italic, &desc.underline};
  for (bool* flag : flags) {
    const auto value = read_integer(text, pos);
    if (!value) return desc;
    *flag = *value != 0;
  }
  while (pos < text.size() && is_wide_space(text[pos])) ++pos;
  if (pos < text.size()) desc.face = std::u16string(text.substr(pos));
  return desc;
}

std::u16string to_text(const FontDesc& desc) {
  // The trailing space after the underline flag separates it from the face, so size 12, bold and
  // face Tahoma give "12 1 0 0 Tahoma".
  const std::string numbers = std::to_string(desc.size) + (desc.bold ? " 1" : " 0") +
                              (desc.italic ? " 1" : " 0") + (desc.underline ? " 1 " : " 0 ");
  return std::u16string(numbers.begin(), numbers.end()) + desc.face;
}

// Returns a negative height. Products 0 to 19 are looked up in the small-size table; larger ones
// convert at 96/72 with truncation, so size 10 at scale 2 gives -(20*96)/72 = -26. The clamp keeps
// the result out of INT32_MIN.
int32_t font_height_for(int32_t size, int32_t scale) {
  const int64_t a = int64_t{size} * scale;
  if (a >= 0 && a <= 19) return -kSmallHeights[a];
  const int64_t height = -(a * 96) / 72;
  return static_cast<int32_t>(std::clamp<int64_t>(height, std::numeric_limits<int32_t>::min() + 1,
                                                  std::numeric_limits<int32_t>::max()));
}

FontRep::FontRep(const FontDesc& desc) : desc_(desc) {
  // A zero size builds no font and leaves the metrics at their defaults.
  if (desc.size == 0) return;
  const auto started = std::chrono::steady_clock::now();
  platform::LogFont logical;
  logical.height = font_height_for(desc.size, desc.scale);
  logical.weight = desc.bold ? platform::kWeightBold : platform::kWeightNormal;
  logical.italic = desc.italic;
  logical.underline = desc.underline;
  logical.quality = platform::FontQuality::cleartype;
  // The platform accepts at most kFaceNameMax characters of face name, so longer names are cut.
  logical.face = desc.face.substr(0, platform::kFaceNameMax);
  font_ = platform::Font::create(logical);
  if (!font_) log() << "ERROR: FontRep::FontRep() Failed to create font\n";
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - started;
  log() << u"Creating font: {" << desc.face << u"} elapsed=" << elapsed.count() << u"\n";

  // Without a font of its own the device's default font is in effect.
  const platform::Font* in_effect = font_ ? font_.get() : platform::stock_font();
  if (!in_effect) {
    log() << u"GetTextMetrics failed: {" << desc.face << u"}\n";
    return;
  }
  const platform::TextMetrics& metrics = in_effect->metrics();
  descent_ = metrics.descent;
  height_ = metrics.height;
  internal_leading_ = metrics.internal_leading;
}

FontRep::~FontRep() = default;

FontRef get_font(const FontDesc& desc) {
  auto& entries = cache();
  // Linear search with FontDesc equality, so the scale is part of the key as well.
  for (const auto& [known, font] : entries)
    if (known == desc) return font;
  FontRef font = std::make_shared<const FontRep>(desc);
  entries.emplace_back(desc, font);
  return font;
}

size_t font_cache_size() {
  return cache().size();
}

}  // namespace lv
