// The console reporter the benchmarks print through: it also keeps the
// median CPU time of every benchmark (in the benchmark's own unit), so that
// a benchmark can print its ratio against the reference it runs beside.
// CPU time, not wall time: the build machine is shared.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace lv::bench {

class MedianReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, double> medians;  // by benchmark function name
  // By function name and arguments ("BM_Read/1000"), for benchmarks run at several sizes.
  std::map<std::string, double> medians_by_args;
  // The median of each user counter, by function name and arguments, then counter name.
  std::map<std::string, std::map<std::string, double>> counters_by_args;
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "median") continue;
      // A run that times itself (another process's processor time) reports it as its real time.
      const double time =
          run.run_name.time_type == "manual_time" ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
      medians[run.run_name.function_name] = time;
      medians_by_args[run.run_name.function_name + "/" + run.run_name.args] = time;
      for (const auto& [counter, value] : run.counters)
        counters_by_args[run.run_name.function_name + "/" + run.run_name.args][counter] = value.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  // The median of one benchmark, or 0 when it did not run.
  double median(const std::string& name) const {
    const auto it = medians.find(name);
    return it == medians.end() ? 0 : it->second;
  }
};

}  // namespace lv::bench
