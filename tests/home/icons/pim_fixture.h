// The calendar and contact icons over the phone's contacts and calendar
// store: an emptied store the test fills, a bundled skin in English, a clock
// the test sets, and the launcher document with its contacts and calendar
// made over what the test put in.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/registry.h"
#include "device/calendar.h"
#include "device/contacts.h"
#include "gfx/pixel.h"
#include "gfx/render_surface.h"
#include "home/icons/icon_clock.h"
#include "home/icons/icon_factory.h"
#include "home/icons/pim_icons.h"
#include "home/pim_parts.h"
#include "platform/pim/pim_store.h"
#include "platform/png.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "tests/base/test_log_reader.h"
#include "tests/home/icons/icon_fixture.h"
#include "ui/kinds.h"
#include "ui/text_element.h"

namespace testing_support {

namespace pim = platform::pim;
using lv::DocumentEvent;
using lv::PageIcon;

inline constexpr uint64_t kMinute = lv::DateTime::kUnitsPerMinute;
inline constexpr uint64_t kHour = 60 * kMinute;
inline constexpr uint64_t kDay = 24 * kHour;

inline lv::DateTime g_now;
inline lv::DateTime fake_now() {
  return g_now;
}
inline lv::DateTime at(int year, int month, int day, int hour, int minute) {
  return *lv::DateTime::from_parts({year, month, day, hour, minute, 0});
}

// A picture whose red channel is the column and blue channel the row.
inline std::vector<uint8_t> gradient_png(int width, int height) {
  std::vector<uint16_t> pixels(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      pixels[static_cast<size_t>(y) * width + x] =
          lv::rgb565(static_cast<uint8_t>(x * 4), 128, static_cast<uint8_t>(y * 4));
  const auto dir = testing_support::make_temp_dir("photo");
  const auto file = dir / "p.png";
  EXPECT_TRUE(platform::write_png_rgb565(file, pixels.data(), width, height, static_cast<size_t>(width) * 2));
  std::ifstream in(file, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove_all(dir);
  return bytes;
}

// An empty store (the device image's samples removed), a bundled skin in
// English, a clock the test sets, and a document made by start() over what
// the test put into the store.
class PimIconTest : public testing_support::SkinTest {
 protected:
  PimIconTest() {
    g_now = at(2009, 6, 15, 12, 0);  // a Monday
    lv::set_icon_clock(fake_now);
  }
  ~PimIconTest() override {
    if (document_) document_->remove_listener(&events_);
    icons_.clear();
    document_.reset();
    lv::set_icon_clock(nullptr);
  }
  void SetUp() override {
    SkinTest::SetUp();
    ASSERT_TRUE(load_bundled_skin(skin_name(), scale_shift()));
    ASSERT_TRUE(properties_.language().load(lv::expand_path(u"%app_path%/english.lng")));
    ASSERT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1));
    store_ = pim::Store::open(device_.device());
    ASSERT_NE(store_, nullptr);
    for (uint32_t folder : {pim::kFolderContacts, pim::kFolderCalendar})
      for (uint32_t oid : store_->oids(folder).value_or(std::vector<uint32_t>{})) store_->remove(oid);
  }

  // The bundled skin and density the icons are built in.
  virtual std::string skin_name() const { return "default"; }
  virtual int scale_shift() const { return 0; }

  void start() {
    document_ = std::make_unique<lv::Document>(std::make_unique<lv::PimDocumentParts>(0));
    document_->add_listener(&events_);
  }
  // What the main window hands on from the store.
  void notice(uint32_t message, uint32_t oid, uint32_t folder) {
    document_->parts().on_window_message(message, oid, static_cast<int64_t>(folder));
  }
  void tick() {
    DocumentEvent event;
    event.set(DocumentEvent::tick);
    document_->broadcast(event);
  }

  uint32_t add_contact(const std::u16string& first, const std::u16string& last,
                       const std::u16string& company = u"") {
    pim::PropList props;
    if (!first.empty()) props.push_back(pim::PropValue::text_value(pim::prop::first_name, first));
    if (!last.empty()) props.push_back(pim::PropValue::text_value(pim::prop::last_name, last));
    if (!company.empty()) props.push_back(pim::PropValue::text_value(pim::prop::company, company));
    if (props.empty()) props.push_back(pim::PropValue::text_value(pim::prop::mobile_tel, u"+44 20 1234"));
    const auto oid = store_->create(pim::kFolderContacts, props);
    EXPECT_TRUE(oid.has_value());
    return oid.value_or(0);
  }
  uint32_t add_appointment(const std::u16string& subject, uint64_t start, uint64_t end) {
    const auto oid =
        store_->create(pim::kFolderCalendar, {pim::PropValue::text_value(pim::prop::subject, subject),
                                              pim::PropValue::number_value(pim::prop::start, start),
                                              pim::PropValue::number_value(pim::prop::end, end)});
    EXPECT_TRUE(oid.has_value());
    return oid.value_or(0);
  }

  PageIcon& make(std::u16string_view type, const lv::ItemRecord& item) {
    icons_.push_back(lv::create_icon(type, properties_, item));
    EXPECT_NE(icons_.back(), nullptr);
    return *icons_.back();
  }
  PageIcon& calendar() { return make(u"calendar", lv::sample_item(u"calendar")); }
  // A contact icon as the pages file makes it: the identifier only.
  PageIcon& contact(uint32_t oid) {
    lv::ItemRecord item = lv::item_of_kind(u"contact");
    item.contact = static_cast<int32_t>(oid);
    return make(u"contact", item);
  }
  static void paint(PageIcon& icon) {
    lv::layout_root(icon, 60, 72);
    lv::RenderSurface screen(lv::Size{60, 72});
    lv::draw_element(icon, screen, {0, 0});
  }
  static void tap(PageIcon& icon) { icon.on_click(icon.button(), {}); }
  static bool shown(PageIcon& icon, std::u16string_view id) {
    return icon.button().require_child(id).visible();
  }
  static std::u16string text(PageIcon& icon, std::u16string_view id) {
    return dynamic_cast<lv::TextElement&>(icon.button().require_child(id)).text();
  }
  // Which of the three pictures shows.
  static std::string face(PageIcon& icon) {
    std::string out;
    for (std::u16string_view id : {u"image", u"unknown", u"bad_image"})
      if (shown(icon, id)) out += (out.empty() ? "" : "+") + platform::to_utf8(std::u16string(id));
    return out;
  }
  static lv::PictureRef face_picture(PageIcon& icon) {
    return dynamic_cast<lv::ImageElement&>(icon.button().require_child(u"unknown")).picture().picture;
  }
  std::optional<platform::ShellStart> last_start() {
    const auto all = device_.device().shell().starts();
    if (all.empty()) return std::nullopt;
    return all.back();
  }
  std::string log() { return testing_support::log_text(device_.host(u"\\Temp\\Lumivale.exe.txt")); }

  testing_support::HomeKinds home_kinds_;
  std::unique_ptr<pim::Store> store_;
  std::unique_ptr<lv::Document> document_;
  testing_support::EventLog events_;
  std::vector<std::unique_ptr<PageIcon>> icons_;
};

}  // namespace testing_support
