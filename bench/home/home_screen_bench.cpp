// The home screen as the program shows it on a 240 x 320 phone: the main form
// with the first start's default pages in the form stack. One full frame
// (every element drawn) beside a fill and a copy of the whole screen, and a
// minute of idle 10 ms frames, which must draw nothing but the 5-second
// refreshes. Prints the ratio of the medians and the idle minute's frames.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "base/frame_target.h"
#include "bench/median_reporter.h"
#include "bench/wallpaper.h"
#include "home/document.h"
#include "home/form_main.h"
#include "home/icons/home_kinds.h"
#include "skin/language.h"
#include "skin/properties.h"
#include "tests/testing/manual_scheduler.h"
#include "tests/testing/scratch_device.h"
#include "ui/element_form_stack.h"
#include "ui/kinds.h"

namespace {

using namespace lv;

constexpr Size kScreen{240, 320};

struct Host final : MainFormHost {
  void set_game_input(bool) override {}
  bool is_windowed() const override { return false; }
  void set_windowed(bool) override {}
  void reopen_display() override {}
  void minimise() override {}
  void quit() override {}
  Size screen_size() const override { return kScreen; }
  int orientation() const override { return 0; }
};

struct HomeScreen {
  testing_support::ManualScheduler scheduler;
  Properties properties;
  Document document;
  Host host;
  ElementFormStack stack;
  std::unique_ptr<FormMain> form;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(static_cast<size_t>(kScreen.width) * kScreen.height);
  FrameTarget target{pixels.data(), kScreen.width, kScreen.height, kScreen.width * sizeof(uint16_t)};

  bool build() {
    if (!load_user_language(properties.language(), u"Lumivale", 0x0409)) return false;
    if (!properties.load_skin(u"%app_path%/skins/bin/default.skin", 0)) return false;
    stack.set_screen_size(kScreen);
    form = std::make_unique<FormMain>(properties, stack, host, nullptr);
    form->show(false, false);
    for (int i = 0; i < 100; ++i) frame(0.01);
    return true;
  }
  // One turn of the loop: tick, and draw when something changed.
  bool frame(double seconds) {
    stack.tick(seconds);
    if (!stack.needs_redraw(true)) return false;
    stack.render_frame(target);
    return true;
  }
};

void BM_HomeScreenFullFrame(benchmark::State& state) {
  HomeScreen home;
  if (!home.build()) return state.SkipWithError("the default skin or language did not load");
  for (auto _ : state) {
    home.stack.set_redraw();
    home.frame(0.01);
    benchmark::DoNotOptimize(home.pixels[1000]);
  }
  state.SetLabel("default pages, every element drawn");
}

void BM_HomeScreenIdleMinute(benchmark::State& state) {
  HomeScreen home;
  if (!home.build()) return state.SkipWithError("the default skin or language did not load");
  int64_t drawn = 0, minutes = 0;
  for (auto _ : state) {
    // 6000 frames of 10 ms; the timers see the same minute pass.
    for (int i = 0; i < 6000; ++i) {
      if (i % 100 == 0) home.scheduler.advance(1000);
      drawn += home.frame(0.01);
    }
    ++minutes;
  }
  state.counters["frames_per_minute"] = static_cast<double>(drawn) / static_cast<double>(minutes);
  state.SetLabel("10 ms frames, nothing touched");
}

void BM_ReferenceFillAndCopy(benchmark::State& state) {
  const PictureView picture = bench::wallpaper(kScreen);
  RenderSurface screen(kScreen);
  for (auto _ : state) {
    fill(screen, {0, 0, kScreen.width, kScreen.height}, 0, 0, 0);
    picture.draw(screen, {0, 0}, kScreen, copy_op());
    benchmark::DoNotOptimize(screen.target()->at(120, 160));
  }
  state.SetLabel("fill and copy of the screen");
}

BENCHMARK(BM_HomeScreenFullFrame)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HomeScreenIdleMinute)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFillAndCopy)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  std::unique_ptr<testing_support::TempDevice> device;
  try {
    device = std::make_unique<testing_support::TempDevice>("lumivale-bench-");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "home_screen_bench: %s\n", e.what());
    return 1;
  }
  register_toolkit_kinds();
  register_home_kinds();
  benchmark::Initialize(&argc, argv);
  lv::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double frame = reporter.median("BM_HomeScreenFullFrame");
  const double reference = reporter.median("BM_ReferenceFillAndCopy");
  if (frame > 0 && reference > 0)
    std::printf("full home-screen frame: %.2fx a fill and copy of the screen\n", frame / reference);
  benchmark::Shutdown();
  unregister_home_kinds();
  unregister_toolkit_kinds();
  return 0;
}
