// The calendar and contact icons over the phone's store: the calendar icon
// shows the day and counts the coming appointments on each tick, a tap opens
// the calendar screen or the calendar program; a contact icon makes its
// framed photo and name when painted, again after the contact changed, and
// shows the bad picture once the contact is gone. The store's notices are
// handed to the document as the main window would hand them.
#include "home/icons/pim_icons.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/home/icons/pim_fixture.h"

namespace {

namespace pim = platform::pim;
using lv::DocumentEvent;
using lv::PageIcon;
using testing_support::at;
using testing_support::g_now;
using testing_support::gradient_png;
using testing_support::kDay;
using testing_support::kHour;
using testing_support::kMinute;
using testing_support::PimIconTest;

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

  // Added after the first look at the contacts (which reads them all): found
  // through the notice, and loaded on demand when the notice has not come yet.
  EXPECT_EQ(document_->contact_book()->contacts().count(ann), 1u);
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
