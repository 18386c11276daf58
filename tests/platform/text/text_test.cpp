// The device's text services on the installed fonts.
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using platform::Font;
using platform::FontQuality;
using platform::LogFont;
using platform::PixelRect;
using platform::TextHAlign;
using platform::TextStyle;
using platform::TextVAlign;

// The font files the face names are expected to resolve to on the test system.
constexpr const char* kTahoma = "/usr/share/wine/fonts/tahoma.ttf";
constexpr const char* kTahomaBold = "/usr/share/wine/fonts/tahomabd.ttf";
constexpr const char* kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// A failed create is recorded as a test failure, and the null pointer is still returned.
std::unique_ptr<Font> make(int height, std::u16string face = u"Tahoma", int weight = platform::kWeightNormal,
                           bool italic = false, FontQuality quality = FontQuality::cleartype) {
  LogFont lf;
  lf.height = height;
  lf.face = std::move(face);
  lf.weight = weight;
  lf.italic = italic;
  lf.quality = quality;
  auto font = Font::create(lf);
  EXPECT_NE(font, nullptr);
  return font;
}

// A white canvas with the helpers to draw and look at it.
struct Canvas {
  int width, height;
  std::vector<uint16_t> px;
  // Pixels are filled with fill, white by default, so ink() compares against white unless told
  // otherwise.
  Canvas(int w, int h, uint16_t fill = 0xFFFF) : width(w), height(h), px(static_cast<size_t>(w) * h, fill) {}
  // The stride is in bytes, two per pixel.
  platform::PixelBuffer buffer() { return {px.data(), static_cast<size_t>(width) * 2, width, height}; }
  PixelRect draw(const Font* font, std::u16string_view text, PixelRect box, TextStyle style = {},
                 platform::TextColor color = {0, 0, 0}) {
    // The clip is the whole canvas, so only the box limits drawing.
    return platform::draw_text(buffer(), {0, 0, width, height}, font, text, box, style, color);
  }
  uint16_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
  // The bounding box of pixels that differ from `background`.
  PixelRect ink(uint16_t background = 0xFFFF) const {
    // Starts inverted so the first changed pixel sets all four edges. With no change, left stays
    // at or past right, which callers test as empty.
    PixelRect r{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (at(x, y) != background)
          r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return r;
  }
};

TEST(TextFaces, NamesResolveToTheInstalledFaces) {
  struct Case {
    std::u16string face;
    int weight;
    bool italic;
    const char* file;
    bool synthetic_bold, synthetic_italic;
  };
  // Matching ignores case; bold picks its own file; italic Tahoma has no file, so the regular one
  // is slanted. An unknown face falls back to Liberation Sans, and an empty name gives Tahoma.
  const Case cases[] = {
      {u"Tahoma", 400, false, kTahoma, false, false},
      {u"tahoma", 400, false, kTahoma, false, false},
      {u"Tahoma", 700, false, kTahomaBold, false, false},
      {u"Tahoma", 400, true, kTahoma, false, true},  // no italic Tahoma: slanted
      {u"Liberation Sans", 700, true, "/usr/share/fonts/truetype/liberation/LiberationSans-BoldItalic.ttf",
       false, false},
      {u"No Such Face Anywhere", 400, false, kLiberation, false, false},
      {u"", 400, false, kTahoma, false, false},
  };
  for (const auto& c : cases) {
    const auto font = make(-16, c.face, c.weight, c.italic);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->file(), c.file);
    EXPECT_EQ(font->synthetic_bold(), c.synthetic_bold) << font->file();
    EXPECT_EQ(font->synthetic_italic(), c.synthetic_italic) << font->file();
  }
  // A 46-character name is cut to kFaceNameMax in the stored logical font.
  const auto long_name = make(-16, u"Tahoma" + std::u16string(40, u'x'));
  EXPECT_EQ(long_name->logical().face.size(), platform::kFaceNameMax);
  LogFont huge;
  // An absurd height is refused with null.
  huge.height = -100000;
  EXPECT_EQ(Font::create(huge), nullptr);
}

