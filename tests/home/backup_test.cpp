// The backup archive and the restore journal: a damaged archive is refused
// with its reason before anything is used, and a restore cut short is
// finished whole from its journal.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "base/registry.h"
#include "base/whole_file.h"
#include "home/backup_archive.h"
#include "home/page_grid_file.h"
#include "home/pages_file.h"
#include "home/user_backup.h"
#include "platform/files.h"
#include "platform/pim/pim_store.h"
#include "platform/pim/pim_transfer.h"
#include "platform/unicode.h"
#include "platform/zip.h"
#include "tests/testing/temp_device.h"

namespace lv {
namespace {

// Copies the characters byte for byte, both for fixed entry texts and for hand-made manifests.
std::vector<uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

// Two contact cards, only the first with a phone number. A restore hands them to the store in this
// order, as contact_names later shows.
constexpr std::string_view kCards =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann;;;\r\nFN:Ann Lee\r\nTEL;TYPE=CELL:+441234\r\nEND:VCARD\r\n"
    "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Roe;Bob;;;\r\nFN:Bob Roe\r\nEND:VCARD\r\n";
// One appointment whose UID is 1. After a restore its UID names the store's new identifier, so the
// comparisons drop UID lines.
constexpr std::string_view kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:1\r\n"
    "DTSTART:20261214T180000\r\nDTEND:20261214T190000\r\nSUMMARY:Yoga\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
// The first section deletes the settings key and the second writes it again, so restoring this
// text replaces the key whole.
constexpr std::string_view kSettings =
    "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\NELM\\Lumivale]\r\n\r\n"
    "[HKEY_CURRENT_USER\\Software\\NELM\\Lumivale]\r\n\"Skin\"=\"light\"\r\n\"Lock\"=dword:00000001\r\n";

// Fills every entry of every part, so each BackupPart is present. The grid is derived from the
// encoded pages with 12, the value load_arranged_grid returns after a restore. The second page
// names contact 7, and contacts.ids lists 7 and 9 for the two cards, which lets a restore move
// that icon to the store's new identifier. settings_cache.db is present but empty.
BackupContent sample() {
  const std::vector<PageRecord> pages = {{0, u"plus", u""}, {0, u"contact", u"7"}, {1, u"task", u""}};
  BackupContent content;
  content.entries["pages.db"] = encode_pages(pages);
  content.entries["pages_grid.db"] = encode_arranged_grid(12, content.entries["pages.db"]);
  content.entries["settings_cache.db"] = {};
  content.entries["settings.reg"] = bytes_of(kSettings);
  content.entries["contacts.vcf"] = bytes_of(kCards);
  content.entries["contacts.ids"] = bytes_of("7\n9\n");
  content.entries["calendar.ics"] = bytes_of(kCalendar);
  return content;
}

// The archive with a manifest written by hand, so entries and manifest can disagree.
std::vector<uint8_t> zip_of(const std::string& manifest,
                            const std::map<std::string, std::vector<uint8_t>, std::less<>>& entries) {
  // manifest.txt goes first, then the entries in map order.
  std::vector<platform::ZipEntry> zip = {{"manifest.txt", bytes_of(manifest)}};
  for (const auto& [name, bytes] : entries) zip.push_back({name, bytes});
  return *platform::write_zip_in_memory(zip);
}

std::string manifest_of(const BackupContent& content, int format = kBackupFormat) {
  // The first line names the format. Each entry then gets a line with its name, byte size and
  // CRC-32 as eight lower-case hex digits, so the character before each newline is the last digit
  // of that entry's CRC.
  std::string out = "lumivale-backup " + std::to_string(format) + "\n";
  char line[128];
  for (const auto& [name, bytes] : content.entries) {
    std::snprintf(line, sizeof line, "%s %zu %08x\n", name.c_str(), bytes.size(), platform::crc32_of(bytes));
    out += line;
  }
  return out;
}

TEST(BackupArchive, ReadsBackWhatItWrote) {
  const BackupContent content = sample();
  const auto archive = encode_backup(content);
  ASSERT_TRUE(archive);
  std::string error;
  // On refusal, decode_backup returns no content and puts the reason into error.
  const auto back = decode_backup(*archive, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->entries, content.entries);
  for (BackupPart part : kBackupParts) EXPECT_TRUE(back->has(part)) << backup_part_name(part);

  // Only some parts is an archive too.
  BackupContent contacts;
  // An archive holding only the contacts entries still decodes; has reports contacts present and
  // pages absent.
  contacts.entries["contacts.vcf"] = content.entries.at("contacts.vcf");
  contacts.entries["contacts.ids"] = content.entries.at("contacts.ids");
  const auto partial = decode_backup(*encode_backup(contacts), error);
  ASSERT_TRUE(partial) << error;
  EXPECT_TRUE(partial->has(BackupPart::contacts));
  EXPECT_FALSE(partial->has(BackupPart::pages));
}

TEST(BackupArchive, DamagedArchivesAreRefusedWithTheirReason) {
  const BackupContent good = sample();
  // Each case below builds bytes from this good archive or content and expects a refusal whose
  // message contains said.
  const auto archive = *encode_backup(good);
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
    const char* said;
  };
  // Half an archive loses the zip's closing records and empty input has none, so both fail before
  // any manifest is read.
  const Case cases[] = {
      {"truncated",
       [&] { return std::vector<uint8_t>(archive.begin(), archive.begin() + archive.size() / 2); },
       "not a zip archive"},
      {"empty", [] { return std::vector<uint8_t>(); }, "not a zip archive"},
      {"a bad checksum in the manifest",
       [&] {
         // The manifest matches the entries except for one changed digit in the calendar's
         // checksum, so only that entry is reported.
         std::string manifest = manifest_of(good);
         const size_t at = manifest.find("calendar.ics");
         manifest[manifest.find('\n', at) - 1] ^= 1;  // the last hex digit of its CRC
         return zip_of(manifest, good.entries);
       },
       "calendar.ics does not match its checksum"},
      {"an entry the manifest names is missing",
       [&] {
         // The manifest still lists settings.reg, but the zip no longer stores it.
         auto entries = good.entries;
         entries.erase("settings.reg");
         return zip_of(manifest_of(good), entries);
       },
       "settings.reg is missing"},
      {"an entry the manifest does not name",
       [&] {
         auto entries = good.entries;
         // A stored entry that the manifest does not list is refused as well.
         entries["pages.db.new"] = {1, 2, 3};
         return zip_of(manifest_of(good), entries);
       },
       "pages.db.new is not in manifest.txt"},
      {"a part without all its entries",
       [&] {
         // The manifest and the entries agree, yet the pages part lacks pages_grid.db: a part
         // needs all of its entries.
         BackupContent part = good;
         part.entries.erase("pages_grid.db");
         return zip_of(manifest_of(part), part.entries);
       },
       "pages part is incomplete"},
      {"a newer format", [&] { return zip_of(manifest_of(good, kBackupFormat + 1), good.entries); },
       "format 2 is not known"},
      {"no manifest",
       [&] {
         // A zip whose only entry is pages.db has no manifest.txt.
         return *platform::write_zip_in_memory(std::vector<platform::ZipEntry>{{"pages.db", {}}});
       },
       "no manifest.txt"},
  };
  // The reason must contain said, so the newer-format case, which writes kBackupFormat + 1, also
  // fixes kBackupFormat at 1.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(decode_backup(c.make(), error)) << c.what;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.what << ": " << error;
  }

