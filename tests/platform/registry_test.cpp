/*
 * Tests the registry: keys under separate roots, holding typed values, kept in a store file that
 * is a SQLite database, since one test opens it directly with sqlite3. The fixture opens a new
 * store in a temporary folder for each test. Other tests open a second connection or fork
 * processes on the same file to check locking, concurrent writes, the change mark and batches. The
 * RegText tests feed .reg text through import_reg_text and check what lands in the store and which
 * line numbers the errors report.
 */
#include "platform/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "platform/unicode.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using testing_support::make_temp_dir;

class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = make_temp_dir("lumivale-reg-");
    reg_ = Registry::open(dir_ / "registry.db");
    // A store that could not be opened reports itself as not usable, and every test here needs a
    // working one.
    ASSERT_TRUE(reg_->usable());
  }
  void TearDown() override {
    // The connection is closed first, so the store file is no longer open when its folder is
    // deleted.
    reg_.reset();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::unique_ptr<Registry> reg_;
};

TEST_F(RegistryTest, KeysAndValueNamesIgnoreCase) {
  ASSERT_TRUE(reg_->set(RegRoot::current_user, u"Software\\NELM", u"Log", RegValue::dword(1)));
  RegValue v;
  ASSERT_EQ(reg_->query(RegRoot::current_user, u"software\\nelm", u"LOG", v), RegStatus::ok);
  EXPECT_EQ(v.as_dword(), 1u);
  // Rewriting through another case keeps one value, with the latest name.
  ASSERT_TRUE(reg_->set(RegRoot::current_user, u"SOFTWARE\\NELM", u"log", RegValue::dword(0)));
  const auto values = reg_->values(RegRoot::current_user, u"Software\\NELM");
  ASSERT_TRUE(values);
  ASSERT_EQ(values->size(), 1u);
  EXPECT_EQ(values->front().value.as_dword(), 0u);
  // The key keeps the case it was created with.
  EXPECT_EQ(reg_->subkeys(RegRoot::current_user, u"")->front(), u"Software");
  // Roots are separate.
  EXPECT_EQ(reg_->query(RegRoot::local_machine, u"Software\\NELM", u"Log", v), RegStatus::not_found);
}

TEST_F(RegistryTest, ValueTypesRoundTrip) {
  ASSERT_TRUE(reg_->set(RegRoot::local_machine, u"K", u"s", RegValue::string(u"\u0416 text")));
  ASSERT_TRUE(reg_->set(RegRoot::local_machine, u"K", u"b", RegValue::binary({0, 1, 255})));
  ASSERT_TRUE(reg_->set(RegRoot::local_machine, u"K", u"", RegValue::string(u"default")));
  RegValue v;
  ASSERT_EQ(reg_->query(RegRoot::local_machine, u"K", u"s", v), RegStatus::ok);
  EXPECT_EQ(v.type, RegType::string);
  EXPECT_EQ(v.as_string(), u"\u0416 text");
  // The string is held as UTF-16 with its terminator: 6 characters plus 1, at 2 bytes each, gives
  // 14 bytes.
  EXPECT_EQ(v.data.size(), (6u + 1u) * 2u);  // terminator included
  ASSERT_EQ(reg_->query(RegRoot::local_machine, u"K", u"b", v), RegStatus::ok);
  EXPECT_EQ(v.data, (std::vector<uint8_t>{0, 1, 255}));
  // A binary value gives no DWORD, even though its bytes could be read as a number.
  EXPECT_FALSE(v.as_dword());
  ASSERT_EQ(reg_->query(RegRoot::local_machine, u"K", u"", v), RegStatus::ok);
  EXPECT_EQ(v.as_string(), u"default");
}

