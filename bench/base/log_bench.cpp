// A line of the program's log while the log is off, with 1 and 8 values
// (texts and numbers), beside an empty function call, and the registry read
// of the log switch that every line used to pay. Prints the ratios of the
// medians and exits with 1 when a line off costs more than a twentieth of
// that read: the switch must not be asked again while the registry is
// unchanged, and asking whether it changed must cost next to nothing.
//
//   log_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <cstdio>

#include "base/log.h"
#include "base/registry.h"
#include "bench/median_reporter.h"
#include "tests/testing/scratch_device.h"

namespace {

testing_support::TempDevice& device() {
  static testing_support::TempDevice device{"lumivale-log-bench-"};
  return device;
}

[[gnu::noinline]] void empty_call(int value) {
  benchmark::DoNotOptimize(value);
}

void BM_EmptyCall(benchmark::State& state) {
  const auto values = static_cast<int>(state.range(0));
  for (auto _ : state) empty_call(values);
}

void BM_LineWithLogOff(benchmark::State& state) {
  device();
  lv::reg_write_dword(lv::kFrameKey, u"Log", 0);
  const auto values = static_cast<int>(state.range(0));
  for (auto _ : state) {
    lv::LogSink& line = lv::log();
    line << u"FormMain::tick ";
    for (int i = 1; i < values; ++i) line << "value " << i << u' ';
    line << u"\n";
  }
}

// What every line paid before: the switch read from the registry.
void BM_ReadLogSwitch(benchmark::State& state) {
  device();
  for (auto _ : state) {
    bool on = false;
    benchmark::DoNotOptimize(lv::reg_read_bool(lv::kFrameKey, u"Log", on));
  }
}

BENCHMARK(BM_EmptyCall)->Arg(1)->Arg(8)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LineWithLogOff)->Arg(1)->Arg(8)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReadLogSwitch)->Arg(1)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  lv::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  const double read = reporter.medians_by_args["BM_ReadLogSwitch/1"];
  bool over = false;
  for (const char* values : {"1", "8"}) {
    const double line = reporter.medians_by_args[std::string("BM_LineWithLogOff/") + values];
    const double empty = reporter.medians_by_args[std::string("BM_EmptyCall/") + values];
    if (line <= 0 || empty <= 0 || read <= 0) continue;
    const bool too_slow = line > read / 20;
    std::printf(
        "log off, %s value(s) a line: %.1f ns, %.0fx an empty call (%.1f ns), %.2fx a switch read (%.1f "
        "ns)%s\n",
        values, line, line / empty, empty, line / read, read, too_slow ? "  above 0.05" : "");
    over = over || too_slow;
  }
  return over ? 1 : 0;
}
