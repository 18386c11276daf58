// The display layer's presents on a 480 x 640 screen beside a memcpy of the
// screen in the same run: the RotationDriver for each turn, and SlowFB
// writing a frame in which a tenth of the rows changed.
//
//   display_bench [benchmark flags]   9 repetitions each, then the ratios of
//                                     the medians; exits with 1 when one
//                                     misses its target
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "gfx/drivers/aligned_buffer.h"
#include "gfx/drivers/display.h"
#include "gfx/drivers/rotation_driver.h"
#include "gfx/drivers/slow_fb.h"
#include "gfx/drivers/video_detect.h"

namespace {

using namespace lv;

constexpr int kWidth = 480;
constexpr int kHeight = 640;

// A framebuffer in memory, in its native orientation.
class MemoryFramebuffer final : public VideoDriver {
 public:
  MemoryFramebuffer(int width, int height, int orientation)
      : width_(width), height_(height), orientation_(orientation) {}
  bool initialize(platform::WindowHandle, const DisplayParameters&, const VideoInfo&) override {
    // Framebuffers start on a page, so at least on a cache line.
    const int pitch = Bitmap::pitch_for(width_);
    pixels_ = AlignedBuffer(static_cast<size_t>(pitch) * static_cast<size_t>(height_));
    bitmap_ = std::make_unique<Bitmap>(width_, height_, pitch, pixels_.data());
    describe(width_, height_, pitch, orientation_, BufferKind::direct);
    return true;
  }
  Bitmap* lock() override { return bitmap_.get(); }
  void unlock_and_present(int) override {}

 private:
  int width_, height_, orientation_;
  AlignedBuffer pixels_;
  std::unique_ptr<Bitmap> bitmap_;
};

void fill(Bitmap& b, unsigned seed) {
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      b.set(x, y, static_cast<Pixel>((x * 31 + y * 17 + seed) * 2654435761u >> 16));
}

// Both on cache lines, as the framebuffer and the drivers' buffers are.
void memcpy_screen(benchmark::State& state) {
  AlignedBuffer a(static_cast<size_t>(kWidth) * kHeight * 2), b(a.size());
  std::memset(a.data(), 1, a.size());
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
}

// The least any change scan must do: read the frame and the frame before
// it, once (the C library's compare of two equal frames, which reads both
// to the end). Beside the memcpy it shows what the machine's reads cost
// against its copies.
void read_two_frames(benchmark::State& state) {
  AlignedBuffer a(static_cast<size_t>(kWidth) * kHeight * 2), b(a.size());
  std::memset(a.data(), 1, a.size());
  std::memset(b.data(), 1, b.size());
  for (auto _ : state) benchmark::DoNotOptimize(std::memcmp(a.data(), b.data(), a.size()));
}

// The program's frame is 480 x 640; the native screen is turned `turns`
// quarter turns from it.
void rotation_present(benchmark::State& state, int turns) {
  const bool odd = turns % 2 == 1;
  auto native = std::make_unique<MemoryFramebuffer>(odd ? kHeight : kWidth, odd ? kWidth : kHeight, 0);
  native->initialize(0, {}, VideoInfo{});
  RotationDriver driver(std::move(native));
  DisplayParameters wanted;
  wanted.orientation = turns;
  if (!driver.initialize(0, wanted, VideoInfo{})) {
    state.SkipWithError("no rotation");
    return;
  }
  fill(*driver.lock(), 1);
  driver.set_update_rect({0, 0, kWidth, kHeight});
  for (auto _ : state) {
    driver.lock();
    driver.unlock_and_present(0);
    benchmark::ClobberMemory();
  }
}

// A tenth of the rows (64 of 640, spread over the screen) differ from the
// frame before.
void slow_fb_present(benchmark::State& state) {
  SlowFB driver(std::make_unique<MemoryFramebuffer>(kWidth, kHeight, 0));
  DisplayParameters wanted;
  wanted.swap_effect = kSwapCopy;
  driver.initialize(0, wanted, VideoInfo{});
  fill(*driver.lock(), 1);
  driver.unlock_and_present(0);
  unsigned frame = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Bitmap* b = driver.lock();
    ++frame;
    for (int y = static_cast<int>(frame % 10); y < kHeight; y += 10)
      for (int x = 0; x < kWidth; ++x) b->row(y)[x] ^= 0x0821;
    state.ResumeTiming();
    driver.unlock_and_present(0);
    benchmark::ClobberMemory();
  }
}