TEST_F(RegistryTest, DeleteKeyRemovesItsSubtreeOnly) {
  // AB and A] begin with the same letter as A but are not below it, so deleting A must remove only
  // A, A\B and A\B\C.
  for (const char16_t* key : {u"A", u"A\\B", u"A\\B\\C", u"AB", u"A]"})
    ASSERT_TRUE(reg_->set(RegRoot::current_user, key, u"v", RegValue::dword(1)));
  // The key is named in lower case here, so deletion matches names without regard to case.
  EXPECT_EQ(reg_->delete_key(RegRoot::current_user, u"a"), RegStatus::ok);
  EXPECT_FALSE(reg_->key_exists(RegRoot::current_user, u"A\\B\\C"));
  EXPECT_FALSE(reg_->key_exists(RegRoot::current_user, u"A"));
  EXPECT_TRUE(reg_->key_exists(RegRoot::current_user, u"AB"));
  EXPECT_TRUE(reg_->key_exists(RegRoot::current_user, u"A]"));
  EXPECT_EQ(reg_->delete_key(RegRoot::current_user, u"A"), RegStatus::not_found);
  EXPECT_EQ(reg_->delete_key(RegRoot::current_user, u""), RegStatus::failed);  // roots stay
  // Value names ignore case too: deleting V removes v, and a second delete finds nothing.
  EXPECT_EQ(reg_->delete_value(RegRoot::current_user, u"AB", u"V"), RegStatus::ok);
  EXPECT_EQ(reg_->delete_value(RegRoot::current_user, u"AB", u"v"), RegStatus::not_found);
}

TEST_F(RegistryTest, EnumerationIsSortedAndMissingKeysSaySo) {
  for (const char16_t* key : {u"P\\beta", u"P\\Alpha", u"P\\gamma\\deep"})
    ASSERT_TRUE(reg_->create_key(RegRoot::users, key));
  const auto subkeys = reg_->subkeys(RegRoot::users, u"P");
  ASSERT_TRUE(subkeys);
  // Only direct children are listed, so gamma appears and deep does not.
  EXPECT_EQ(*subkeys, (std::vector<std::u16string>{u"Alpha", u"beta", u"gamma"}));
  // A missing key gives no list at all, which is not the same as an empty list.
  EXPECT_FALSE(reg_->subkeys(RegRoot::users, u"Nope"));
  EXPECT_FALSE(reg_->values(RegRoot::users, u"Nope"));
}

// The phone's key limits hold for every way a key is made; a refused key
// leaves nothing behind, not even the levels above it.
TEST_F(RegistryTest, KeysBeyondTheNameAndDepthLimitsAreRefused) {
  // Builds Top followed by levels - 1 further parts, each an L and then name_length copies of a,
  // so path_of(3, 2) is Top\Laa\Laa, three levels deep.
  auto path_of = [](size_t levels, size_t name_length) {
    std::u16string path = u"Top";
    for (size_t i = 1; i < levels; ++i) path += u"\\L" + std::u16string(name_length, u'a');
    return path;
  };
  struct Case {
    std::u16string subkey;
    bool allowed;
  };
  // Each limit is tested at the edge: a name of exactly kMaxKeyNameLength is allowed and one
  // character more is refused, also when the long part sits in the middle of the path, and a depth
  // of exactly kMaxKeyDepth is allowed while one more level, or 3000 levels, is refused.
  const Case cases[] = {
      {std::u16string(kMaxKeyNameLength, u'n'), true},
      {std::u16string(kMaxKeyNameLength + 1, u'n'), false},
      {u"Top\\" + std::u16string(kMaxKeyNameLength + 1, u'n') + u"\\x", false},
      {path_of(kMaxKeyDepth, 2), true},
      {path_of(kMaxKeyDepth + 1, 2), false},
      {path_of(3000, 1), false},
  };
  for (const Case& c : cases) {
    // key_path_problem returns an empty text for an allowed path, and the path's length in the
    // message tells which case failed.
    EXPECT_EQ(key_path_problem(c.subkey).empty(), c.allowed) << c.subkey.size();
    EXPECT_EQ(reg_->create_key(RegRoot::current_user, c.subkey), c.allowed) << c.subkey.size();
    // set creates the key too, so the limits must hold there as well. It writes under a different
    // root from create_key, so each call meets a path that does not yet exist.
    EXPECT_EQ(reg_->set(RegRoot::local_machine, c.subkey, u"v", RegValue::dword(1)), c.allowed);
    EXPECT_EQ(reg_->key_exists(RegRoot::current_user, c.subkey), c.allowed);
    RegValue v;
    EXPECT_EQ(reg_->query(RegRoot::local_machine, c.subkey, u"v", v),
              c.allowed ? RegStatus::ok : RegStatus::not_found);
    if (!c.allowed && c.subkey.rfind(u"Top\\", 0) == 0) {
      EXPECT_FALSE(reg_->key_exists(RegRoot::local_machine, u"Top"));
    }
    // Removing the first level in both roots gives the next case an empty store. The status is
    // ignored, since a refused case made nothing to delete.
    reg_->delete_key(RegRoot::current_user, c.subkey.substr(0, c.subkey.find(u'\\')));
    reg_->delete_key(RegRoot::local_machine, c.subkey.substr(0, c.subkey.find(u'\\')));
  }
  std::vector<std::string> errors;
  import_reg_text(*reg_, "[HKEY_CURRENT_USER\\" + std::string(300, 'k') + "]\n\"v\"=dword:1\n", &errors);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("line 1: a key name may have at most 255 characters"), std::string::npos)
      << errors[0];
}

