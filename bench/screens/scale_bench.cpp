// The launcher at scale, in-process on a 240 x 320 screen with the default
// skin, each case at growing sizes beside a reference of the same size:
// - the Start menu at 100, 1,000 and 5,000 shortcuts (to 16 programs): a
//   fresh device's start up to the first home-screen frame (the default
//   pages ask for the applications catalogue) and Add -> Applications on a
//   later start (the catalogue built, the chooser opened and drawn), beside
//   walking the Start menu and reading every shortcut;
// - 10, 1,000 and 10,000 contacts and as many appointments: the start up to
//   the first home-screen frame, and Add -> Contacts (the list read, sorted,
//   opened and drawn), beside a plain query of the contacts' names.
// With the contacts, the heap the process holds once the home screen shows
// (what malloc has handed out and not got back, the database's caches
// included) against the same at 10, and the same with the contacts list open.
// - 8, 50 and 200 settings libraries: a later start, and Add -> Settings with
//   what each library offers learned before, against the same with 8.
// Prints the medians and exits with 1 when, at 5,000 shortcuts, the start
// costs more than 400 ms or the chooser more than 100 ms of processor time,
// when the contacts list at 10,000 costs more than 30 ms, the start with
// 10,000 contacts and appointments more than 30 ms over the start with 10,
// or holds more than 4 MB over it, or when the start with 200 settings
// libraries costs more than a tenth (and 1 ms) over the start with 8.
//
//   scale_bench [benchmark options]
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/datetime.h"
#include "base/folder_walker.h"
#include "base/frame_target.h"
#include "bench/median_reporter.h"
#include "bench/pim_items.h"
#include "device/shortcut.h"
#include "home/applet_asker.h"
#include "home/catalogue_parts.h"
#include "home/form_main.h"
#include "home/icons/home_kinds.h"
#include "home/icons/icon_list_file.h"
#include "home/page_grid_file.h"
#include "home/pages_file.h"
#include "platform/files.h"
#include "platform/pim/pim_store.h"
#include "screens/screen_set.h"
#include "skin/language.h"
#include "skin/properties.h"
#include "tests/testing/manual_scheduler.h"
#include "tests/testing/scratch_device.h"
#include "ui/element_form_stack.h"
#include "ui/kinds.h"

namespace {

using namespace lv;
namespace pim = platform::pim;

constexpr Size kScreen{240, 320};
constexpr const char* kPrograms[] = {"calc",      "camera",   "clock",    "notes",    "pword", "pxl",
                                     "ppt",       "pimg",     "tmail",    "iexplore", "voice", "blocks",
                                     "solitaire", "wmplayer", "fexplore", "shfind"};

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

// One device for the run; the Start menu's "Many" folder holds the count.
class Device {
 public:
  static Device& get() {
    static Device device;
    return device;
  }
  void ensure_shortcuts(int64_t count) {
    if (count == shortcuts_) return;
    shortcuts_ = count;
    const auto folder = device_.host(u"\\Windows\\Start Menu\\Programs\\Many");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    // Written an hour ago, as an installed Start menu was: the launcher reads
    // a shortcut written within the last seconds at every opening.
    const auto written = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
    for (int64_t i = 0; i < count; ++i) {
      const auto path = folder / ("Program " + std::to_string(i) + ".lnk");
      std::ofstream(path, std::ios::binary) << "20#\"\\Windows\\" << kPrograms[i % 16] << ".exe\"";
      std::filesystem::last_write_time(path, written);
    }
  }
  // As many contacts and appointments; none at 0.
  void ensure_pim(int64_t count) {
    if (count == pim_items_) return;
    pim_items_ = count;
    for (const uint32_t folder : {pim::kFolderContacts, pim::kFolderCalendar}) {
      auto store = pim::Store::open(device_.device());
      store->begin_batch();
      for (const uint32_t oid : store->oids(folder).value_or(std::vector<uint32_t>{})) store->remove(oid);
      // One an hour from now on: a few fall in the calendar icon's three days.
      for (int64_t i = 0; i < count; ++i)
        bench_support::add_sample_item(*store, folder, i, DateTime::now().units());
      store->commit_batch();
    }
  }
  // As many settings libraries in \Windows: the device's own and copies of
  // its one-applet backlight library. The first opening of the settings
  // catalogue learns them.
  void ensure_libraries(int64_t count) {
    if (count == libraries_) return;
    libraries_ = count;
    const auto windows = device_.device().fs_root() / "Windows";
    for (const auto& entry : std::filesystem::directory_iterator(windows))
      if (entry.path().filename().string().starts_with("extra")) std::filesystem::remove(entry.path());
    int64_t present = 0;
    for (const auto& entry : std::filesystem::directory_iterator(windows))
      present += entry.path().extension() == ".cpl";
    for (int64_t i = present; i < count; ++i)
      std::filesystem::copy_file(windows / "backlight.cpl", windows / ("extra" + std::to_string(i) + ".cpl"));
  }
  std::string pim_file() { return (device_.device().system_dir() / "pim.db").string(); }
  // What a first start finds: no pages, no icon list, nothing learned.
  static void forget_pages() {
    for (const std::u16string& path :
         {pages_file_path(), arranged_grid_path(), icon_list_file_path(), applet_cache_path()})
      platform::delete_file(path);
  }
  bool load(Properties& properties) {
    return load_user_language(properties.language(), u"Lumivale", 0x0409) &&
           properties.load_skin(u"%app_path%/skins/bin/default.skin", 0);
  }

