// One frame of a 480 x 640 screen whose list of 100 text rows scrolls at
// 1500 pixels per second (the list's tick, which makes and drops rows, and
// drawing the wallpaper and the rows), beside the least a frame costs: a
// fill and a copy of the whole screen. Prints the ratio of the medians. The
// same frame with rows of dividers only shows what the list itself costs
// apart from drawing text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/median_reporter.h"
#include "bench/wallpaper.h"
#include "gfx/bitmap.h"
#include "gfx/picture.h"
#include "skin/font.h"
#include "ui/kinds.h"
#include "ui/list_element.h"
#include "ui/text_element.h"

namespace {

using namespace lv;

constexpr Size kScreen{480, 640};
constexpr double kFrame = 0.016;

// Rows as the default skin makes them at 192 dpi: a 60-pixel line of text
// over a divider.
class TextRows : public ListProvider {
 public:
  explicit TextRows(bool with_text)
      : with_text_(with_text), font_(get_font(FontDesc{12, 2, false, false, false, u"Tahoma"})) {}
  void item_activated(ListElement&, int) override {}
  std::unique_ptr<ListItem> create_item(ListElement&, int index) override {
    auto row = std::make_unique<ListItem>();
    row->set_design_size({0, 60});
    auto text = std::make_unique<TextElement>();
    text->set_font(font_);
    text->set_color({255, 255, 255, 255});
    text->set_borders({20, 0}, {20, 0});
    text->set_text(u"Contact number " + std::u16string(1, static_cast<char16_t>(u'0' + index % 10)));
    if (with_text_) row->add_child(std::move(text));
    auto divider = std::make_unique<ColorElement>();
    divider->set_color({58, 90, 126, 255});
    divider->set_anchor(AnchorMode::BOTH_SIDE, AnchorMode::MAX_SIDE);
    divider->set_design_size({0, 2});
    row->add_child(std::move(divider));
    return row;
  }

 private:
  bool with_text_;
  FontRef font_;
};

void scrolling_frame(benchmark::State& state, bool with_text) {
  Element root;
  auto* background = static_cast<ImageElement*>(root.add_child(std::make_unique<ImageElement>()));
  background->set_picture(bench::wallpaper(kScreen));
  auto* list = static_cast<ListElement*>(root.add_child(std::make_unique<ListElement>()));
  TextRows rows(with_text);
  list->set_provider(&rows);
  list->reset(100);
  layout_root(root, kScreen.width, kScreen.height);
  RenderSurface screen(kScreen);
  double speed = -1500;  // towards the end first, then back
  for (auto _ : state) {
    if (list->next() == list->count() && speed < 0) speed = -speed;
    if (list->before() == -1 && speed > 0) speed = -speed;
    list->set_velocity(speed);
    root.tick(kFrame);
    draw_element(root, screen, {0, 0});
    benchmark::DoNotOptimize(screen.target()->at(240, 320));
  }
  state.SetLabel(with_text ? "tick and draw" : "tick and draw, dividers only");
}

void BM_ListScrollingFrame(benchmark::State& state) {
  scrolling_frame(state, true);
}
void BM_ListScrollingFrameWithoutText(benchmark::State& state) {
  scrolling_frame(state, false);
}

// The reference: a frame that only clears the screen and copies a picture of
// the same size onto it.
void BM_ReferenceFillAndBlit(benchmark::State& state) {
  const PictureView picture = bench::wallpaper(kScreen);
  RenderSurface screen(kScreen);
  const RowOp& copy = copy_op();
  for (auto _ : state) {
    fill(screen, {0, 0, kScreen.width, kScreen.height}, 0, 0, 0);
    picture.draw(screen, {0, 0}, kScreen, copy);
    benchmark::DoNotOptimize(screen.target()->at(240, 320));
  }
  state.SetLabel("fill and blit");
}

BENCHMARK(BM_ListScrollingFrame)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ListScrollingFrameWithoutText)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceFillAndBlit)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const auto reference = reporter.medians.find("BM_ReferenceFillAndBlit");
  if (reference == reporter.medians.end() || reference->second <= 0) return 0;
  std::printf("\n");
  for (const char* name : {"BM_ListScrollingFrame", "BM_ListScrollingFrameWithoutText"}) {
    const auto ours = reporter.medians.find(name);
    if (ours == reporter.medians.end()) continue;
    std::printf("%-34s / fill and blit: %6.2f (%.1f us / %.1f us)\n", name, ours->second / reference->second,
                ours->second, reference->second);
  }
  return 0;
}