TEST(RegistryStore, DamagedStoreFailsEveryOperationWithoutCrashing) {
  const auto dir = make_temp_dir("lumivale-badreg-");
  {
    std::ofstream bad(dir / "registry.db", std::ios::binary);
    // 4096 repeated bytes that do not form a database.
    bad << std::string(4096, '\x5A');
  }
  auto reg = Registry::open(dir / "registry.db");
  // Every operation then reports failure in its own way: a failed status, false, or no value at
  // all.
  EXPECT_FALSE(reg->usable());
  RegValue v;
  EXPECT_EQ(reg->query(RegRoot::current_user, u"Software", u"x", v), RegStatus::failed);
  EXPECT_FALSE(reg->set(RegRoot::current_user, u"Software", u"x", RegValue::dword(1)));
  EXPECT_FALSE(reg->subkeys(RegRoot::current_user, u""));
  EXPECT_FALSE(reg->change_mark());
  // The damaged file is left as it was, for repair.
  EXPECT_EQ(std::filesystem::file_size(dir / "registry.db"), 4096u);
  std::filesystem::remove_all(dir);
}

// A second SQLite connection takes the write lock with BEGIN IMMEDIATE and holds it, so writes
// through the registry cannot proceed, while reads still see the last committed value, 7.
TEST(RegistryStore, ALockedStoreFailsWritesButKeepsReading) {
  const auto dir = make_temp_dir("lumivale-lockreg-");
  auto reg = Registry::open(dir / "registry.db");
  ASSERT_TRUE(reg->set(RegRoot::current_user, u"K", u"x", RegValue::dword(7)));
  // A short busy timeout makes the blocked write give up after about 50 ms instead of waiting.
  reg->set_busy_timeout_ms(50);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "registry.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_FALSE(reg->set(RegRoot::current_user, u"K", u"x", RegValue::dword(8)));
  RegValue v;
  ASSERT_EQ(reg->query(RegRoot::current_user, u"K", u"x", v), RegStatus::ok);
  EXPECT_EQ(v.as_dword(), 7u);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Once the other connection has rolled back and closed, the same write goes through.
  EXPECT_TRUE(reg->set(RegRoot::current_user, u"K", u"x", RegValue::dword(8)));
  std::filesystem::remove_all(dir);
}

TEST(RegistryStore, ConcurrentWritersInTwoProcessesLoseNothing) {
  const auto dir = make_temp_dir("lumivale-conreg-");
  // The handle is dropped at once, so only the store file is made ready before the children fork.
  Registry::open(dir / "registry.db");  // created before the writers start
  constexpr int kWrites = 150;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    // Each child writes 150 distinct value names into the same key. A 10-second busy timeout lets
    // it wait out the other child's lock instead of failing, so the parent expects 300 values.
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      auto reg = Registry::open(dir / "registry.db");
      reg->set_busy_timeout_ms(10000);
      int failures = 0;
      for (int i = 0; i < kWrites; ++i) {
        const std::u16string name = from_utf8("p" + std::to_string(c) + "_" + std::to_string(i));
        if (!reg->set(RegRoot::current_user, u"Shared\\Key", name, RegValue::dword(static_cast<uint32_t>(i))))
          ++failures;
      }
      // _exit ends the child without running atexit handlers or static destructors, so the forked
      // copy of the test framework does no teardown of its own.
      _exit(failures == 0 ? 0 : 1);
    }
  }
  for (pid_t pid : children) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto reg = Registry::open(dir / "registry.db");
  const auto values = reg->values(RegRoot::current_user, u"Shared\\Key");
  ASSERT_TRUE(values);
  // 2 writers times 150 writes gives 300 values, so no write was lost.
  EXPECT_EQ(values->size(), 2u * kWrites);
  std::filesystem::remove_all(dir);
}