 private:
  testing_support::TempDevice device_{"lumivale-scale-bench-"};
  int64_t shortcuts_ = -1, pim_items_ = -1, libraries_ = -1;
};

struct HomeScreen {
  testing_support::ManualScheduler scheduler;
  Properties& properties;
  Host host;
  ElementFormStack stack;
  std::unique_ptr<Document> document;
  std::unique_ptr<FormMain> form;
  std::vector<uint16_t> pixels = std::vector<uint16_t>(static_cast<size_t>(kScreen.width) * kScreen.height);
  FrameTarget target{pixels.data(), kScreen.width, kScreen.height, kScreen.width * sizeof(uint16_t)};

  explicit HomeScreen(Properties& p) : properties(p) {}
  ~HomeScreen() {
    form.reset();
    document.reset();
  }
  void start() {
    document = std::make_unique<Document>(
        std::make_unique<CatalogueParts>(0, device_applet_asker(), shell_icon_source(), shell_icon_source()));
    stack.set_screen_size(kScreen);
    form = std::make_unique<FormMain>(properties, stack, host, ScreenSet::factory());
    form->show(false, false);
    frame();
  }
  // An entry of the plus menu's "Add": "Applications", "Contacts".
  void add(std::u16string_view entry) {
    std::vector<MenuItemDesc> items;
    form->on_select(0, std::u16string(entry), u"", items);
    frame();
  }
  void frame() {
    stack.tick(0.01);
    stack.set_redraw();
    stack.render_frame(target);
    benchmark::DoNotOptimize(pixels[1000]);
  }
};

Properties& properties() {
  static Properties* loaded = [] {
    auto* p = new Properties;
    if (!Device::get().load(*p)) std::fprintf(stderr, "scale_bench: the skin or language did not load\n");
    return p;
  }();
  return *loaded;
}

// The heap in use, in MB: small blocks and large mapped ones.
double heap_in_use_mb() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// A first start to its first home-screen frame; the pages are made afresh.
void fresh_start(benchmark::State& state) {
  Properties& p = properties();
  double held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Device::forget_pages();
    auto home = std::make_unique<HomeScreen>(p);
    state.ResumeTiming();
    home->start();
    state.PauseTiming();
    held = std::max(held, heap_in_use_mb());
    home.reset();
    state.ResumeTiming();
  }
  state.counters["heap_MB"] = held;
}

void BM_FreshStartToHomeScreen(benchmark::State& state) {
  Device::get().ensure_pim(0);
  Device::get().ensure_shortcuts(state.range(0));
  fresh_start(state);
}

