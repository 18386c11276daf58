// Settings libraries that live in the test process: each fake ".cpl" is a
// table of applets answered by a plain function, as the device's libraries
// answer "CPlApplet". The loader counts loads and each library counts its
// initialisations.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "home/applet_loader.h"
#include "home/icons/icon_list.h"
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
  int inits = 0;  // CPL_INIT calls seen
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

class FakeAppletLibrary final : public lv::AppletLibrary {
 public:
  FakeAppletLibrary(FakeLibrary& library, int slot) : library_(library), slot_(slot) {}
  platform::CplAppletProc entry() const override { return library_.has_entry ? fake_entry(slot_) : nullptr; }

 private:
  FakeLibrary& library_;
  int slot_;
};

class FakeAppletLoader final : public lv::AppletLoader {
 public:
  std::unique_ptr<lv::AppletLibrary> load(std::u16string_view path) override {
    std::u16string name(path.substr(path.find_last_of(u"\\/") + 1));
    name = platform::to_lower(name);
    auto it = fake_libraries().find(name);
    if (it == fake_libraries().end()) return nullptr;
    ++it->second.loads_seen;
    if (!it->second.loads) return nullptr;
    auto& slots = fake_slots();
    int slot = 0;
    while (slot < 16 && slots[static_cast<size_t>(slot)] && slots[static_cast<size_t>(slot)] != &it->second)
      ++slot;
    if (slot == 16) return nullptr;
    slots[static_cast<size_t>(slot)] = &it->second;
    return std::make_unique<FakeAppletLibrary>(it->second, slot);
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
