// Settings libraries that live in the test process: each fake ".cpl" is a
// table of applets answered by a plain function, as the device's libraries
// answer "CPlApplet". The asker counts the libraries asked and each library
// counts its initialisations.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "home/applet_asker.h"
#include "home/icons/icon_list.h"
#include "platform/profile.h"
#include "platform/unicode.h"

namespace testing_support {

struct FakeApplet {
  std::u16string name;
  uint32_t icon = 1;  // 0: no icon
};

struct FakeLibrary {
  std::vector<FakeApplet> applets;
  bool init_ok = true;
  bool has_entry = true;
  bool loads = true;
  int delay_ms = 0;  // how long asking it takes
  int inits = 0;     // CPL_INIT calls seen
  int loads_seen = 0;
};

// The libraries by lower-case file name. One table per test process; the
// fixture clears it.
inline std::map<std::u16string, FakeLibrary>& fake_libraries() {
  static std::map<std::u16string, FakeLibrary> table;
  return table;
}

// CPlApplet cannot carry a pointer, so one function per slot reads its
// library from a slot table.
inline std::vector<FakeLibrary*>& fake_slots() {
  static std::vector<FakeLibrary*> slots(16, nullptr);
  return slots;
}

template <int Slot>
int32_t fake_cpl_applet(uintptr_t, uint32_t message, intptr_t param1, intptr_t param2) {
  FakeLibrary* library = fake_slots()[Slot];
  if (!library) return 0;
  switch (message) {
    case platform::kCplInit:
      ++library->inits;
      return library->init_ok ? 1 : 0;
    case platform::kCplGetCount:
      return static_cast<int32_t>(library->applets.size());
    case platform::kCplNewInquire: {
      auto* info = reinterpret_cast<platform::NewCplInfo*>(param2);
      if (param1 < 0 || static_cast<size_t>(param1) >= library->applets.size() ||
          info->size != platform::kNewCplInfoSize)
        return 1;
      const FakeApplet& applet = library->applets[static_cast<size_t>(param1)];
      info->icon = applet.icon;
      for (size_t i = 0; i < applet.name.size() && i < 31; ++i) info->name[i] = applet.name[i];
      const std::u16string about = u"About " + applet.name;
      for (size_t i = 0; i < about.size() && i < 63; ++i) info->info[i] = about[i];
      return 0;
    }
    default:
      return 0;
  }
}

inline platform::CplAppletProc fake_entry(int slot) {
  static const platform::CplAppletProc entries[] = {
      fake_cpl_applet<0>,  fake_cpl_applet<1>,  fake_cpl_applet<2>,  fake_cpl_applet<3>,
      fake_cpl_applet<4>,  fake_cpl_applet<5>,  fake_cpl_applet<6>,  fake_cpl_applet<7>,
      fake_cpl_applet<8>,  fake_cpl_applet<9>,  fake_cpl_applet<10>, fake_cpl_applet<11>,
      fake_cpl_applet<12>, fake_cpl_applet<13>, fake_cpl_applet<14>, fake_cpl_applet<15>};
  return entries[slot];
}

// Answers as the device's helper does, from the fake libraries, walking the
// protocol in the test process and passing the records through the same
// reader. Pictures are a plain square of the system icon size.
class FakeAppletAsker final : public lv::AppletAsker {
 public:
  platform::LibraryAnswer ask(std::u16string_view path, const platform::AppletQueryLimits& limits) override {
    std::u16string name(path.substr(path.find_last_of(u"\\/") + 1));
    name = platform::to_lower(name);
    platform::LibraryAnswer answer;
    auto it = fake_libraries().find(name);
    if (it != fake_libraries().end()) {
      ++it->second.loads_seen;
      std::this_thread::sleep_for(std::chrono::milliseconds(it->second.delay_ms));
    }
    if (it == fake_libraries().end() || !it->second.loads) {
      answer.status = platform::LibraryStatus::not_loadable;
      answer.reason = "not loadable: not a library";
      return answer;
    }
    if (!it->second.has_entry) {
      answer.status = platform::LibraryStatus::no_entry;
      answer.reason = "no CPlApplet";
      return answer;
    }
    auto& slots = fake_slots();
    int slot = 0;
    while (slot < 16 && slots[static_cast<size_t>(slot)] && slots[static_cast<size_t>(slot)] != &it->second)
      ++slot;
    if (slot == 16) {
      answer.status = platform::LibraryStatus::not_asked;
      answer.reason = "no slot";
      return answer;
    }
    slots[static_cast<size_t>(slot)] = &it->second;
    const int side = platform::system_metric(platform::Metric::icon_width);
    std::string records;
    platform::walk_applets(
        fake_entry(slot), limits.max_applets,
        [side](uint32_t) {
          return platform::IconPicture{side, side,
                                       std::vector<uint32_t>(static_cast<size_t>(side) * side, 0xFF996633)};
        },
        [&records](const std::string& line) { records += line + "\n"; });
    auto parsed = platform::parse_answer_records(records, limits.max_applets);
    if (!parsed) {
      answer.status = platform::LibraryStatus::bad_answer;
      answer.reason = "unreadable";
      return answer;
    }
    return *parsed;
  }
};

inline void clear_fake_libraries() {
  fake_libraries().clear();
  for (auto& slot : fake_slots()) slot = nullptr;
}

// Pictures for every file and module that exists in the answer; counts the
// questions by key.
class CountingIconSource final : public lv::IconSource {
 public:
  explicit CountingIconSource(std::map<std::u16string, int>* asks = nullptr) : asks_(asks) {}
  std::optional<platform::IconPicture> file_icon(std::u16string_view path) override {
    if (asks_) ++(*asks_)[std::u16string(path)];
    if (path.ends_with(u".noicon")) return std::nullopt;
    return platform::IconPicture{2, 2, std::vector<uint32_t>(4, 0xFF336699)};
  }
  std::optional<platform::IconPicture> module_icon(std::u16string_view, uint32_t id) override {
    if (id == 0) return std::nullopt;
    return platform::IconPicture{2, 2, std::vector<uint32_t>(4, 0xFF996633)};
  }

 private:
  std::map<std::u16string, int>* asks_;
};

}  // namespace testing_support