TEST(TextMetrics, AgreeWithTheDrawnGlyphs) {
  // (The face's bar "|" reaches one row below its own cell, so it is not in the sample.)
  const std::u16string sample = u"ÁÉÍÕÅ gjpqy_Щйё";
  // Negative heights ask for a character height; the cell then adds internal leading.
  for (const int height : {-11, -16, -32}) {
    for (const int weight : {400, 700}) {
      const auto font = make(height, u"Tahoma", weight);
      const auto& m = font->metrics();
      EXPECT_EQ(m.height, m.ascent + m.descent);
      // With a negative height, leading is the cell minus the character height: −11 with a cell of
      // 13 gives 2.
      EXPECT_EQ(m.internal_leading, m.height + height);
      Canvas canvas(400, 80);
      const PixelRect box{10, 10, 390, 70};
      canvas.draw(font.get(), sample, box);
      const PixelRect ink = canvas.ink();
      const int width = font->extent(sample).width;
      // Each bound allows a pixel or so of slack; on the right the ink may fall up to 3 pixels
      // short of the advance width.
      EXPECT_GE(ink.top, box.top) << height;
      EXPECT_LE(ink.bottom, box.top + m.height) << height;
      EXPECT_GE(ink.bottom, box.top + m.height - 1) << "descenders reach the cell bottom " << height;
      EXPECT_LE(ink.top, box.top + m.internal_leading + 1) << "accents reach the leading " << height;
      EXPECT_GE(ink.left, box.left - 1) << height;
      EXPECT_LE(ink.right, box.left + width + 1) << height;
      EXPECT_GE(ink.right, box.left + width - 3) << height;
    }
  }
  // A positive height is the cell height itself.
  EXPECT_EQ(make(20)->metrics().height, 20);
  // Tahoma at a character height of 11 pixels has a cell of 13.
  EXPECT_EQ(make(-11)->metrics().height, 13);
}

TEST(TextExtent, CumulativeExtentsPerCodeUnit) {
  const auto font = make(-16);
  std::vector<int> ext;
  // W, a, the two halves of the pair, b, space, c: seven code units, one extent each.
  const std::u16string text = u"Wa\U0001F600b c";  // a surrogate pair in the middle
  const auto e = font->extent(text, -1, &ext);
  ASSERT_EQ(ext.size(), text.size());
  EXPECT_EQ(ext.back(), e.width);
  // Both halves of the surrogate pair report the same cumulative extent.
  EXPECT_EQ(ext[2], ext[3]);
  EXPECT_TRUE(std::is_sorted(ext.begin(), ext.end()));
  EXPECT_EQ(ext[0], font->extent(u"W").width);
  EXPECT_EQ(e.height, font->metrics().height);
  EXPECT_EQ(e.fit, static_cast<int>(text.size()));
  // A limit of exactly the extent of "Wa" fits two units, and one pixel less fits one.
  EXPECT_EQ(font->extent(text, ext[1]).fit, 2);
  EXPECT_EQ(font->extent(text, ext[1] - 1).fit, 1);
  EXPECT_EQ(font->extent(text, 0).fit, 0);
  EXPECT_EQ(font->extent(u"").width, 0);
  // Kerning pulls pairs together where the face kerns.
  const auto kerned = make(-16, u"Liberation Sans");
  EXPECT_LT(kerned->extent(u"AV").width, kerned->extent(u"A").width + kerned->extent(u"V").width);
}

