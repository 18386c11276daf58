// The contacts and calendar store: typed properties with not-found marks,
// streams, batches, and the change notices posted to subscribed windows.
#include "platform/pim/pim_store.h"

#include <gtest/gtest.h>

#include <span>

#include "platform/pim/pim_transfer.h"
#include "platform/window/window.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using namespace platform::pim;

class PimStore : public testing_support::DeviceTest {
 protected:
  void SetUp() override {
    store_ = Store::open(device_.device());
    ASSERT_TRUE(store_);
    // A new device holds the sample address book and calendar: start empty.
    for (uint32_t folder : {kFolderContacts, kFolderCalendar}) {
      const auto oids = store_->oids(folder);
      ASSERT_TRUE(oids);
      for (uint32_t oid : *oids) store_->remove(oid);
    }
  }
  std::unique_ptr<Store> store_;
};

// The values given to create come back from read converted to each property's type, and in the
// order of the ids asked, not the order they were written.
TEST_F(PimStore, TypedValuesAndNotFoundMarks) {
  // Two values are narrowed on the way in: all_day 7 reads back as 1, and interval 0x1'0000'0003
  // reads back as 3 because the bits above the low 32 are dropped.
  const auto oid =
      store_->create(kFolderCalendar, {PropValue::text_value(prop::subject, u"Dentist \u00e9"),
                                       PropValue::number_value(prop::start, 133'000'000'000'000'000ull),
                                       PropValue::number_value(prop::all_day, 7),
                                       PropValue::number_value(prop::interval, 0x1'0000'0003ull),
                                       PropValue::missing(prop::location)});
  ASSERT_TRUE(oid);
  // prop::oid is never written, yet asking for it returns the item's own oid as a number. location
  // was written as missing, so it comes back with a not-found mark at its place in the list.
  const uint32_t ids[] = {prop::oid,   prop::subject, prop::location,
                          prop::start, prop::all_day, prop::interval};
  const auto values = store_->read(*oid, ids);
  ASSERT_TRUE(values);
  const PropList expected = {PropValue::number_value(prop::oid, *oid),
                             PropValue::text_value(prop::subject, u"Dentist \u00e9"),
                             PropValue::missing(prop::location),
                             PropValue::number_value(prop::start, 133'000'000'000'000'000ull),
                             PropValue::number_value(prop::all_day, 1),    // booleans are 0 or 1
                             PropValue::number_value(prop::interval, 3)};  // u32 keeps 32 bits
  EXPECT_EQ(*values, expected);
  // An oid past any that were made names no item, so read and folder_of fail rather than give an
  // empty list.
  EXPECT_FALSE(store_->read(*oid + 1000, ids));
  EXPECT_EQ(store_->folder_of(*oid), kFolderCalendar);
  EXPECT_FALSE(store_->folder_of(*oid + 1000));

  // Writing missing() for subject clears it, while location, which was missing, now gets text.
  ASSERT_TRUE(
      store_->update(*oid, {PropValue::missing(prop::subject), PropValue::text_value(prop::location, u"X")}));
  const auto changed = store_->read(*oid, ids);
  // Indexes follow ids: [1] is subject and [2] is location.
  EXPECT_FALSE((*changed)[1].found);
  EXPECT_EQ((*changed)[2].text, u"X");
  // An update of an unknown oid fails even with nothing to write, so the item's existence is
  // checked before any property.
  EXPECT_FALSE(store_->update(*oid + 1000, {}));
}

// A calendar item is made between the two contacts, and the contacts folder still lists its own
// items in the order they were made.
TEST_F(PimStore, FoldersCountsAndIndexes) {
  const auto a = store_->create(kFolderContacts, {PropValue::text_value(prop::first_name, u"A")});
  const auto x = store_->create(kFolderCalendar, {});
  const auto b = store_->create(kFolderContacts, {PropValue::text_value(prop::first_name, u"B")});
  EXPECT_EQ(store_->count(kFolderContacts), 2u);
  EXPECT_EQ(store_->count(kFolderCalendar), 1u);
  EXPECT_EQ(store_->oids(kFolderContacts), (std::vector<uint32_t>{*a, *b}));
  // oid_at counts from 1. Position 0 and position count + 1 both fail.
  EXPECT_EQ(store_->oid_at(kFolderContacts, 1), *a);
  EXPECT_EQ(store_->oid_at(kFolderContacts, 2), *b);
  EXPECT_FALSE(store_->oid_at(kFolderContacts, 0));
  EXPECT_FALSE(store_->oid_at(kFolderContacts, 3));
  ASSERT_TRUE(store_->remove(*a));
  // A second remove of the same oid fails because the item is gone.
  EXPECT_FALSE(store_->remove(*a));
  // After a is removed, b moves up to position 1.
  EXPECT_EQ(store_->oid_at(kFolderContacts, 1), *b);
  // Oids are never given again.
  const auto c = store_->create(kFolderContacts, {});
  // c is greater than x, the last oid made in either folder, so a new oid follows every earlier
  // one across folders.
  EXPECT_GT(*c, *x);
}

// A new contact has no picture stream until write_stream makes one.
TEST_F(PimStore, PictureStreams) {
  const auto oid = store_->create(kFolderContacts, {});
  EXPECT_FALSE(store_->open_stream(*oid, prop::picture));
  const std::vector<uint8_t> bytes = {0xFF, 0xD8, 0xFF, 0, 1, 2};
  ASSERT_TRUE(store_->write_stream(*oid, prop::picture, bytes));
  auto stream = store_->open_stream(*oid, prop::picture);
  ASSERT_TRUE(stream);
  EXPECT_EQ(stream->size(), 6u);
  uint8_t buffer[4];
  // read returns how many bytes it copied and keeps its position: 4 of the 6 bytes, then the last
  // 2, then 0 at the end.
  EXPECT_EQ(stream->read(buffer, 4), 4u);
  EXPECT_EQ(stream->read(buffer, 4), 2u);
  EXPECT_EQ(stream->read(buffer, 4), 0u);
  // Streams are not properties: reading all leaves them out.
  EXPECT_TRUE(store_->read_all(*oid)->empty());
  // Writing an empty stream removes it, so open_stream fails afterwards.
  ASSERT_TRUE(store_->write_stream(*oid, prop::picture, {}));
  EXPECT_FALSE(store_->open_stream(*oid, prop::picture));
  EXPECT_FALSE(store_->write_stream(*oid, prop::first_name, bytes));  // not a stream id
}

// The folder's one query gives each item exactly what reading it alone
// gives: items without properties, streams named but not read, other
// folders left out, item order kept.
TEST_F(PimStore, AFolderReadAtOnceMatchesItemByItem) {
  // a is created with two texts and later gets an e-mail address, so the folder read has to see
  // that later update.
  const auto a = store_->create(kFolderContacts, {PropValue::text_value(prop::first_name, u"Ann"),
                                                  PropValue::text_value(prop::company, u"Acme \u00e9")});
  const auto bare = store_->create(kFolderContacts, {});
  store_->create(kFolderCalendar, {PropValue::text_value(prop::subject, u"Elsewhere")});
  const auto pictured = store_->create(kFolderContacts, {PropValue::text_value(prop::last_name, u"Zed")});
  ASSERT_TRUE(a && bare && pictured);
  // The 100000-byte picture lets the test show that the folder read names the stream without
  // reading its bytes.
  ASSERT_TRUE(store_->write_stream(*pictured, prop::picture, std::vector<uint8_t>(100'000, 0xAB)));
  store_->update(*a, {PropValue::text_value(prop::email1, u"ann@example.com")});

  const auto items = store_->read_folder(kFolderContacts);
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 3u);
  const uint32_t expected_oids[] = {*a, *bare, *pictured};
  for (size_t i = 0; i < items->size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ((*items)[i].oid, expected_oids[i]);
    // Each item's properties must equal read_all of the same oid, which also covers the empty list
    // of the bare item.
    EXPECT_EQ((*items)[i].props, *store_->read_all(expected_oids[i]));
  }
  EXPECT_TRUE((*items)[1].props.empty());
  EXPECT_TRUE((*items)[0].streams.empty());
  // streams lists stream ids only, so just the pictured item has an entry.
  EXPECT_EQ((*items)[2].streams, std::vector<uint32_t>{prop::picture});

  // These ids are not in the order they were created, and some items lack some of them. Each
  // picked item must match read with the same ids, order and not-found marks included.
  const uint32_t ids[] = {prop::oid, prop::last_name, prop::first_name, prop::email1};
  const auto picked = store_->read_folder(kFolderContacts, ids);
  ASSERT_TRUE(picked);
  ASSERT_EQ(picked->size(), 3u);
  for (size_t i = 0; i < picked->size(); ++i) EXPECT_EQ((*picked)[i], *store_->read(expected_oids[i], ids));
  // Only what is asked is read; a stream asked for by a folder read is not
  // read, as read leaves it; the oid alone still names every item.
  const uint32_t stream_and_company[] = {prop::picture, prop::company};
  const uint32_t oid_only[] = {prop::oid};
  // Two lists are tried: a stream id with company, then the oid alone. Each item must match read
  // with the same ids.
  for (const std::span<const uint32_t> asked :
       {std::span<const uint32_t>(stream_and_company), std::span<const uint32_t>(oid_only)}) {
    const auto few = store_->read_folder(kFolderContacts, asked);
    ASSERT_TRUE(few);
    ASSERT_EQ(few->size(), 3u);
    for (size_t i = 0; i < few->size(); ++i)
      EXPECT_EQ((*few)[i], *store_->read(expected_oids[i], asked)) << i;
  }
  // A folder that holds nothing, here 42, gives an empty list, not a failure.
  EXPECT_TRUE(store_->read_folder(42)->empty());
}

// A second store opened on the same device sees only what a batch has committed.
TEST_F(PimStore, ABatchIsSeenWholeOrNotAtAll) {
  auto other = Store::open(device_.device());
  ASSERT_TRUE(store_->begin_batch());
  // A batch cannot be begun while another is open on the same store.
  EXPECT_FALSE(store_->begin_batch());
  const auto a = store_->create(kFolderContacts, {});
  ASSERT_TRUE(a);
  EXPECT_EQ(other->count(kFolderContacts), 0u);  // not yet visible elsewhere
  // Rollback drops the item created in the batch, so even this store counts zero again.
  store_->rollback_batch();
  EXPECT_EQ(store_->count(kFolderContacts), 0u);
  ASSERT_TRUE(store_->begin_batch());
  store_->create(kFolderContacts, {});
  store_->create(kFolderContacts, {});
  ASSERT_TRUE(store_->commit_batch());
  // Both creates of the committed batch become visible to the other store together.
  EXPECT_EQ(other->count(kFolderContacts), 2u);
}

// import_vcards writes the cards it keeps into the store and reports the skipped ones. The report
// stays ok when cards are skipped.
TEST_F(PimStore, AnImportLeavesBlankCardsOutAndSaysSo) {
  const auto report = import_vcards(*store_,
                                    "BEGIN:VCARD\r\nVERSION:3.0\r\nEND:VCARD\r\n"
                                    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Quill;Zoe\r\nEND:VCARD\r\n"
                                    "BEGIN:VCARD\r\nTITLE:Nobody\r\nEND:VCARD\r\n");
  ASSERT_TRUE(report.ok) << report.error;
  EXPECT_EQ(report.added.size(), 1u);
  EXPECT_EQ(store_->count(kFolderContacts), 1u);
  ASSERT_EQ(report.problems.size(), 2u);
  EXPECT_EQ(report.problems[0].line, 1);
  EXPECT_EQ(report.problems[1].line, 8);
  // A card with only TITLE is skipped, just like one with nothing at all.
  EXPECT_EQ(report.problems[1].text, "a vCard without a name, company, number or address, skipped");
}

TEST_F(PimStore, DamagedStoreFileIsRefused) {
  const auto file = testing_support::make_temp_dir("pim") / "pim.db";
  {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    std::fputs("this is not a database, just some text that is long enough to look like a header", f);
    std::fclose(f);
  }
  // A file that is not a database makes open_file fail.
  EXPECT_FALSE(Store::open_file(file));
  // The temporary directory is removed along with the file.
  std::filesystem::remove_all(file.parent_path());
}

// Notices in this process are "local".
struct Received {
  uint32_t message;
  WParam wparam;
  LParam lparam;
};
// The window procedure is a lambda without captures, so it records into this file-scope list,
// which each SetUp clears.
std::vector<Received> received;

// Registers a window class whose procedure records messages and makes one window from it. Notices
// arrive only when pump dispatches them, so every test pumps before it checks received.
class PimNotices : public PimStore {
 protected:
  void SetUp() override {
    PimStore::SetUp();
    received.clear();
    register_class({u"PimNoticeWindow", [](WindowHandle w, uint32_t m, WParam wp, LParam lp) -> LResult {
                      // Only messages from 0x8100 to 0x8107 are recorded. Every message still goes
                      // on to default handling.
                      if (m >= 0x8100 && m <= 0x8107) received.push_back({m, wp, lp});
                      return default_window_proc(w, m, wp, lp);
                    }});
    CreateParams p;
    p.class_name = u"PimNoticeWindow";
    window_ = create_window(p);
    ASSERT_NE(window_, 0u);
  }
  void TearDown() override {
    // The window is destroyed only if it still exists. The queue is then pumped so that messages
    // still waiting are handled before the class is unregistered.
    if (is_window(window_)) destroy_window(window_);
    pump();
    unregister_class(u"PimNoticeWindow");
  }
  // Dispatches waiting messages until peek_message finds no more.
  void pump() {
    Message m;
    while (peek_message(m)) dispatch_message(m);
  }
  WindowHandle window_ = 0;
};

// Three changes to one contact give three notices in order. Each carries the oid in wparam and the
// folder in lparam. The calendar create gives none.
TEST_F(PimNotices, LocalChangesOfTheSubscribedFolder) {
  ASSERT_TRUE(store_->subscribe(window_, kFolderContacts, kNotifyLocal | kNotifyRemote));
  const auto a = store_->create(kFolderContacts, {});
  store_->create(kFolderCalendar, {});  // another folder: no notice
  store_->update(*a, {PropValue::text_value(prop::first_name, u"A")});
  store_->remove(*a);
  pump();
  ASSERT_EQ(received.size(), 3u);
  EXPECT_EQ(received[0].message, notice::created_local);
  EXPECT_EQ(received[1].message, notice::changed_local);
  EXPECT_EQ(received[2].message, notice::deleted_local);
  for (const auto& r : received) {
    EXPECT_EQ(r.wparam, *a);
    EXPECT_EQ(r.lparam, kFolderContacts);
  }
}

// A later subscribe for the same window and folder sets the kinds again, and 0 ends the notices.
TEST_F(PimNotices, OnlyTheAskedKindsAndOnlyAfterCommit) {
  ASSERT_TRUE(store_->subscribe(window_, kFolderContacts, kNotifyRemote));
  store_->create(kFolderContacts, {});
  pump();
  EXPECT_TRUE(received.empty());  // local changes were not asked for

  ASSERT_TRUE(store_->subscribe(window_, kFolderContacts, kNotifyLocal));
  ASSERT_TRUE(store_->begin_batch());
  store_->create(kFolderContacts, {});
  store_->create(kFolderContacts, {});
  // Notices for changes inside an open batch are held back, so nothing is received while it is
  // open.
  pump();
  EXPECT_TRUE(received.empty());
  store_->rollback_batch();
  pump();
  EXPECT_TRUE(received.empty());  // a rolled back batch tells nothing

  ASSERT_TRUE(store_->begin_batch());
  store_->create(kFolderContacts, {});
  store_->create(kFolderContacts, {});
  ASSERT_TRUE(store_->commit_batch());
  pump();
  // The committed batch of two creates gives one notice for each.
  EXPECT_EQ(received.size(), 2u);

  received.clear();
  ASSERT_TRUE(store_->subscribe(window_, kFolderContacts, 0));
  store_->create(kFolderContacts, {});
  pump();
  EXPECT_TRUE(received.empty());
}

// A subscriber that was destroyed is passed over: both creates still reach window_, and only
// window_ can record them.
TEST_F(PimNotices, AGoneWindowDoesNotStopTheOthers) {
  ASSERT_TRUE(store_->subscribe(window_, kFolderCalendar, kNotifyLocal));
  CreateParams p;
  p.class_name = u"PimNoticeWindow";
  const WindowHandle gone = create_window(p);
  ASSERT_TRUE(store_->subscribe(gone, kFolderCalendar, kNotifyLocal));
  destroy_window(gone);
  store_->create(kFolderCalendar, {});
  store_->create(kFolderCalendar, {});
  pump();
  EXPECT_EQ(received.size(), 2u);
}

}  // namespace
