// The launcher's reads of the contacts and calendar store at 10, 1,000 and
// 10,000 items, each beside a plain query of the same rows (prepared once,
// stepped, every column fetched, as the database's own shell does), and the
// whole contacts fill and calendar load (records, map, next occurrences),
// which are what 10,000 items add to the program's start. Prints the ratios of the
// medians and exits with 1 when a read costs more than 1.5 times its plain
// query at 1,000 items or more.
//
// Beside them, `lumivale-ctl contacts list` as a process, against the
// database's own shell printing the same rows of a plain query, both timed by
// the processor time of the child process; exits with 1 when the list costs
// more than 1.5 times the shell at 10,000 contacts.
//
//   pim_bench [benchmark options]
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "bench/pim_items.h"
#include "device/calendar.h"
#include "device/contacts.h"
#include "platform/pim/pim_store.h"
#include "tests/testing/process.h"
#include "tests/testing/scratch_device.h"

namespace {

namespace pim = platform::pim;

// One device for the whole run; each size fills its folder up to the count.
class StoreData {
 public:
  static StoreData& get() {
    static StoreData data;
    return data;
  }
  void ensure(uint32_t folder, int64_t count) {
    auto store = pim::Store::open(device_.device());
    const auto now = store->count(folder).value_or(0);
    store->begin_batch();
    if (now > count) {
      const auto oids = store->oids(folder);
      for (size_t i = static_cast<size_t>(count); i < oids->size(); ++i) store->remove((*oids)[i]);
    }
    for (int64_t i = now; i < count; ++i)
      bench_support::add_sample_item(*store, folder, i, 133'500'000'000'000'000ull);
    store->commit_batch();
  }
  std::string file() { return (device_.device().system_dir() / "pim.db").string(); }
  std::string root() { return device_.root().string(); }

 private:
  testing_support::TempDevice device_{"lumivale-pim-bench-"};
};

void BM_LauncherReadsContacts(benchmark::State& state) {
  StoreData::get().ensure(pim::kFolderContacts, state.range(0));
  lv::PimConnection connection(pim::kFolderContacts);
  for (auto _ : state) benchmark::DoNotOptimize(connection.read_items());
}

void BM_LauncherReadsAppointments(benchmark::State& state) {
  StoreData::get().ensure(pim::kFolderCalendar, state.range(0));
  lv::PimConnection connection(pim::kFolderCalendar);
  for (auto _ : state) benchmark::DoNotOptimize(connection.read_items());
}

// The reference: the same rows by a plain query, every column fetched.
void plain_query(benchmark::State& state, uint32_t folder) {
  StoreData::get().ensure(folder, state.range(0));
  sqlite3* db = nullptr;
  sqlite3_open_v2(StoreData::get().file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  for (auto _ : state) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT i.oid, p.id, p.value FROM items i LEFT JOIN props p ON p.oid = i.oid "
                       "WHERE i.folder = ? ORDER BY i.oid, p.id",
                       -1, &s, nullptr);
    sqlite3_bind_int64(s, 1, folder);
    int64_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      sum += sqlite3_column_int64(s, 0) + sqlite3_column_int64(s, 1);
      if (sqlite3_column_type(s, 2) == SQLITE_TEXT) benchmark::DoNotOptimize(sqlite3_column_text(s, 2));
      sum += sqlite3_column_bytes(s, 2);
    }
    sqlite3_finalize(s);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
}
void BM_PlainQueryContacts(benchmark::State& state) {
  plain_query(state, pim::kFolderContacts);
}
void BM_PlainQueryAppointments(benchmark::State& state) {
  plain_query(state, pim::kFolderCalendar);
}

// The launcher's whole contacts start: the read, the records and the map.
void BM_ContactBookFill(benchmark::State& state) {
  StoreData::get().ensure(pim::kFolderContacts, state.range(0));
  for (auto _ : state) {
    lv::ContactBook book;
    book.fill_contacts();  // the read waits for the first look at the map
    benchmark::DoNotOptimize(book.contacts().size());
  }
}

// The launcher's whole calendar start: the read, the records and each next occurrence.
void BM_CalendarTableLoad(benchmark::State& state) {
  StoreData::get().ensure(pim::kFolderCalendar, state.range(0));
  const uint64_t now = lv::DateTime::now().units();
  for (auto _ : state) {
    lv::CalendarTable table;
    table.load(0, now);
    benchmark::DoNotOptimize(table.upcoming_count(now));
  }
}

// The processor time the children waited for so far, in seconds.
double children_cpu() {
  rusage r{};
  getrusage(RUSAGE_CHILDREN, &r);
  return static_cast<double>(r.ru_utime.tv_sec + r.ru_stime.tv_sec) +
         static_cast<double>(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// Each run of `argv` timed by the processor time of the process.
void child_runs(benchmark::State& state, const std::vector<std::string>& argv) {
  for (auto _ : state) {
    const double before = children_cpu();
    const auto result = testing_support::run_process(argv);
    state.SetIterationTime(children_cpu() - before);
    if (result.exit_code != 0) state.SkipWithError((argv[0] + " failed: " + result.err).c_str());
    benchmark::DoNotOptimize(result.out.size());
  }
}

void BM_CtlContactsList(benchmark::State& state) {
  StoreData::get().ensure(pim::kFolderContacts, state.range(0));
  child_runs(state, {testing_support::bin_path("lumivale-ctl"), "--device", StoreData::get().root(),
                     "contacts", "list"});
}

// The reference: the database's shell printing the rows the list reads.
void BM_ShellQueryContacts(benchmark::State& state) {
  StoreData::get().ensure(pim::kFolderContacts, state.range(0));
  const std::string sql =
      "SELECT i.oid, p.id, CASE WHEN (p.id & 65535) = 100 THEN NULL ELSE p.value END FROM items i "
      "LEFT JOIN props p ON p.oid = i.oid WHERE i.folder = " +
      std::to_string(pim::kFolderContacts) + " ORDER BY i.oid, p.id;";
  child_runs(state, {"/usr/bin/sqlite3", "-readonly", StoreData::get().file(), sql});
}

#define PIM_SIZES Arg(10)->Arg(1000)->Arg(10000)->Repetitions(3)->ReportAggregatesOnly(true)
BENCHMARK(BM_PlainQueryContacts)->PIM_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LauncherReadsContacts)->PIM_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContactBookFill)->PIM_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainQueryAppointments)->PIM_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LauncherReadsAppointments)->PIM_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalendarTableLoad)->PIM_SIZES->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShellQueryContacts)->PIM_SIZES->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CtlContactsList)->PIM_SIZES->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  lv::bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  bool over = false;
  const std::pair<const char*, const char*> pairs[] = {
      {"BM_LauncherReadsContacts", "BM_PlainQueryContacts"},
      {"BM_LauncherReadsAppointments", "BM_PlainQueryAppointments"}};
  for (const auto& [ours, reference] : pairs) {
    for (const char* size : {"10", "1000", "10000"}) {
      const double a = reporter.medians_by_args[std::string(ours) + "/" + size];
      const double b = reporter.medians_by_args[std::string(reference) + "/" + size];
      if (a <= 0 || b <= 0) continue;
      const bool counts = std::string(size) != "10";
      std::printf("%-30s %6s items / plain query: %5.2f (%.3f ms / %.3f ms)%s\n", ours, size, a / b, a, b,
                  counts && a / b > 1.5 ? "  above 1.5" : "");
      over = over || (counts && a / b > 1.5);
    }
  }
  for (const char* size : {"10", "1000", "10000"}) {
    const double a = reporter.medians_by_args[std::string("BM_CtlContactsList/") + size];
    const double b = reporter.medians_by_args[std::string("BM_ShellQueryContacts/") + size];
    if (a <= 0 || b <= 0) continue;
    const bool counts = std::string(size) == "10000";
    std::printf("%-30s %6s items / database shell: %5.2f (%.3f ms / %.3f ms)%s\n",
                "lumivale-ctl contacts list", size, a / b, a, b, counts && a / b > 1.5 ? "  above 1.5" : "");
    over = over || (counts && a / b > 1.5);
  }
  return over ? 1 : 0;
}