// The mark moves with every write that lands or may have landed, from this
// connection or another, and stays while only reads happen.
TEST_F(RegistryTest, TheChangeMarkMovesWithEveryWriteOfAnyConnection) {
  // A second connection to the same file, so writes made elsewhere must also move the first
  // connection's mark.
  auto other = Registry::open(dir_ / "registry.db");
  struct Case {
    const char* what;
    std::function<void()> act;
    bool moves;
  };
  RegValue v;
  // Cases run in order and share the store: the own write creates K\x, the delete removes it, the
  // other connection writes 2 and then 3 and deletes K, and the batch writes K\y. Reads and
  // enumerations come first and must leave the mark as it was.
  const Case cases[] = {
      {"a read", [&] { reg_->query(RegRoot::current_user, u"K", u"x", v); }, false},
      {"an enumeration", [&] { reg_->values(RegRoot::current_user, u"K"); }, false},
      {"own write", [&] { reg_->set(RegRoot::current_user, u"K", u"x", RegValue::dword(1)); }, true},
      {"own delete", [&] { reg_->delete_value(RegRoot::current_user, u"K", u"x"); }, true},
      {"another connection's write",
       [&] { other->set(RegRoot::current_user, u"K", u"x", RegValue::dword(2)); }, true},
      {"another value from there at once",
       [&] { other->set(RegRoot::current_user, u"K", u"x", RegValue::dword(3)); }, true},
      {"another connection's key delete", [&] { other->delete_key(RegRoot::current_user, u"K"); }, true},
      {"own batch",
       [&] {
         reg_->begin_batch();
         reg_->set(RegRoot::current_user, u"K", u"y", RegValue::dword(3));
         reg_->commit_batch();
       },
       true},
  };
  for (const Case& c : cases) {
    // The mark is taken just before and just after each action; moving means the two values
    // differ.
    const auto before = reg_->change_mark();
    ASSERT_TRUE(before) << c.what;
    c.act();
    const auto after = reg_->change_mark();
    ASSERT_TRUE(after) << c.what;
    EXPECT_EQ(*before != *after, c.moves) << c.what;
  }
}

class RegText : public RegistryTest {};

TEST_F(RegText, ImportsEveryValueForm) {
  // The text covers a UTF-8 byte order mark before the header, a comment line, a CRLF line ending,
  // a hex DWORD, a string with escaped quotes and backslashes, @ for the default value, a hex list
  // continued across two lines by a trailing backslash, a hex(7) value, and a key that is created
  // and then removed by [-...].
  const char* text =
      "\xEF\xBB\xBFREGEDIT4\n"
      "; comment\n"
      "[HKEY_CURRENT_USER\\Software\\NELM]\r\n"
      "\"Log\"=dword:0000000a\n"
      "\"Name\"=\"say \\\"hi\\\" C:\\\\x\"\n"
      "@=\"default\"\n"
      "\"Bytes\"=hex:01,02,\\\n"
      "  ff\n"
      "\"Multi\"=hex(7):61,00,00,00\n"
      "[HKEY_LOCAL_MACHINE\\Gone]\n"
      "\"x\"=dword:1\n"
      "[-HKEY_LOCAL_MACHINE\\Gone]\n";
  std::vector<std::string> errors;
  import_reg_text(*reg_, text, &errors);
  EXPECT_TRUE(errors.empty()) << errors.front();
  RegValue v;
  ASSERT_EQ(reg_->query(RegRoot::current_user, u"Software\\NELM", u"Log", v), RegStatus::ok);
  // DWORD digits are hexadecimal, so 0000000a reads as 10.
  EXPECT_EQ(v.as_dword(), 10u);
  ASSERT_EQ(reg_->query(RegRoot::current_user, u"Software\\NELM", u"Name", v), RegStatus::ok);
  EXPECT_EQ(v.as_string(), u"say \"hi\" C:\\x");
  ASSERT_EQ(reg_->query(RegRoot::current_user, u"Software\\NELM", u"", v), RegStatus::ok);
  EXPECT_EQ(v.as_string(), u"default");
  ASSERT_EQ(reg_->query(RegRoot::current_user, u"Software\\NELM", u"Bytes", v), RegStatus::ok);
  // The continuation joins 01,02, with ff on the next line.
  EXPECT_EQ(v.data, (std::vector<uint8_t>{1, 2, 255}));
  ASSERT_EQ(reg_->query(RegRoot::current_user, u"Software\\NELM", u"Multi", v), RegStatus::ok);
  EXPECT_EQ(v.type, RegType::multi_string);
  // The [-...] line removed the key, and its value with it, that was written two lines earlier.
  EXPECT_FALSE(reg_->key_exists(RegRoot::local_machine, u"Gone"));
}

