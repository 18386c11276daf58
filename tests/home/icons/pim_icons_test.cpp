// The calendar and contact icons over the phone's store: the calendar icon
// shows the day and counts the coming appointments on each tick, a tap opens
// the calendar screen or the calendar program; a contact icon makes its
// framed photo and name when painted, again after the contact changed, and
// shows the bad picture once the contact is gone. The store's notices are
// handed to the document as the main window would hand them.
#include "home/icons/pim_icons.h"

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
#include "home/pim_parts.h"
#include "platform/pim/pim_store.h"
#include "platform/png.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "tests/base/test_log_reader.h"
#include "tests/home/icons/icon_fixture.h"
#include "ui/kinds.h"
#include "ui/text_element.h"

namespace {

namespace pim = platform::pim;
using lv::DocumentEvent;
using lv::PageIcon;

constexpr uint64_t kMinute = lv::DateTime::kUnitsPerMinute;
constexpr uint64_t kHour = 60 * kMinute;
constexpr uint64_t kDay = 24 * kHour;

lv::DateTime g_now;
lv::DateTime fake_now() {
  return g_now;
}
lv::DateTime at(int year, int month, int day, int hour, int minute) {
  return *lv::DateTime::from_parts({year, month, day, hour, minute, 0});
}

// A picture whose red channel is the column and blue channel the row.
std::vector<uint8_t> gradient_png(int width, int height) {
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

// An empty store (the device image's samples removed), the default skin in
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
    ASSERT_TRUE(load_bundled_skin());
    ASSERT_TRUE(properties_.language().load(lv::expand_path(u"%app_path%/english.lng")));
    ASSERT_TRUE(lv::reg_write_dword(lv::kFrameKey, u"Log", 1));
    store_ = pim::Store::open(device_.device());
    ASSERT_NE(store_, nullptr);
    for (uint32_t folder : {pim::kFolderContacts, pim::kFolderCalendar})
      for (uint32_t oid : store_->oids(folder).value_or(std::vector<uint32_t>{})) store_->remove(oid);
  }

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

// ---- the calendar -------------------------------------------------------------

TEST_F(PimIconTest, CalendarShowsTheWeekdayAndDayAndFollowsTheClock) {
  start();
  PageIcon& icon = calendar();
  EXPECT_EQ(icon.label().text(), u"Calendar");  // the shortcut's name
  EXPECT_EQ(text(icon, u"dayofweek"), properties_.text(u"DAY_OF_WEEK_0"));
  EXPECT_EQ(text(icon, u"day"), u"15");
  g_now = at(2009, 6, 21, 8, 0);  // a Sunday
  tick();
  EXPECT_EQ(text(icon, u"dayofweek"), properties_.text(u"DAY_OF_WEEK_6"));
  EXPECT_EQ(text(icon, u"day"), u"21");
  g_now = at(2010, 1, 1, 0, 0);  // a Friday
  tick();
  EXPECT_EQ(text(icon, u"dayofweek"), properties_.text(u"DAY_OF_WEEK_4"));
  EXPECT_EQ(text(icon, u"day"), u"1");
}

TEST_F(PimIconTest, CalendarCountsComingAppointmentsAndFollowsTheNotices) {
  const uint64_t now = g_now.units();
  add_appointment(u"ended a minute ago", now - 2 * kHour, now - kMinute);
  add_appointment(u"started an hour ago", now - kHour, now + kHour);
  const uint32_t later = add_appointment(u"three days ahead", now + 3 * kDay, now + 3 * kDay + kHour);
  start();
  PageIcon& icon = calendar();
  EXPECT_TRUE(icon.indicator().visible());
  EXPECT_EQ(icon.indicator_text().text(), u"1");

  // Another process adds one for tomorrow and moves the far one to the day
  // after tomorrow; the icon shows both on the next tick, not before.
  const uint32_t tomorrow = add_appointment(u"tomorrow", now + kDay, now + kDay + kHour);
  ASSERT_TRUE(store_->update(later, {pim::PropValue::number_value(pim::prop::start, now + 2 * kDay),
                                     pim::PropValue::number_value(pim::prop::end, now + 2 * kDay + kHour)}));
  notice(pim::notice::created_remote, tomorrow, pim::kFolderCalendar);
  notice(pim::notice::changed_remote, later, pim::kFolderCalendar);
  EXPECT_EQ(icon.indicator_text().text(), u"1");
  tick();
  EXPECT_EQ(icon.indicator_text().text(), u"3");

  // The one under way ends; the rest are deleted.
  g_now = lv::DateTime(now + kHour + kMinute);
  tick();
  EXPECT_EQ(icon.indicator_text().text(), u"2");
  for (uint32_t oid : {tomorrow, later}) {
    ASSERT_TRUE(store_->remove(oid));
    notice(pim::notice::deleted_remote, oid, pim::kFolderCalendar);
  }
  tick();
  EXPECT_FALSE(icon.indicator().visible());
}

TEST_F(PimIconTest, CalendarTapOpensTheScreenOnlyWhileAppointmentsAreComing) {
  g_now = at(2009, 3, 5, 9, 30);
  start();
  PageIcon& icon = calendar();
  icon.set_screen_origin({100, 200});
  tap(icon);
  const auto started = last_start();
  ASSERT_TRUE(started.has_value());
  EXPECT_TRUE(platform::iequals(started->file, u"\\Windows\\poutlook.exe"))
      << platform::to_utf8(started->file);
  EXPECT_EQ(started->parameters, u"calendar -va -d20090305");
  EXPECT_TRUE(events_.events.empty());

  // An appointment added since the last tick counts at once.
  const uint32_t oid = add_appointment(u"dentist", g_now.units() + kHour, g_now.units() + 2 * kHour);
  notice(pim::notice::created_local, oid, pim::kFolderCalendar);
  tap(icon);
  EXPECT_EQ(device_.device().shell().starts().size(), 1u);
  ASSERT_EQ(events_.events.size(), 1u);
  const DocumentEvent& event = events_.events[0];
  EXPECT_TRUE(event.has(DocumentEvent::open_calendar));
  for (int flag = 0; flag < DocumentEvent::kFlagCount; ++flag) {
    const auto f = static_cast<DocumentEvent::Flag>(flag);
    EXPECT_EQ(event.has(f), f == DocumentEvent::open_calendar) << flag;
  }
  EXPECT_EQ(event.x, 100 + icon.width() / 2);
  EXPECT_EQ(event.y, 200 + icon.height() / 2);
}

TEST_F(PimIconTest, CalendarWithoutADocumentTableCountsNothing) {
  lv::Document plain;
  auto icon = lv::create_icon(u"calendar", properties_, lv::sample_item(u"calendar"));
  EXPECT_FALSE(icon->indicator().visible());
  EXPECT_EQ(text(*icon, u"day"), u"15");
}

// ---- a contact ------------------------------------------------------------------

TEST_F(PimIconTest, FramedPhotoKeepsTheKeyLetsTheOpaquePartThroughAndKeepsTheEdges) {
  auto frame = lv::MemoryBitmap::create({4, 1});
  auto photo_bits = lv::MemoryBitmap::create({4, 1});
  ASSERT_TRUE(frame && photo_bits);
  struct Case {
    lv::Pixel frame, photo, want;
  };
  const Case cases[] = {
      {lv::kKeyColor, 0x1234, lv::kKeyColor},  // outside the frame: stays transparent
      {0xFFFF, 0x1204, 0x1224},                // inside: the photo, marked opaque
      {0x0020, 0xF81F, 0xF83F},                // a key-coloured photo pixel cannot turn transparent
      {0x4208, 0x1234, 0x4208},                // a translucent edge: the frame's own pixel
  };
  for (int x = 0; x < 4; ++x) {
    frame->set(x, 0, cases[x].frame);
    photo_bits->set(x, 0, cases[x].photo);
  }
  const lv::Picture photo(std::move(photo_bits), u"");
  const auto framed = lv::framed_photo(photo, *frame);
  ASSERT_NE(framed, nullptr);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(framed->bitmap()->at(x, 0), cases[x].want) << "pixel " << x;

  auto other = lv::MemoryBitmap::create({3, 1});
  EXPECT_EQ(lv::framed_photo(photo, *other), nullptr);
}

TEST_F(PimIconTest, ContactPaintMakesTheFramedPhotoAndTheName) {
  const uint32_t ann = add_contact(u"Ann", u"Lee");
  ASSERT_TRUE(store_->write_stream(ann, pim::prop::picture, gradient_png(200, 100)));
  start();
  PageIcon& icon = contact(ann);
  EXPECT_EQ(face(icon), "image");  // nothing is made before the first paint
  EXPECT_EQ(icon.label().text(), u"");
  paint(icon);
  EXPECT_EQ(face(icon), "unknown");
  EXPECT_EQ(icon.label().text(), u"Ann Lee");
  EXPECT_EQ(platform::to_utf8(icon.param()), std::to_string(ann));  // what the pages file keeps

  // The face is the photo where the skin's picture is opaque, the skin's
  // picture where it is transparent or an edge; it has the skin picture's size.
  const auto& frame_view = dynamic_cast<lv::ImageElement&>(icon.image()).picture();
  const auto& face_view = dynamic_cast<lv::ImageElement&>(icon.button().require_child(u"unknown")).picture();
  ASSERT_EQ(face_view.size(), frame_view.size());
  lv::RenderSurface frame(frame_view.size());
  frame_view.draw(frame, {0, 0}, frame_view.size(), lv::copy_op());
  const auto photo = document_->contact_book()->contact_photo(ann, frame_view.size().width,
                                                              frame_view.size().height, 255, 255, 255);
  ASSERT_NE(photo, nullptr);
  int through = 0, kept = 0;
  for (int y = 0; y < frame.size().height; ++y)
    for (int x = 0; x < frame.size().width; ++x) {
      const lv::Pixel f = frame.target()->at(x, y);
      const lv::Pixel got = face_view.picture->bitmap()->at(x, y);
      if (f != lv::kKeyColor && (f & lv::kOpaqueBit)) {
        ++through;
        ASSERT_EQ(got, photo->bitmap()->at(x, y) | lv::kOpaqueBit) << x << "," << y;
      } else {
        ++kept;
        ASSERT_EQ(got, f) << x << "," << y;
      }
    }
  EXPECT_GT(through, 0);  // the skin's picture has a window and a surround
  EXPECT_GT(kept, 0);
  EXPECT_NE(log().find("ContactIcon_paint " + std::to_string(ann) + "\n"), std::string::npos);
}

TEST_F(PimIconTest, ContactWithoutPhotoShowsTheUnknownFaceOrTheBadPicture) {
  struct Case {
    std::u16string first, last, company;
    bool sort_by_last;
    std::u16string label;
    std::string face;
  };
  const Case cases[] = {
      {u"Ann", u"Lee", u"", false, u"Ann Lee", "unknown"},
      {u"Ann", u"Lee", u"", true, u"Lee Ann", "unknown"},
      {u"", u"Lee", u"", false, u"Lee", "unknown"},
      {u"", u"", u"Northwind", false, u"Northwind", "unknown"},
      {u"", u"", u"", false, u"", "bad_image"},  // a number only: nothing to call it by
  };
  std::vector<uint32_t> oids;
  for (const Case& c : cases) oids.push_back(add_contact(c.first, c.last, c.company));
  start();
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    document_->set_sort_by_last_name(cases[i].sort_by_last);
    PageIcon& icon = contact(oids[i]);
    paint(icon);
    EXPECT_EQ(icon.label().text(), cases[i].label);
    EXPECT_EQ(face(icon), cases[i].face);
  }
  EXPECT_NE(log().find("Contacticon bad 2\nContacticon bad 2\n"), std::string::npos);  // the nameless one
}

