// Text in skin fonts: drawing a label, measuring with extents, wrapping a
// paragraph. Beside them, the label drawn by a font whose glyph cache is cold
// (a new font per call, creation included), which is what the cache saves.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/render_surface.h"
#include "platform/text/text.h"
#include "skin/text.h"

namespace {

using namespace lv;

constexpr std::u16string_view kLabel = u"Missed calls: 3 (12)";  // 20 characters

std::u16string paragraph() {
  std::u16string text;
  while (text.size() < 500)
    text += u"The quick brown fox jumps over the lazy dog; Съешь же ещё этих мягких французских булок. ";
  text.resize(500);
  return text;
}

FontRef label_font() {
  return get_font(FontDesc{12, 1, false, false, false, u"Tahoma"});
}

// A label drawn at 96 dpi (scale 1) and at 192 dpi (scale 2), and beside
// each the reference: a copy of the label's box, row by row.
void BM_draw_text_label(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const FontRef font = get_font(FontDesc{12, scale, false, false, false, u"Tahoma"});
  RenderSurface surface({240 * scale, 320 * scale});
  fill(surface, {0, 0, 240 * scale, 320 * scale}, 255, 255, 255);
  for (auto _ : state) {
    draw_text(font.get(), surface, 0, 0, 0, kLabel, {4 * scale, 100 * scale}, {232 * scale, 24 * scale},
              HAlign::left, VAlign::center, true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_draw_text_label)->Arg(1)->Arg(2);

// The same label over a background that changes under it every time (a
// scrolling wallpaper): blended each time, not copied.
void BM_draw_text_label_new_background(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const FontRef font = get_font(FontDesc{12, scale, false, false, false, u"Tahoma"});
  RenderSurface surface({240 * scale, 320 * scale});
  fill(surface, {0, 0, 240 * scale, 320 * scale}, 255, 255, 255);
  uint8_t shade = 0;
  for (auto _ : state) {
    fill(surface, {4 * scale, 100 * scale, scale, 24 * scale}, shade, shade, shade);
    ++shade;
    draw_text(font.get(), surface, 0, 0, 0, kLabel, {4 * scale, 100 * scale}, {232 * scale, 24 * scale},
              HAlign::left, VAlign::center, true);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_draw_text_label_new_background)->Arg(1)->Arg(2);

void BM_copy_label_box(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(0));
  const int width = 240 * scale, box_width = 232 * scale, box_height = 24 * scale;
  std::vector<uint16_t> from(static_cast<size_t>(width) * 320 * scale, 0x1234), to(from.size());
  for (auto _ : state) {
    for (int y = 0; y < box_height; ++y) {
      const size_t at = static_cast<size_t>(100 * scale + y) * width + 4 * scale;
      std::memcpy(to.data() + at, from.data() + at, box_width * sizeof(uint16_t));
    }
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_copy_label_box)->Arg(1)->Arg(2);

void BM_draw_text_label_cold_glyphs(benchmark::State& state) {
  std::vector<uint16_t> pixels(240 * 320, 0xFFFF);
  const platform::PixelBuffer buffer{pixels.data(), 480, 240, 320};
  platform::LogFont logical;
  logical.height = font_height_for(12, 1);
  logical.face = u"Tahoma";
  for (auto _ : state) {
    const auto font = platform::Font::create(logical);
    platform::draw_text(buffer, {0, 0, 240, 320}, font.get(), kLabel, {4, 100, 236, 124}, {}, {0, 0, 0});
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_draw_text_label_cold_glyphs);

void BM_measure_text_extents(benchmark::State& state) {
  const FontRef font = label_font();
  std::vector<int> extents;
  for (auto _ : state) {
    const Size size = measure_text(font.get(), kLabel, -1, &extents);
    benchmark::DoNotOptimize(size);
  }
}
BENCHMARK(BM_measure_text_extents);

void BM_wrap_text_paragraph(benchmark::State& state) {
  const FontRef font = label_font();
  const std::u16string text = paragraph();
  std::vector<int> extents;
  measure_text(font.get(), text, -1, &extents);
  for (auto _ : state) {
    auto lines = wrap_text(text, 232, extents);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_wrap_text_paragraph);

void BM_measure_and_wrap_paragraph(benchmark::State& state) {
  const FontRef font = label_font();
  const std::u16string text = paragraph();
  std::vector<int> extents;
  for (auto _ : state) {
    measure_text(font.get(), text, -1, &extents);
    auto lines = wrap_text(text, 232, extents);
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_measure_and_wrap_paragraph);

}  // namespace

BENCHMARK_MAIN();