// Add -> Applications, or Add -> Contacts, on a start that is not the first.
void add_on_later_start(benchmark::State& state, std::u16string_view entry) {
  Properties& p = properties();
  {
    Device::forget_pages();
    HomeScreen first(p);
    first.start();  // writes the pages: the starts below are not the first
  }
  double held = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto home = std::make_unique<HomeScreen>(p);
    home->start();
    state.ResumeTiming();
    home->add(entry);
    state.PauseTiming();
    held = std::max(held, heap_in_use_mb());
    home.reset();
    state.ResumeTiming();
  }
  state.counters["heap_MB"] = held;
}

void BM_AddApplications(benchmark::State& state) {
  Device::get().ensure_pim(0);
  Device::get().ensure_shortcuts(state.range(0));
  add_on_later_start(state, u"Applications");
}

void BM_StartWithPimItems(benchmark::State& state) {
  Device::get().ensure_shortcuts(0);
  Device::get().ensure_pim(state.range(0));
  fresh_start(state);
}

void BM_AddContacts(benchmark::State& state) {
  Device::get().ensure_shortcuts(0);
  Device::get().ensure_pim(state.range(0));
  add_on_later_start(state, u"Contacts");
}

// A later start, and Add -> Settings on it, with as many settings libraries;
// what the libraries offer was learned by an earlier opening.
void BM_StartWithLibraries(benchmark::State& state) {
  Device::get().ensure_shortcuts(0);
  Device::get().ensure_pim(0);
  Device::get().ensure_libraries(state.range(0));
  Properties& p = properties();
  {
    Device::forget_pages();
    HomeScreen first(p);
    first.start();
    first.add(u"Settings");  // asks every library once, in helper processes
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto home = std::make_unique<HomeScreen>(p);
    state.ResumeTiming();
    home->start();
    state.PauseTiming();
    home.reset();
    state.ResumeTiming();
  }
}

void BM_AddSettings(benchmark::State& state) {
  Device::get().ensure_shortcuts(0);
  Device::get().ensure_pim(0);
  Device::get().ensure_libraries(state.range(0));
  add_on_later_start(state, u"Settings");
}

// The reference of the contacts: their names by a plain query, prepared
// once, as the database's own shell reads them.
void BM_PlainQueryContactNames(benchmark::State& state) {
  Device::get().ensure_shortcuts(0);
  Device::get().ensure_pim(state.range(0));
  sqlite3* db = nullptr;
  sqlite3_open_v2(Device::get().pim_file().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT i.oid, p.id, p.value FROM items i LEFT JOIN props p ON p.oid = i.oid "
                     "AND p.id IN (?2, ?3, ?4) WHERE i.folder = ?1 ORDER BY i.oid, p.id",
                     -1, &s, nullptr);
  sqlite3_bind_int64(s, 1, pim::kFolderContacts);
  sqlite3_bind_int64(s, 2, pim::prop::first_name);
  sqlite3_bind_int64(s, 3, pim::prop::last_name);
  sqlite3_bind_int64(s, 4, pim::prop::company);
  for (auto _ : state) {
    int64_t sum = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
      sum += sqlite3_column_int64(s, 0) + sqlite3_column_int64(s, 1);
      benchmark::DoNotOptimize(sqlite3_column_text(s, 2));
      sum += sqlite3_column_bytes(s, 2);
    }
    sqlite3_reset(s);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
}

// The reference: the Start menu walked and every shortcut's target read.
void BM_ReadShortcuts(benchmark::State& state) {
  Device::get().ensure_pim(0);
  Device::get().ensure_shortcuts(state.range(0));
  for (auto _ : state) {
    size_t total = 0;
    for (const std::u16string& path : list_files(u"%start_menu%", u"*.lnk", u"*", true))
      total += shortcut_target(path).size();
    benchmark::DoNotOptimize(total);
  }
}

#define SIZES \
  Arg(100)->Arg(1000)->Arg(5000)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_ReadShortcuts)->SIZES;
BENCHMARK(BM_FreshStartToHomeScreen)->SIZES->Iterations(3);
BENCHMARK(BM_AddApplications)->SIZES->Iterations(3);
#define PIM_SIZES \
  Arg(10)->Arg(1000)->Arg(10000)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_PlainQueryContactNames)->PIM_SIZES;
