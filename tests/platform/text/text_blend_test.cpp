// The line pictures and the vectorised blend draw exactly what drawing glyph
// after glyph with a plain per-pixel blend draws: every pixel of a table of
// labels is compared with that reference, written out plainly here, over a
// noisy background, with and without the changed-pixel mark.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/text/line_image.h"
#include "platform/text/text.h"
#include "platform/text/text_engine.h"

namespace {

using platform::Font;
using platform::PixelBuffer;
using platform::PixelRect;
using platform::TextStyle;
using platform::text_internal::Glyph;

// ---- the reference: one glyph at a time, one pixel at a time ----------------

struct Placed {
  // Points into the font's glyph store; x is the pen position with kerning applied, before the
  // glyph's own left offset.
  const Glyph* glyph;
  char32_t code_point;
  int x;
};

// Rounded division by 255 without a divide. For x = 128: (256 × 257) >> 16 = 1, while 127 gives 0.
// For 255 × 255 = 65025: (65153 × 257) >> 16 = 255.
int div255(int x) {
  return ((x + 128) * 257) >> 16;
}

// Widens each 5- or 6-bit channel to 8 bits by repeating its top bits (31 becomes 255), mixes each
// channel with its own coverage, then truncates back to 5-6-5. A gray glyph passes the same
// coverage three times.
uint16_t reference_blend(uint16_t p, int ar, int ag, int ab, platform::TextColor c) {
  const int r5 = p >> 11, g6 = (p >> 5) & 0x3F, b5 = p & 0x1F;
  const int r = (r5 << 3) | (r5 >> 2), g = (g6 << 2) | (g6 >> 4), b = (b5 << 3) | (b5 >> 2);
  const int nr = div255(r * (255 - ar) + c.red * ar), ng = div255(g * (255 - ag) + c.green * ag),
            nb = div255(b * (255 - ab) + c.blue * ab);
  return static_cast<uint16_t>(((nr >> 3) << 11) | ((ng >> 2) << 5) | (nb >> 3));
}

// Space, tab, no-break space and ideographic space are the only characters treated as word breaks.
bool is_space(char32_t c) {
  return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x3000;
}

// Places glyphs left to right. Before each glyph, its kerning against the previous glyph index (0
// before the first) is added to the pen; after it, its advance. The untruncated line width comes
// back through width.
std::vector<Placed> reference_layout(Font::Impl& font, std::u16string_view text, const TextStyle& style,
                                     int box_width, int& width) {
  std::vector<Placed> line;
  int pen = 0;
  uint32_t previous = 0;
  for (size_t pos = 0; pos < text.size();) {
    const platform::CodePoint cp = platform::decode_utf16(text, pos);
    const Glyph& g = font.glyph(cp.value);
    pen += font.kern(previous, g.index);
    line.push_back({&g, cp.value, pen});
    pen += g.advance;
    previous = g.index;
    pos += cp.units;
  }
  width = pen;
  // Without an ellipsis style, or when the text fits, the line is returned unchanged.
  if (!(style.end_ellipsis || style.word_ellipsis) || width <= box_width) return line;
  const Glyph& dot = font.glyph(U'.');
  // Room left for three dots and the kerning between consecutive dots; kerning from the last kept
  // glyph to the first dot is added later and is not reserved here.
  const int available = box_width - (3 * dot.advance + 2 * font.kern(dot.index, dot.index));
  // keep ends up counting the leading glyphs whose right edge fits within available.
  size_t keep = 0;
  while (keep < line.size() && line[keep].x + line[keep].glyph->advance <= available) ++keep;
  // Only a word ellipsis without an end ellipsis backs a mid-word cut up to the word's start. A
  // first word that is too wide (word_end 0) keeps the character cut, so "Hellowonderful" becomes
  // "Hellowon...".
  if (style.word_ellipsis && !style.end_ellipsis && keep < line.size() && !is_space(line[keep].code_point)) {
    size_t word_end = keep;
    while (word_end > 0 && !is_space(line[word_end - 1].code_point)) --word_end;
    if (word_end > 0) keep = word_end;
  }
  while (keep > 0 && is_space(line[keep - 1].code_point)) --keep;
  // The trailing spaces trimmed just before are dropped with the cut glyphs, so the dots follow
  // the last visible character.
  line.resize(keep);
  // The pen restarts at the right edge of the last kept glyph, and the dots are kerned against it
  // and against each other.
  pen = line.empty() ? 0 : line.back().x + line.back().glyph->advance;
  previous = line.empty() ? 0 : line.back().glyph->index;
  for (int i = 0; i < 3; ++i) {
    pen += font.kern(previous, dot.index);
    line.push_back({&dot, U'.', pen});
    pen += dot.advance;
    previous = dot.index;
  }
  width = pen;
  return line;
}

// Draws into a copy of the pixels and marks what changed, as the program did
// before text was drawn in place.
void reference_draw(std::vector<uint16_t>& pixels, int stride, const PixelRect& area, const Font& font,
                    std::u16string_view text, const PixelRect& box, const TextStyle& style,
                    platform::TextColor color) {
  Font::Impl& impl = font.impl();
  // Works on a copy so that only pixels whose final value differs from the original get the mark.
  // A blend that rounds back to the old value is not marked.
  std::vector<uint16_t> work = pixels;
  int width = 0;
  const int box_width = box.right - box.left;
  const std::vector<Placed> line = reference_layout(impl, text, style, box_width, width);
  const platform::TextMetrics& m = impl.metrics;
  int x = box.left;
  // Centring uses integer division: a 150-wide line in a 200-wide box starts 25 pixels in.
  if (style.halign == platform::TextHAlign::center) x += (box_width - width) / 2;
  if (style.halign == platform::TextHAlign::right) x = box.right - width;
  int y = box.top;
  if (style.valign == platform::TextVAlign::center) y += (box.bottom - box.top - m.height) / 2;
  if (style.valign == platform::TextVAlign::bottom) y = box.bottom - m.height;
  // Glyph rows are placed relative to the baseline, one ascent below the cell's top.
  const int baseline = y + m.ascent;
  for (const Placed& p : line) {
    const Glyph& g = *p.glyph;
    const int gx = x + p.x + g.left, gy = baseline - g.top;
    // Rows and columns are limited to area, which the caller sets to the intersection of clip and
    // box.
    for (int row = std::max(gy, area.top); row < std::min(gy + g.height, area.bottom); ++row)
      for (int col = std::max(gx, area.left); col < std::min(gx + g.width, area.right); ++col) {
        const uint8_t* c =
            g.coverage.data() + (static_cast<size_t>(row - gy) * g.width + (col - gx)) * g.channels;
        // One-channel glyphs (gray or one-bit) use the same coverage for all three colour
        // channels.
        const int cr = c[0], cg = g.channels == 3 ? c[1] : c[0], cb = g.channels == 3 ? c[2] : c[0];
        if ((cr | cg | cb) == 0) continue;
        uint16_t& px = work[static_cast<size_t>(row) * stride + col];
        px = reference_blend(px, cr, cg, cb, color);
      }
  }
  // The underline is written after the glyphs as the solid text colour, without blending, across
  // the whole line width from x.
  if (impl.logical.underline) {
    const uint16_t solid =
        static_cast<uint16_t>(((color.red >> 3) << 11) | ((color.green >> 2) << 5) | (color.blue >> 3));
    for (int row = std::max(baseline + impl.underline_offset, area.top);
         row < std::min(baseline + impl.underline_offset + impl.underline_thickness, area.bottom); ++row)
      for (int col = std::max(x, area.left); col < std::min(x + width, area.right); ++col)
        work[static_cast<size_t>(row) * stride + col] = solid;
  }
  // The mark is ORed into every changed pixel, including underline pixels.
  for (size_t i = 0; i < pixels.size(); ++i)
    if (work[i] != pixels[i]) pixels[i] = static_cast<uint16_t>(work[i] | style.changed_mark);
}

// ---- the table ------------------------------------------------------------------

struct Case {
  // Used only in failure messages and to pick out the overlap cases by substring.
  const char* name;
  int height;
  int weight;
  bool italic;
  bool underline;
  platform::FontQuality quality;
  std::u16string text;
  PixelRect box;
  bool ellipsis;
  platform::TextHAlign halign;
  // Rows that omit the face use Tahoma.
  std::u16string face = u"Tahoma";
};

using Q = platform::FontQuality;
using H = platform::TextHAlign;
// clang-format off
const Case kCases[] = {
  // name                  height weight italic underline quality         text                        box               ellipsis  halign     face
  {"gray",                 -12, 400, false, false, Q::antialiased,     u"Missed calls: 3 (12)",       {4, 10, 236, 34},  false, H::left},
  {"subpixel",             -12, 400, false, false, Q::cleartype,       u"Missed calls: 3 (12)",       {4, 10, 236, 34},  false, H::center},
  {"kerning pairs",        -24, 400, false, false, Q::cleartype,       u"AVATAR To Wolf Ty.",         {0, 0, 240, 40},   false, H::left},
  {"italic overlaps",      -13, 700, true,  false, Q::antialiased,     u"ffffjjjj Vlad//\\\\",    {2, 4, 238, 44},   false, H::right, u"Liberation Serif"},
  {"subpixel overlaps",    -13, 400, false, false, Q::cleartype,       u"Lj LT r, y, fj rn",          {2, 4, 238, 44},   false, H::left},
  {"underlined overlaps",  -13, 700, true,  true,  Q::cleartype,       u"ffffjjjj gjpq ffj",          {2, 4, 238, 44},   false, H::left, u"Liberation Serif"},
  {"underline",            -16, 400, false, true,  Q::cleartype,       u"gjpqy Подчёркнутый",         {0, 8, 240, 40},   false, H::left},
  {"ellipsis",             -14, 400, false, false, Q::cleartype,       u"A long label that does not fit its box at all", {10, 10, 130, 30}, true, H::left},
  {"clipped by the box",   -30, 700, true,  true,  Q::antialiased,     u"Clip Wy",                    {20, 20, 90, 40},  false, H::center},
  {"one bit",              -13, 400, false, false, Q::non_antialiased, u"Mono 0123",                  {4, 4, 200, 30},   false, H::left},
};
// clang-format on

TEST(TextBlend, EveryPixelMatchesTheGlyphByGlyphReference) {
  // The colours are black, white and a mixed colour. Mark 0x0020 sets the lowest green bit, so a
  // wrongly marked or unmarked pixel shows as a mismatch.
  constexpr int kWidth = 240, kHeight = 60;
  const platform::TextColor colours[] = {{0, 0, 0}, {255, 255, 255}, {200, 40, 120}};
  const uint16_t marks[] = {0, 0x0020};
  // A fixed seed makes the noisy backgrounds the same on every run.
  std::mt19937 random(7);
  for (const Case& c : kCases) {
    platform::LogFont logical;
    logical.height = c.height;
    logical.weight = c.weight;
    logical.italic = c.italic;
    logical.underline = c.underline;
    logical.quality = c.quality;
    logical.face = c.face;
    const auto font = Font::create(logical);
    ASSERT_NE(font, nullptr) << c.name;
    // The cases with overlapping glyphs must reach the second layer, and
    // one of them the pixels covered three times, blended after their row.
    const auto& image =
        platform::text_internal::line_image(font->impl(), c.text, platform::text_internal::Ellipsis::none, 0);
    if (std::string(c.name).find("overlaps") != std::string::npos) {
      EXPECT_EQ(image.layers, 2) << c.name;
    }
    if (std::string(c.name) == "underlined overlaps") {
      EXPECT_FALSE(image.overlaps.empty()) << c.name;
    }
    for (const platform::TextColor colour : colours)
      for (const uint16_t mark : marks) {
        std::vector<uint16_t> background(kWidth * kHeight);
        for (uint16_t& p : background) p = static_cast<uint16_t>(random());
        // A flat stretch too, where blends often round back to the same value.
        std::fill(background.begin(), background.begin() + kWidth * 20, uint16_t{0xFFFF});
        std::vector<uint16_t> expected = background, actual = background;
        TextStyle style;
        style.halign = c.halign;
        style.valign = platform::TextVAlign::center;
        style.end_ellipsis = c.ellipsis;
        style.changed_mark = mark;
        // The clip cuts into the 240 by 60 frame on every side. The reference gets its
        // intersection with the box, which is what draw_text must respect.
        const PixelRect clip{8, 6, 232, 52};
        const PixelRect area{std::max(clip.left, c.box.left), std::max(clip.top, c.box.top),
                             std::min(clip.right, c.box.right), std::min(clip.bottom, c.box.bottom)};
        reference_draw(expected, kWidth, area, *font, c.text, c.box, style, colour);
        // Twice: composed on the first drawing, from the cache on the second.
        for (int pass = 0; pass < 2; ++pass) {
          // Each pass starts from the same background, so a cached line must draw exactly what the
          // freshly composed one drew.
          actual = background;
          // The stride is in bytes: two per 16-bit pixel.
          platform::draw_text(PixelBuffer{actual.data(), kWidth * 2, kWidth, kHeight}, clip, font.get(),
                              c.text, c.box, style, colour);
          int wrong = 0;
          for (size_t i = 0; i < actual.size(); ++i) wrong += actual[i] != expected[i];
          EXPECT_EQ(wrong, 0) << c.name << " colour " << int(colour.red) << " mark " << mark << " pass "
                              << pass;
        }
      }
  }
}

TEST(TextBlend, ALabelOverChangedPixelsIsBlendedAgain) {
  constexpr int kWidth = 120, kHeight = 30;
  platform::LogFont logical;
  logical.height = -14;
  const auto font = Font::create(logical);
  ASSERT_NE(font, nullptr);
  TextStyle style;
  style.changed_mark = 0x0020;
  const PixelRect box{0, 0, kWidth, kHeight};
  std::vector<uint16_t> first(kWidth * kHeight, 0xFFFF), second(kWidth * kHeight, 0x001F);
  // Only this pixel differs between the two backgrounds apart from their fill colour.
  second[kWidth * 10 + 5] = 0x1234;  // differs under the label in more than colour
  // The backgrounds go first, second, then first again, so each draw of the same text in the same
  // colour must be blended over the pixels actually present.
  for (std::vector<uint16_t>* background : {&first, &second, &first}) {
    std::vector<uint16_t> expected = *background, actual = *background;
    reference_draw(expected, kWidth, box, *font, u"Cached?", box, style, {10, 200, 30});
    platform::draw_text(PixelBuffer{actual.data(), kWidth * 2, kWidth, kHeight}, box, font.get(), u"Cached?",
                        box, style, {10, 200, 30});
    EXPECT_EQ(actual, expected);
  }
  // The same pixels in another colour are blended too.
  std::vector<uint16_t> expected = first, actual = first;
  // Same text and background, new colour: the result must follow the new colour.
  reference_draw(expected, kWidth, box, *font, u"Cached?", box, style, {250, 0, 0});
  platform::draw_text(PixelBuffer{actual.data(), kWidth * 2, kWidth, kHeight}, box, font.get(), u"Cached?",
                      box, style, {250, 0, 0});
  EXPECT_EQ(actual, expected);
}

TEST(TextBlend, LinesAreCachedAndDroppedWithTheirFont) {
  // The cache is emptied first so the counts below are exact.
  platform::forget_drawn_text();
  EXPECT_EQ(platform::text_internal::line_cache_entries(), 0u);
  std::vector<uint16_t> pixels(100 * 30, 0xFFFF);
  const PixelBuffer buffer{pixels.data(), 200, 100, 30};
  platform::LogFont logical;
  logical.height = -12;
  auto font = Font::create(logical);
  ASSERT_NE(font, nullptr);
  for (int i = 0; i < 3; ++i)
    platform::draw_text(buffer, {0, 0, 100, 30}, font.get(), u"Label", {0, 0, 100, 30}, {}, {});
  // Three identical draws share one cached line.
  EXPECT_EQ(platform::text_internal::line_cache_entries(), 1u);
  TextStyle cut;
  cut.end_ellipsis = true;
  platform::draw_text(buffer, {0, 0, 100, 30}, font.get(), u"Label", {0, 0, 100, 30}, cut, {});
  platform::draw_text(buffer, {0, 0, 100, 30}, font.get(), u"Label", {0, 0, 20, 30}, cut, {});
  // The wide-box ellipsis draw and the narrow-box one each add an entry, giving three.
  EXPECT_EQ(platform::text_internal::line_cache_entries(), 3u)
      << "the box width counts only with an ellipsis";
  EXPECT_GT(platform::text_internal::line_cache_bytes(), 0u);
  // Destroying the font must drop its cached lines and their bytes.
  font.reset();
  EXPECT_EQ(platform::text_internal::line_cache_entries(), 0u);
  EXPECT_EQ(platform::text_internal::line_cache_bytes(), 0u);
}

TEST(TextBlend, TheCacheStaysSmall) {
  platform::text_internal::clear_line_cache();
  std::vector<uint16_t> pixels(240 * 30, 0);
  const PixelBuffer buffer{pixels.data(), 480, 240, 30};
  platform::LogFont logical;
  logical.height = -12;
  const auto font = Font::create(logical);
  ASSERT_NE(font, nullptr);
  // The texts repeat after 26 × 40 = 1040 draws, and those 1040 distinct texts exceed the
  // 512-entry limit checked below.
  for (int i = 0; i < 2000; ++i) {
    const std::u16string text = u"Row number " + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                std::u16string(static_cast<size_t>(i / 26 % 40), u'x');
    platform::draw_text(buffer, {0, 0, 240, 30}, font.get(), text, {0, 0, 240, 30}, {}, {255, 255, 255});
  }
  EXPECT_LE(platform::text_internal::line_cache_entries(), 512u);
  EXPECT_LE(platform::text_internal::line_cache_bytes(), 1u << 20);
}

}  // namespace
