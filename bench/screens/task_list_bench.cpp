// The task list's listing (every program's window, program file and
// picture) with 1, 10 and 30 stand-in programs running on the device, beside
// the window enumeration it cannot do without. Prints the ratios of the
// medians; the listing should grow with the programs as the enumeration
// does, not with their square.
//
//   task_list_bench [benchmark options]
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/median_reporter.h"
#include "platform/programs/program_start.h"
#include "platform/window/window.h"
#include "screens/device_task_source.h"
#include "screens/task_table.h"
#include "tests/testing/scratch_device.h"

namespace {

// One device for the run; each size starts programs up to its count.
class Programs {
 public:
  static Programs& get() {
    static Programs programs;
    return programs;
  }
  ~Programs() {
    for (uint32_t pid : pids_) kill(static_cast<pid_t>(pid), SIGTERM);
  }
  bool ensure(size_t count) {
    while (pids_.size() < count) {
      const auto pid = platform::start_program_process(u"\\Windows\\notes.exe", u"");
      if (!pid) return false;
      pids_.push_back(*pid);
    }
    // Each program is listed once its window shows.
    for (int i = 0; i < 1000; ++i) {
      size_t shown = 0;
      for (const auto& w : platform::top_level_windows())
        shown += w.visible && std::find(pids_.begin(), pids_.end(), w.process_id) != pids_.end();
      if (shown >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  testing_support::TempDevice device_{"lumivale-task-bench-"};
  std::vector<uint32_t> pids_;
};

void BM_TaskListListing(benchmark::State& state) {
  if (!Programs::get().ensure(static_cast<size_t>(state.range(0)))) {
    state.SkipWithError("the programs did not start");
    return;
  }
  lv::DeviceTaskSource source;
  lv::DeviceTaskIcons icons;
  lv::TaskTable table(source, icons);
  for (auto _ : state) {
    table.list();
    benchmark::DoNotOptimize(table.size());
  }
}

// The reference: enumerating the device's windows once.
void BM_EnumerateWindows(benchmark::State& state) {
  if (!Programs::get().ensure(static_cast<size_t>(state.range(0)))) {
    state.SkipWithError("the programs did not start");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(platform::top_level_windows());
}

#define TASK_SIZES Arg(1)->Arg(10)->Arg(30)->Repetitions(3)->ReportAggregatesOnly(true)
BENCHMARK(BM_EnumerateWindows)->TASK_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TaskListListing)->TASK_SIZES->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  lv::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  for (const char* size : {"1", "10", "30"}) {
    const double ours = reporter.medians_by_args[std::string("BM_TaskListListing/") + size];
    const double reference = reporter.medians_by_args[std::string("BM_EnumerateWindows/") + size];
    if (ours <= 0 || reference <= 0) continue;
    std::printf("task list with %2s programs / window enumeration: %5.2f (%.3f ms / %.3f ms)\n", size,
                ours / reference, ours, reference);
  }
  return 0;
}