TEST(TextDrawing, AlignsAndPlacesInTheBox) {
  const auto font = make(-16);
  const std::u16string text = u"Label";
  const int w = font->extent(text).width, h = font->metrics().height;
  const PixelRect box{20, 10, 220, 70};
  struct Case {
    TextHAlign halign;
    TextVAlign valign;
    int x, y;
  };
  // Centring uses integer halves of the spare space, as draw_text does: 200 − w over 2
  // horizontally, 60 − h over 2 vertically.
  const Case cases[] = {
      {TextHAlign::left, TextVAlign::top, 20, 10},
      {TextHAlign::center, TextVAlign::top, 20 + (200 - w) / 2, 10},
      {TextHAlign::right, TextVAlign::top, 220 - w, 10},
      {TextHAlign::left, TextVAlign::center, 20, 10 + (60 - h) / 2},
      {TextHAlign::right, TextVAlign::bottom, 220 - w, 70 - h},
  };
  for (const auto& c : cases) {
    Canvas aligned(240, 80), placed(240, 80);
    TextStyle style;
    style.halign = c.halign;
    style.valign = c.valign;
    aligned.draw(font.get(), text, box, style);
    // The reference draws the same text left and top aligned in a box exactly its size at the
    // expected corner; the pixels must match.
    placed.draw(font.get(), text, {c.x, c.y, c.x + w, c.y + h});
    EXPECT_EQ(aligned.px, placed.px) << static_cast<int>(c.halign) << static_cast<int>(c.valign);
  }
}

TEST(TextDrawing, EllipsisCutsAtTheCharacterOrAtTheWord) {
  const auto font = make(-16);
  const std::u16string text = u"Hello wonderful world";
  // The box is exactly as wide as "Hello won...", so an end ellipsis produces that text. A word
  // ellipsis backs up to "Hello...".
  const int width = font->extent(u"Hello won...").width;
  const PixelRect box{0, 0, width, 30};
  const auto drawn = [&](std::u16string_view t, TextStyle style) {
    Canvas canvas(200, 30);
    canvas.draw(font.get(), t, box, style);
    return canvas.px;
  };
  TextStyle end;
  end.end_ellipsis = true;
  TextStyle word;
  word.word_ellipsis = true;
  EXPECT_EQ(drawn(text, end), drawn(u"Hello won...", {}));
  EXPECT_EQ(drawn(text, word), drawn(u"Hello...", {}));
  // A text that fits is left alone; a first word too wide is cut anyway.
  EXPECT_EQ(drawn(u"Hello", end), drawn(u"Hello", {}));
  EXPECT_EQ(drawn(u"Hellowonderful", word), drawn(u"Hellowon...", {}));
  // Without ellipsis the text is clipped at the box.
  Canvas clipped(200, 30);
  clipped.draw(font.get(), text, box);
  EXPECT_LE(clipped.ink().right, width);
}

TEST(TextDrawing, TouchesNothingOutsideClipAndBox) {
  const auto font = make(-32, u"Tahoma", 700);
  Canvas canvas(120, 60, 0x1234);
  const PixelRect clip{10, 5, 100, 50};
  // The box starts off the canvas and the clip is narrower, so ink must fall inside their
  // intersection, {10, 5, 90, 40}.
  const PixelRect box{-20, -8, 90, 40};
  const PixelRect drawn =
      platform::draw_text(canvas.buffer(), clip, font.get(), u"Wide text Щ", box, {}, {255, 255, 255});
  const PixelRect ink = canvas.ink(0x1234);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.right, 90);
  EXPECT_LE(ink.bottom, 40);
  EXPECT_LT(ink.left, ink.right) << "something was drawn";
  // The rectangle reported as drawn holds every changed pixel and stays
  // inside the clip and the box.
  EXPECT_LE(drawn.left, ink.left);
  EXPECT_LE(drawn.top, ink.top);
  EXPECT_GE(drawn.right, ink.right);
  EXPECT_GE(drawn.bottom, ink.bottom);
  EXPECT_GE(drawn.left, 10);
  EXPECT_GE(drawn.top, 5);
  EXPECT_LE(drawn.right, 90);
  EXPECT_LE(drawn.bottom, 40);
  // Empty boxes, empty text and a missing buffer draw nothing.
  Canvas untouched(40, 40);
  // A box of zero width must report an empty rectangle.
  const PixelRect none = platform::draw_text(untouched.buffer(), {0, 0, 40, 40}, font.get(), u"x",
                                             {10, 10, 10, 30}, {}, {0, 0, 0});
  EXPECT_TRUE(none.left >= none.right || none.top >= none.bottom);
  untouched.draw(font.get(), u"", {0, 0, 40, 40});
  // A buffer with no pixels must be accepted and draw nothing.
  platform::draw_text({}, {0, 0, 40, 40}, font.get(), u"x", {0, 0, 40, 40}, {}, {});
  EXPECT_EQ(untouched.px, Canvas(40, 40).px);
}