  // An entry whose bytes changed inside the zip fails the zip's own CRC-32.
  std::vector<uint8_t> flipped = zip_of(manifest_of(good), good.entries);
  bool changed = false;
  // Starting halfway, each try flips one byte in a fresh copy until a decode fails. At least one
  // such byte must exist in the later half.
  for (size_t i = flipped.size() / 2; i < flipped.size() && !changed; ++i) {
    std::vector<uint8_t> copy = flipped;
    copy[i] ^= 0x20;
    std::string error;
    if (!decode_backup(copy, error)) changed = true;
  }
  EXPECT_TRUE(changed);
}

TEST(BackupArchive, APartThatDoesNotParseIsRefused) {
  struct Case {
    const char* entry;
    std::string bytes;
    const char* said;
  };
  // Each entry passes the zip and manifest checks, since encode_backup writes a matching manifest,
  // but its own reader rejects it. The cases are a settings text touching a key outside the
  // backup's key, one without the REGEDIT4 header, identifiers that are not numbers or are fewer
  // than the cards, and a calendar holding a contact card.
  const Case cases[] = {
      {"pages.db", std::string("\x05\x00\x00\x00\x00\x00\x00\x00\x04p", 10), "pages.db is damaged"},
      {"pages_grid.db", std::string(16, '\x01'), "pages_grid.db does not match"},
      {"settings_cache.db", std::string("\x09\x00\x00\x00", 4), "settings_cache.db is damaged"},
      {"settings.reg", "REGEDIT4\r\n[HKEY_LOCAL_MACHINE\\System\\State]\r\n\"Lock\"=dword:0\r\n", "outside"},
      {"settings.reg", "Lock=1\r\n", "does not start with REGEDIT4"},
      {"contacts.ids", "7\nseven\n", "contacts.ids"},
      {"contacts.ids", "7\n", "contacts.ids"},
      {"calendar.ics", "BEGIN:VCARD\r\nEND:VCARD\r\n", "calendar.ics"},
  };
  for (const Case& c : cases) {
    BackupContent content = sample();
    // Only this entry changes and the rest of the sample stays valid, so the refusal names that
    // entry.
    content.entries[c.entry] = bytes_of(c.bytes);
    std::string error;
    EXPECT_FALSE(decode_backup(*encode_backup(content), error)) << c.entry;
    EXPECT_NE(error.find(c.said), std::string::npos) << c.entry << ": " << error;
  }
}