TEST_F(PimIconTest, AChangedContactIsRemadeAtTheNextPaintAndADeletedOneShowsTheBadPicture) {
  const uint32_t ann = add_contact(u"Ann", u"Lee");
  const uint32_t bo = add_contact(u"Bo", u"Berg");
  start();
  PageIcon& icon = contact(ann);
  PageIcon& other = contact(bo);
  paint(icon);
  paint(other);

  // A photo and a new name arrive for Ann.
  ASSERT_TRUE(store_->update(ann, {pim::PropValue::text_value(pim::prop::first_name, u"Anna")}));
  ASSERT_TRUE(store_->write_stream(ann, pim::prop::picture, gradient_png(40, 30)));
  notice(pim::notice::changed_remote, ann, pim::kFolderContacts);
  ASSERT_EQ(events_.events.size(), 1u);
  EXPECT_TRUE(events_.events[0].has(DocumentEvent::contact_changed));
  EXPECT_EQ(events_.events[0].id, static_cast<int32_t>(ann));
  EXPECT_TRUE(shown(icon, u"image"));  // the paint remakes it
  EXPECT_EQ(icon.label().text(), u"Ann Lee");
  EXPECT_EQ(face(other), "unknown");
  paint(icon);
  EXPECT_EQ(icon.label().text(), u"Anna Lee");
  EXPECT_EQ(face(icon), "unknown");
  EXPECT_NE(face_picture(icon), face_picture(other));

  // The photo removed: the skin's face comes back in its place.
  ASSERT_TRUE(store_->write_stream(ann, pim::prop::picture, {}));
  notice(pim::notice::changed_remote, ann, pim::kFolderContacts);
  paint(icon);
  EXPECT_EQ(face(icon), "unknown");
  EXPECT_EQ(face_picture(icon), face_picture(other));

  // Deleted: the photo goes with it, the bad picture shows.
  ASSERT_TRUE(store_->remove(ann));
  notice(pim::notice::deleted_remote, ann, pim::kFolderContacts);
  paint(icon);
  EXPECT_EQ(face(icon), "unknown");  // no change reported for it: still as it was
  DocumentEvent changed;
  changed.set(DocumentEvent::contact_changed);
  changed.id = static_cast<int32_t>(ann);
  document_->broadcast(changed);
  paint(icon);
  EXPECT_EQ(face(icon), "bad_image");
  EXPECT_EQ(face(other), "unknown");
}