// SlowFB's limit beside the read-only compare: the scan plus writing a tenth
// of the rows measures 1.0-1.4 times it; writing whole frames again would
// be twice it. The room between is for a shared machine's noise.
constexpr double kSlowFbTarget = 1.75;

// Each present beside the reference that does the same kind of work: a
// turn copies the screen, so it is held to the memcpy; SlowFB's change scan
// must read both frames whatever it writes, so it is held to the compare
// that only reads them (against the memcpy it sat at 0.99-1.02 and its
// gate flipped on noise).
struct Comparison {
  const char* ours;
  const char* reference;
  double target;  // at most this times the reference
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == "--help") {
      std::puts(
          "Usage: display_bench [benchmark flags]\n"
          "Measures the RotationDriver's present of a 480 x 640 frame for each turn and SlowFB's\n"
          "present of a frame with a tenth of its rows changed, beside a memcpy of the screen,\n"
          "9 repetitions each (median and fastest); prints the ratios of the medians and exits\n"
          "with 1 when a ratio misses its target: a turn at most 2 times the memcpy, SlowFB at\n"
          "most 1.75 times a compare that only reads both frames (the least any change scan costs).");
      return 0;
    }
  auto options = [](benchmark::internal::Benchmark* b) {
    b->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
    // The fastest repetition too: on a shared machine it shows the code's
    // own cost best.
    b->ComputeStatistics("min",
                         [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
  };
  options(benchmark::RegisterBenchmark("memcpy/screen", memcpy_screen));
  options(benchmark::RegisterBenchmark("read/two_frames", read_two_frames));
  const char* rotations[] = {"rotation/present_turn0", "rotation/present_turn1", "rotation/present_turn2",
                             "rotation/present_turn3"};
  for (int turns = 0; turns < 4; ++turns)
    options(benchmark::RegisterBenchmark(rotations[turns], rotation_present, turns));
  options(benchmark::RegisterBenchmark("slowfb/present_10pct_rows", slow_fb_present));
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const Comparison comparisons[] = {{"rotation/present_turn0", "memcpy/screen", 2},
                                    {"rotation/present_turn1", "memcpy/screen", 2},
                                    {"rotation/present_turn2", "memcpy/screen", 2},
                                    {"rotation/present_turn3", "memcpy/screen", 2},
                                    {"slowfb/present_10pct_rows", "read/two_frames", kSlowFbTarget}};
  std::printf("\n%-28s %-16s %10s %10s %8s %8s\n", "ours", "beside", "ours us", "beside us", "ratio",
              "target");
  int missed = 0;
  for (const Comparison& c : comparisons) {
    const double ours = reporter.median(c.ours), reference = reporter.median(c.reference);
    if (ours == 0 || reference == 0) continue;
    const double ratio = ours / reference;
    const bool ok = ratio <= c.target;
    missed += !ok;
    std::printf("%-28s %-16s %10.1f %10.1f %8.2f %8.2f%s\n", c.ours, c.reference, ours, reference, ratio,
                c.target, ok ? "" : "  MISSED");
  }
  const double floor = reporter.median("read/two_frames"), copy = reporter.median("memcpy/screen");
  if (floor > 0 && copy > 0)
    std::printf("%-28s %-16s %10.1f %10.1f %8.2f %8s  (reading both frames against copying one)\n",
                "read/two_frames", "memcpy/screen", floor, copy, floor / copy, "-");
  benchmark::Shutdown();
  return missed ? 1 : 0;
}