TEST_F(RegText, ReportsBadLinesWithTheirNumbersAndGoesOn) {
  // Five of the lines are bad: a value before any key, a root the phone lacks, a DWORD with nine
  // digits, hex that isn't hex, and a string that is never closed.
  const char* text =
      "REGEDIT4\n"
      "\"orphan\"=dword:1\n"        // 2: no key yet
      "[HKEY_CURRENT_CONFIG\\X]\n"  // 3: not a root of the phone
      "[HKEY_CURRENT_USER\\K]\n"
      "\"a\"=dword:123456789\n"  // 5: too many digits
      "\"b\"=hex:1,zz\n"         // 6
      "\"c\"=\"unterminated\n"   // 7
      "\"d\"=dword:2\n";
  std::vector<std::string> errors;
  import_reg_text(*reg_, text, &errors);
  // Import goes on after each error, so the last line still writes d under K.
  ASSERT_EQ(errors.size(), 5u);
  EXPECT_EQ(errors[0].rfind("line 2:", 0), 0u);
  EXPECT_EQ(errors[1].rfind("line 3:", 0), 0u);
  EXPECT_EQ(errors[4].rfind("line 7:", 0), 0u);
  RegValue v;
  EXPECT_EQ(reg_->query(RegRoot::current_user, u"K", u"d", v), RegStatus::ok);
}

// Numbers too large for 32 bits and bytes written with an odd number of
// digits are bad lines like any other: reported, never thrown or guessed.
TEST_F(RegText, ReportsNumbersOutOfRangeAndOddHexDigits) {
  // Out of range or malformed: a type number beyond 32 bits, or with nine digits, empty or
  // negative; a DWORD of 100000000, which needs more than 32 bits, or empty or negative; hex bytes
  // with one or three digits; and hex(7) without its colon.
  const char* bad[] = {
      "\"v\"=hex(100000000000000000000):00",
      "\"v\"=hex(123456789):00",
      "\"v\"=hex():00",
      "\"v\"=hex(-1):00",
      "\"v\"=dword:100000000",
      "\"v\"=dword:",
      "\"v\"=dword:-1",
      "\"v\"=hex:0",
      "\"v\"=hex:00,1",
      "\"v\"=hex:0,00",
      "\"v\"=hex:001",
      "\"v\"=hex(7)61,00",
  };
  for (const char* line : bad) {
    const std::string text = std::string("REGEDIT4\n[HKEY_CURRENT_USER\\K]\n") + line + "\n\"ok\"=dword:7\n";
    std::vector<std::string> errors;
    import_reg_text(*reg_, text, &errors);
    ASSERT_EQ(errors.size(), 1u) << line;
    EXPECT_EQ(errors[0].rfind("line 3:", 0), 0u) << line;
    RegValue v;
    EXPECT_EQ(reg_->query(RegRoot::current_user, u"K", u"v", v), RegStatus::not_found) << line;
    EXPECT_EQ(reg_->query(RegRoot::current_user, u"K", u"ok", v), RegStatus::ok) << line;
  }
  std::vector<std::string> errors;
  // The largest 32-bit values are accepted: hex(ffffffff) gives type 0xFFFFFFFF and dword:ffffffff
  // gives 4294967295. This text has no header line, and it still imports without errors.
  import_reg_text(*reg_, "[HKEY_CURRENT_USER\\K]\n\"big\"=hex(ffffffff):ab\n\"d\"=dword:ffffffff\n", &errors);
  EXPECT_TRUE(errors.empty());
  RegValue v;
  ASSERT_EQ(reg_->query(RegRoot::current_user, u"K", u"big", v), RegStatus::ok);
  EXPECT_EQ(static_cast<uint32_t>(v.type), 0xFFFFFFFFu);
  ASSERT_EQ(reg_->query(RegRoot::current_user, u"K", u"d", v), RegStatus::ok);
  EXPECT_EQ(v.as_dword(), 0xFFFFFFFFu);
}