TEST_F(PimIconTest, ContactTapRaisesOpenContact) {
  const uint32_t ann = add_contact(u"Ann", u"Lee");
  start();
  PageIcon& icon = contact(ann);
  icon.set_screen_origin({10, 20});
  tap(icon);
  ASSERT_EQ(events_.events.size(), 1u);
  EXPECT_TRUE(events_.events[0].has(DocumentEvent::open_contact));
  EXPECT_EQ(events_.events[0].id, static_cast<int32_t>(ann));
  EXPECT_EQ(events_.events[0].x, 10 + icon.width() / 2);
}

// ---- the document's part --------------------------------------------------------

TEST_F(PimIconTest, TheDocumentAnswersContactItemsFromThePhone) {
  const uint32_t ann = add_contact(u"Ann", u"Lee");
  start();
  auto item = document_->parts().contact_item(*document_, static_cast<int32_t>(ann));
  ASSERT_TRUE(item.has_value());
  EXPECT_EQ(item->kind, u"contact");
  EXPECT_EQ(item->contact, static_cast<int32_t>(ann));
  EXPECT_EQ(item->contact_text, u"Ann Lee");
  document_->set_sort_by_last_name(true);
  EXPECT_EQ(document_->parts().contact_item(*document_, static_cast<int32_t>(ann))->contact_text, u"Lee Ann");
  EXPECT_FALSE(document_->parts().contact_item(*document_, 0).has_value());
  EXPECT_FALSE(document_->parts().contact_item(*document_, static_cast<int32_t>(ann + 1000)).has_value());

  // Added after the start: found through the notice, and loaded on demand
  // when the notice has not come yet.
  const uint32_t bo = add_contact(u"Bo", u"Berg");
  EXPECT_EQ(document_->contact_book()->contacts().count(bo), 0u);
  EXPECT_EQ(document_->parts().contact_item(*document_, static_cast<int32_t>(bo))->contact_text, u"Berg Bo");
  const uint32_t cy = add_contact(u"Cy", u"Dahl");
  notice(pim::notice::created_remote, cy, pim::kFolderContacts);
  EXPECT_EQ(document_->contact_book()->contacts().count(cy), 1u);
  // A contact's notice is not the calendar's.
  EXPECT_TRUE(document_->calendar_table()->rows().empty());
  EXPECT_FALSE(document_->parts().on_window_message(0x0400, cy, pim::kFolderContacts));
}

}  // namespace