BENCHMARK(BM_StartWithPimItems)->PIM_SIZES->Iterations(3);
BENCHMARK(BM_AddContacts)->PIM_SIZES->Iterations(3);
#define LIBRARY_SIZES \
  Arg(8)->Arg(50)->Arg(200)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_StartWithLibraries)->LIBRARY_SIZES->Iterations(3);
BENCHMARK(BM_AddSettings)->LIBRARY_SIZES->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  register_toolkit_kinds();
  register_home_kinds();
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n");
  bool over = false;
  for (const char* size : {"100", "1000", "5000"}) {
    const double walk = reporter.medians_by_args[std::string("BM_ReadShortcuts/") + size];
    const double start = reporter.medians_by_args[std::string("BM_FreshStartToHomeScreen/") + size];
    const double add = reporter.medians_by_args[std::string("BM_AddApplications/") + size];
    const bool counts = std::string(size) == "5000";
    const bool start_over = counts && start > 400, add_over = counts && add > 100;
    std::printf(
        "%5s shortcuts: fresh start %.1f ms%s, Add -> Applications %.1f ms%s; reading them %.1f ms (%.1fx, "
        "%.1fx)\n",
        size, start, start_over ? " (above 400)" : "", add, add_over ? " (above 100)" : "", walk,
        walk > 0 ? start / walk : 0, walk > 0 ? add / walk : 0);
    over = over || start_over || add_over;
  }
  const auto median = [&](const char* name, const char* size) {
    return reporter.medians_by_args[std::string(name) + "/" + size];
  };
  const auto heap = [&](const char* name, const char* size) {
    return reporter.counters_by_args[std::string(name) + "/" + size]["heap_MB"];
  };
  const double start_10 = median("BM_StartWithPimItems", "10");
  const double start_heap_10 = heap("BM_StartWithPimItems", "10"), add_heap_10 = heap("BM_AddContacts", "10");
  for (const char* size : {"10", "1000", "10000"}) {
    const double start = median("BM_StartWithPimItems", size);
    const double add = median("BM_AddContacts", size);
    const double query = median("BM_PlainQueryContactNames", size);
    const double start_heap = heap("BM_StartWithPimItems", size), add_heap = heap("BM_AddContacts", size);
    const bool counts = std::string(size) == "10000";
    const bool start_over = counts && start - start_10 > 30, add_over = counts && add > 30;
    const bool memory_over = counts && start_heap - start_heap_10 > 4;
    std::printf(
        "%5s contacts and appointments: start %.1f ms (%+.1f ms over 10)%s, Add -> Contacts %.1f ms%s; "
        "their names by a plain query %.2f ms (%.1fx)\n",
        size, start, start - start_10, start_over ? " (above 30)" : "", add, add_over ? " (above 30)" : "",
        query, query > 0 ? add / query : 0);
    std::printf(
        "%5s contacts and appointments: heap held at home %.2f MB (%+.2f MB over 10)%s; with the "
        "contacts list open %.2f MB (%+.2f MB)\n",
        size, start_heap, start_heap - start_heap_10, memory_over ? " (above 4)" : "", add_heap,
        add_heap - add_heap_10);
    over = over || start_over || add_over || memory_over;
  }
  const double libraries_start_8 = median("BM_StartWithLibraries", "8");
  for (const char* size : {"8", "50", "200"}) {
    const double start = median("BM_StartWithLibraries", size);
    const double add = median("BM_AddSettings", size);
    // Flat: 200 libraries may cost the start no more than a tenth over 8.
    const bool start_over = std::string(size) == "200" && start > libraries_start_8 * 1.1 + 1;
    std::printf("%5s settings libraries: start %.1f ms (%.2fx the start with 8)%s, Add -> Settings %.1f ms\n",
                size, start, libraries_start_8 > 0 ? start / libraries_start_8 : 0,
                start_over ? " (not flat)" : "", add);
    over = over || start_over;
  }
  benchmark::Shutdown();
  unregister_home_kinds();
  unregister_toolkit_kinds();
  return over ? 1 : 0;
}