// Each test runs on a temporary device; kFolder holds pages.db and the restore journal.
class UserBackupTest : public testing_support::DeviceTest {
 protected:
  static constexpr std::u16string_view kFolder = u"\\Program Files\\Lumivale";
  std::u16string path(std::u16string_view name) {
    return std::u16string(kFolder) + u"\\" + std::u16string(name);
  }
  // Returns the first names of the contacts in the store's order, with an empty name for a contact
  // without one. An unreadable folder gives an empty list.
  std::vector<std::u16string> contact_names() {
    auto store = platform::pim::Store::open(device_.device());
    std::vector<std::u16string> names;
    const auto items = store->read_folder(platform::pim::kFolderContacts);
    if (!items) return names;
    for (const auto& item : *items) {
      const auto* first = platform::pim::find_prop(item.props, platform::pim::prop::first_name);
      names.push_back(first ? first->text : u"");
    }
    return names;
  }
};

TEST_F(UserBackupTest, ARestoreCutShortIsFinishedFromItsJournal) {
  BackupContent content = sample();
  // The killed restore wrote its journal and nothing else yet.
  ASSERT_TRUE(write_file_whole(restore_journal_path(kFolder), *encode_backup(content)));
  // The journal is a whole backup archive. Finishing applies it, deletes it and returns true.
  EXPECT_TRUE(finish_pending_restore(kFolder));
  EXPECT_FALSE(platform::file_exists(restore_journal_path(kFolder)));

  EXPECT_EQ(contact_names(), (std::vector<std::u16string>{u"Ann", u"Bob"}));
  std::u16string skin;
  EXPECT_TRUE(reg_read_string(kBackupSettingsKey, u"Skin", skin));
  EXPECT_EQ(skin, u"light");
  // The contact icon follows Ann to the identifier the store gave her.
  auto store = platform::pim::Store::open(device_.device());
  // The first identifier in the contacts folder belongs to the first restored card. The page's
  // contact icon, which named 7 in the archive, now names that identifier in decimal.
  const uint32_t ann = (*store->oids(platform::pim::kFolderContacts))[0];
  const auto pages = load_pages(path(u"pages.db"));
  ASSERT_EQ(pages.records.size(), 3u);
  EXPECT_EQ(pages.records[1].param, platform::from_utf8(std::to_string(ann)));
  EXPECT_EQ(load_arranged_grid(path(u"pages_grid.db"), path(u"pages.db")), 12);
  // The empty settings_cache.db entry leaves no such file behind.
  EXPECT_FALSE(platform::file_exists(path(u"settings_cache.db")));

  // Finishing twice changes nothing more; without a journal there is nothing to finish.
  EXPECT_FALSE(finish_pending_restore(kFolder));
  EXPECT_EQ(contact_names(), (std::vector<std::u16string>{u"Ann", u"Bob"}));
}

TEST_F(UserBackupTest, ADamagedJournalIsDroppedAndChangesNothing) {
  const auto before = contact_names();
  auto journal = *encode_backup(sample());
  // Cutting off the last 30 bytes damages the zip, so the decode fails.
  journal.resize(journal.size() - 30);
  ASSERT_TRUE(write_file_whole(restore_journal_path(kFolder), journal));
  // A journal that cannot be read is deleted and nothing is applied: the contacts are unchanged
  // and no pages.db appears.
  EXPECT_FALSE(finish_pending_restore(kFolder));
  EXPECT_FALSE(platform::file_exists(restore_journal_path(kFolder)));
  EXPECT_EQ(contact_names(), before);
  EXPECT_FALSE(platform::file_exists(path(u"pages.db")));
}

