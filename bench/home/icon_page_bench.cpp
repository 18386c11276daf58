// Frames of a 480 x 640 screen (the default skin at 192 dpi) showing three
// full pages of icons over the wallpaper: while scrolling between two
// pages, in editing mode (every icon wobbling), and idle (nothing moves, so
// nothing is drawn); beside the least a frame costs, a fill and a copy of
// the whole screen. A whole page turn over 1, 3 and 10 full pages. Prints
// the ratios of the medians and exits with 1 when the turn over ten pages
// costs more than 1.3 times the turn over one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/median_reporter.h"
#include "bench/wallpaper.h"
#include "home/icons/home_kinds.h"
#include "home/icons/icon_factory.h"
#include "home/icons/icon_page.h"
#include "home/icons/icon_samples.h"
#include "skin/properties.h"
#include "tests/testing/scratch_device.h"
#include "ui/kinds.h"

namespace {

using namespace lv;

constexpr Size kScreen{480, 640};
constexpr int kScaleShift = 1;
constexpr double kFrame = 0.016;

struct Screen {
  Properties properties;
  Element root;
  IconPage* pages = nullptr;
  RenderSurface surface{kScreen};

  bool build(int page_count = 3) {
    if (!properties.load_skin(u"%app_path%/skins/bin/default.skin", kScaleShift)) return false;
    auto* background = static_cast<ImageElement*>(root.add_child(std::make_unique<ImageElement>()));
    background->set_picture(bench::wallpaper(kScreen));
    auto page = std::make_unique<IconPage>();
    if (!page->load_from_skin(properties, u"IconPage")) return false;
    pages = static_cast<IconPage*>(root.add_child(std::move(page)));
    const auto types = sample_types();
    for (int i = 0, p = 0; i < page_count * pages->capacity(); ++i) {
      const auto type = types[static_cast<size_t>(i) % types.size()];
      while (pages->icon_count(p) >= pages->capacity()) ++p;
      pages->insert(p, pages->icon_count(p), create_icon(type, properties, sample_item(type)));
    }
    layout_root(root, kScreen.width, kScreen.height);
    settle();
    return true;
  }

  void settle() {
    for (int i = 0; i < 200; ++i) frame();
  }

  // One frame as the program runs it: tick, and draw when something changed.
  bool frame() {
    root.tick(kFrame);
    if (!root.dirty()) return false;
    draw_element(root, surface, {0, 0});
    return true;
  }
};

void BM_IconPagesScrollingFrame(benchmark::State& state) {
  Screen screen;
  if (!screen.build()) return state.SkipWithError("the default skin did not load");
  for (auto _ : state) {
    // Back and forth between pages 0 and 1.
    if (screen.pages->position() == screen.pages->target())
      screen.pages->go_to_page(screen.pages->target_page() == 0 ? 1 : 0);
    screen.frame();
    benchmark::DoNotOptimize(screen.surface.target()->at(240, 320));
  }
  state.SetLabel("tick and draw while scrolling");
}

// One whole turn to the next page (from the last, the first slides in as
// if it followed), every frame ticked and drawn, over 1, 3 and 10 full pages:
// only the pages in sight cost, so ten cost about what one does.
void BM_IconPagesTurn(benchmark::State& state) {
  Screen screen;
  if (!screen.build(static_cast<int>(state.range(0))))
    return state.SkipWithError("the default skin did not load");
  if (screen.pages->page_count() != state.range(0)) return state.SkipWithError("the pages are not all full");
  int64_t frames = 0, turns = 0;
  for (auto _ : state) {
    screen.pages->go_to_page(screen.pages->target_page() + 1);
    do {
      screen.frame();
      ++frames;
    } while (screen.pages->position() != screen.pages->target());
    benchmark::DoNotOptimize(screen.surface.target()->at(240, 320));
    ++turns;
  }
  state.counters["frames_per_turn"] =
      static_cast<double>(frames) / static_cast<double>(std::max<int64_t>(turns, 1));
  state.SetLabel("a turn to the next page, every frame ticked and drawn");
}

void BM_IconPagesEditingFrame(benchmark::State& state) {
  Screen screen;
  if (!screen.build()) return state.SkipWithError("the default skin did not load");
  // A long press enters editing; its release drops the icon it picked up.
  PointerEvent press{100, 100, 1000, false, true, false};
  screen.root.pointer_event(press);
  for (int i = 0; i < 40; ++i) screen.frame();
  PointerEvent release{100, 100, 1640, false, false, false};
  screen.root.pointer_event(release);
  screen.settle();
  if (!screen.pages->drag_mode()) return state.SkipWithError("editing did not start");
  for (auto _ : state) {
    screen.frame();
    benchmark::DoNotOptimize(screen.surface.target()->at(240, 320));
  }
  state.SetLabel("tick and draw, every icon wobbling");
}

void BM_IconPagesIdleFrame(benchmark::State& state) {
  Screen screen;
  if (!screen.build()) return state.SkipWithError("the default skin did not load");
  int64_t drawn = 0;
  for (auto _ : state) drawn += screen.frame();
  state.counters["frames_drawn"] = static_cast<double>(drawn);
  state.SetLabel("tick only; nothing moves");
}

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

BENCHMARK(BM_IconPagesScrollingFrame)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IconPagesTurn)
    ->Arg(1)
    ->Arg(3)
    ->Arg(10)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IconPagesEditingFrame)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IconPagesIdleFrame)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceFillAndBlit)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<testing_support::TempDevice> device;
  try {
    device = std::make_unique<testing_support::TempDevice>("lumivale-bench-");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "icon_page_bench: %s\n", e.what());
    return 1;
  }
  register_toolkit_kinds();
  register_home_kinds();
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  unregister_home_kinds();
  unregister_toolkit_kinds();
  const double reference = reporter.median("BM_ReferenceFillAndBlit");
  std::printf("\n");
  for (const char* name :
       {"BM_IconPagesScrollingFrame", "BM_IconPagesEditingFrame", "BM_IconPagesIdleFrame"}) {
    const double ours = reporter.median(name);
    if (ours > 0 && reference > 0)
      std::printf("%-28s / fill and blit: %6.2f (%.1f us / %.1f us)\n", name, ours / reference, ours,
                  reference);
  }
  // One page slides in over nothing, more pages over the one before: the
  // turn over one page draws half the icons of the others at most.
  const double one = reporter.medians_by_args["BM_IconPagesTurn/1"];
  bool over = false;
  for (const char* pages : {"3", "10"}) {
    const double many = reporter.medians_by_args[std::string("BM_IconPagesTurn/") + pages];
    if (one <= 0 || many <= 0) continue;
    const bool too_slow = std::string(pages) == "10" && many / one > 1.3;
    std::printf("a page turn over %2s full pages / over one: %5.2f (%.2f ms / %.2f ms)%s\n", pages,
                many / one, many, one, too_slow ? "  above 1.3" : "");
    over = over || too_slow;
  }
  return over ? 1 : 0;
}