TEST(TextDrawing, EdgesFollowTheQuality) {
  const auto classify = [](FontQuality quality) {
    const auto font = make(-16, u"Tahoma", 400, false, quality);
    Canvas canvas(200, 30);
    canvas.draw(font.get(), u"Sub-pixel edges", {0, 0, 200, 30});
    bool partial = false, coloured = false;
    for (const uint16_t p : canvas.px) {
      // Green is shifted by 6 to keep its top 5 bits, so all three channels compare on the same
      // scale; a difference over 1 counts as coloured.
      const int r = p >> 11, g = (p >> 6) & 0x1F, b = p & 0x1F;  // green to 5 bits
      if (p != 0xFFFF && p != 0) partial = true;
      if (std::abs(r - g) > 1 || std::abs(g - b) > 1) coloured = true;
    }
    return std::make_pair(partial, coloured);
  };
  // ClearType gives partial and coloured pixels, gray antialiasing partial but neutral ones, and
  // the non-antialiased font only black or white.
  EXPECT_EQ(classify(FontQuality::cleartype), std::make_pair(true, true));
  EXPECT_EQ(classify(FontQuality::antialiased), std::make_pair(true, false));
  EXPECT_EQ(classify(FontQuality::non_antialiased), std::make_pair(false, false));
}

TEST(TextDrawing, BlendsOverTheBackgroundAndUnderlines) {
  const auto font = make(-16);
  // A pure red background under blue text: a pixel with both red and blue bits can only come from
  // blending.
  Canvas red(100, 30, 0xF800);
  red.draw(font.get(), u"o", {0, 0, 100, 30}, {}, {0, 0, 255});
  bool mixed = false;
  for (const uint16_t p : red.px)
    if ((p >> 11) != 0 && (p & 0x1F) != 0) mixed = true;  // red background and blue text in one pixel
  EXPECT_TRUE(mixed);

  LogFont lf;
  lf.height = -16;
  lf.face = u"Tahoma";
  lf.underline = true;
  const auto underlined = Font::create(lf);
  Canvas plain(100, 30), under(100, 30);
  plain.draw(font.get(), u"ab", {0, 0, 100, 30});
  const PixelRect drawn = under.draw(underlined.get(), u"ab", {0, 0, 100, 30});
  EXPECT_LE(drawn.top, under.ink().top);
  EXPECT_GE(drawn.bottom, under.ink().bottom) << "the underline is inside the reported rectangle";
  EXPECT_GE(drawn.right, under.ink().right);
  // With top alignment in a box at 0, the baseline sits at row ascent. Every pixel the underline
  // changes must lie below it, within the cell and within the text width.
  const int baseline = font->metrics().ascent;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 100; ++x)
      if (plain.at(x, y) != under.at(x, y)) {
        EXPECT_GT(y, baseline - 1);
        EXPECT_LT(y, font->metrics().height);
        EXPECT_LT(x, font->extent(u"ab").width);
      }
  EXPECT_NE(plain.px, under.px);
  // Without a font the stock font draws.
  Canvas stock(100, 30), none(100, 30);
  // Drawing with a null font must give exactly what the stock font draws.
  stock.draw(platform::stock_font(), u"ab", {0, 0, 100, 30});
  none.draw(nullptr, u"ab", {0, 0, 100, 30});
  EXPECT_EQ(stock.px, none.px);
}

}  // namespace