TEST_F(UserBackupTest, CollectedDataRestoresToTheSame) {
  // The quotes and backslash in this value have to survive the settings text and come back
  // unchanged.
  ASSERT_TRUE(reg_write_string(kBackupSettingsKey, u"Language", u"Deutsch \"neu\" \\ x"));
  ASSERT_TRUE(reg_write_dword(kBackupSettingsKey, u"WindowedMode", 1));
  ASSERT_TRUE(save_pages(path(u"pages.db"), std::vector<PageRecord>{{0, u"plus", u""}, {0, u"task", u""}}));
  std::string error;
  const std::set<BackupPart> all(kBackupParts.begin(), kBackupParts.end());
  // collect_backup reads the live registry, pages file and stores into a BackupContent, which must
  // also pass decode_backup.
  const auto first = collect_backup(kFolder, all, error);
  ASSERT_TRUE(first) << error;
  ASSERT_TRUE(decode_backup(*encode_backup(*first), error)) << error;

  // The live state is changed before restoring, including a value the first collection did not
  // have.
  ASSERT_TRUE(reg_write_string(kBackupSettingsKey, u"Language", u"English"));
  ASSERT_TRUE(reg_write_dword(kBackupSettingsKey, u"Extra", 5));
  ASSERT_TRUE(save_pages(path(u"pages.db"), std::vector<PageRecord>{{0, u"plus", u""}}));
  ASSERT_TRUE(restore_backup(kFolder, *first, all, error)) << error;

  const auto second = collect_backup(kFolder, all, error);
  ASSERT_TRUE(second) << error;
  EXPECT_EQ(second->entries.at("settings.reg"), first->entries.at("settings.reg"));
  EXPECT_EQ(second->entries.at("pages.db"), first->entries.at("pages.db"));
  EXPECT_EQ(second->entries.at("contacts.vcf"), first->entries.at("contacts.vcf"));
  // The same appointments; their UIDs name the store's new identifiers.
  const auto text = [](const std::vector<uint8_t>& bytes) {
    std::string out, line;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    while (std::getline(lines, line))
      if (line.rfind("UID:", 0) != 0) out += line + "\n";
    return out;
  };
  EXPECT_EQ(text(second->entries.at("calendar.ics")), text(first->entries.at("calendar.ics")));
  uint32_t extra = 0;
  EXPECT_FALSE(reg_read_dword(kBackupSettingsKey, u"Extra", extra));  // the key is replaced whole
  // restore_backup leaves no journal behind once it is done.
  EXPECT_FALSE(platform::file_exists(restore_journal_path(kFolder)));
}

// A blank contact (nothing a reader takes back) would make the archive
// unreadable: it is left out, and the icon that named it names no contact
// after the restore rather than another one.
TEST_F(UserBackupTest, AContactWithNothingToKeepIsLeftOutAndItsIconNamesNone) {
  auto store = platform::pim::Store::open(device_.device());
  platform::pim::PropList blank;
  blank.push_back(platform::pim::PropValue::text_value(platform::pim::prop::first_name, u"  "));
  // A contact whose only property is a blank first name; the page's contact icon stores its
  // identifier.
  const auto oid = store->create(platform::pim::kFolderContacts, blank);
  ASSERT_TRUE(oid);
  const std::u16string id = platform::from_utf8(std::to_string(*oid));
  ASSERT_TRUE(save_pages(path(u"pages.db"), std::vector<PageRecord>{{0, u"plus", u""}, {0, u"contact", id}}));
  std::string error;
  const std::set<BackupPart> all(kBackupParts.begin(), kBackupParts.end());
  const auto content = collect_backup(kFolder, all, error);
  ASSERT_TRUE(content) << error;
  ASSERT_TRUE(decode_backup(*encode_backup(*content), error)) << error;
  ASSERT_TRUE(restore_backup(kFolder, *content, all, error)) << error;
  const auto pages = load_pages(path(u"pages.db"));
  ASSERT_EQ(pages.records.size(), 2u);
  // After the restore the icon's identifier is 0 rather than the identifier of a contact that was
  // kept.
  EXPECT_EQ(pages.records[1].param, u"0");
}

}  // namespace
}  // namespace lv