// Version 5 files are usually saved as UTF-16: with either byte order mark,
// or little-endian without one, they read as their UTF-8 text does.
TEST_F(RegText, Utf16TextsReadLikeUtf8) {
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n"
      u"[HKEY_CURRENT_USER\\Software\\NELM\\Ночь]\r\n"
      u"\"Skin\"=\"тёмный\"\r\n"
      u"\"Log\"=dword:00000003\r\n";
  // Appends each UTF-16 unit after the given mark as two bytes, high byte first for big-endian and
  // low byte first otherwise. The Cyrillic letters here are each a single unit.
  const auto encode = [&](std::string mark, bool big_endian) {
    for (char16_t c : text) {
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      mark += big_endian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return mark;
  };
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"little-endian with its mark", encode("\xFF\xFE", false)},
      {"big-endian with its mark", encode("\xFE\xFF", true)},
      {"little-endian without a mark", encode("", false)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts without Software, so values left by an earlier case cannot make a later
    // case pass.
    reg_->delete_key(RegRoot::current_user, u"Software");
    std::vector<std::string> errors;
    // The result counts what was written: one key and two values gives 3.
    EXPECT_EQ(import_reg_text(*reg_, c.bytes, &errors), 3);
    EXPECT_TRUE(errors.empty()) << errors.front();
    RegValue v;
    // The key is looked up here in lower case though it was created as Ночь, so case is ignored
    // beyond ASCII letters.
    ASSERT_EQ(reg_->query(RegRoot::current_user, u"Software\\NELM\\ночь", u"Skin", v), RegStatus::ok);
    EXPECT_EQ(v.as_string(), u"тёмный");
    ASSERT_EQ(reg_->query(RegRoot::current_user, u"Software\\NELM\\Ночь", u"Log", v), RegStatus::ok);
    EXPECT_EQ(v.as_dword(), 3u);
  }
}

// An import is one transaction: a second connection sees all of it once it
// returned, and a batch rolled back leaves nothing.
TEST_F(RegText, ABatchLandsWholeOrNotAtAll) {
  std::string text = "REGEDIT4\n";
  for (int i = 0; i < 500; ++i)
    text += "[HKEY_LOCAL_MACHINE\\Many\\K" + std::to_string(i) + "]\n\"v\"=dword:" + std::to_string(i) + "\n";
  std::vector<std::string> errors;
  // 500 keys, each with one value, gives 1000.
  EXPECT_EQ(import_reg_text(*reg_, text, &errors), 1000);
  // A connection opened after the import returned sees all 500 keys.
  const auto other = Registry::open(dir_ / "registry.db");
  const auto keys = other->subkeys(RegRoot::local_machine, u"Many");
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->size(), 500u);

  ASSERT_TRUE(reg_->begin_batch());
  // Batches do not nest: a second begin fails while one is open.
  EXPECT_FALSE(reg_->begin_batch());
  EXPECT_TRUE(reg_->set(RegRoot::local_machine, u"Batch", u"v", RegValue::dword(1)));
  // A write refused inside the batch undoes only itself.
  EXPECT_FALSE(
      reg_->set(RegRoot::local_machine, u"Batch\\" + std::u16string(300, u'k'), u"v", RegValue::dword(1)));
  EXPECT_TRUE(reg_->key_exists(RegRoot::local_machine, u"Batch"));
  // Rolling back removes Batch for this connection and for the other one.
  reg_->rollback_batch();
  EXPECT_FALSE(reg_->key_exists(RegRoot::local_machine, u"Batch"));
  EXPECT_FALSE(other->key_exists(RegRoot::local_machine, u"Batch"));
}

}  // namespace
