// lumivale-ctl as a user runs it: a real process on a temporary device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/base/test_log_reader.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using testing_support::bin_path;
using testing_support::ProcessResult;
using testing_support::run_process;

class Ctl : public ::testing::Test {
 protected:
  // Every test gets a fresh temporary folder as its device, so registry and store contents never
  // carry over from one test to another.
  void SetUp() override { root_ = testing_support::make_temp_dir("lumivale-ctl-"); }
  // Removes the whole device tree; the read-only test below gives write permission back first so
  // that this removal can succeed.
  void TearDown() override { std::filesystem::remove_all(root_); }
  // Puts the console binary and "--device <root_>" in front of the caller's words. The words are
  // taken by value, so the insert never changes the caller's vector.
  ProcessResult ctl(std::vector<std::string> args) {
    args.insert(args.begin(), {bin_path("lumivale-ctl"), "--device", root_.string()});
    return run_process(args);
  }
  std::filesystem::path root_;
};

// Both flags are run without --device. They must exit with 0, print something on standard output
// and leave standard error empty.
TEST_F(Ctl, HelpAndVersionGoToStandardOutput) {
  for (const char* flag : {"--help", "--version"}) {
    const auto r = run_process({bin_path("lumivale-ctl"), flag});
    EXPECT_EQ(r.exit_code, 0) << flag;
    EXPECT_FALSE(r.out.empty()) << flag;
    EXPECT_TRUE(r.err.empty()) << flag;
  }
  // Help given after a command prints that command's usage, here the one for reg set.
  const auto r = ctl({"reg", "--help"});
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("reg set KEY NAME VALUE"), std::string::npos);
}

// Each command has help of its own: its usage and examples, not the whole
// overview, asked for either way.
TEST_F(Ctl, EachCommandHasItsOwnHelp) {
  // The general overview from "help" is kept to check each command's own help against it.
  const auto overview = run_process({bin_path("lumivale-ctl"), "help"});
  ASSERT_EQ(overview.exit_code, 0);
  struct Case {
    const char* command;
    const char* usage;
  };
  // For each command, "help CMD" and "CMD --help" must print the same text. Its usage line must
  // appear there and also in the overview.
  for (const Case& c : {Case{"tap", "tap POINT"}, Case{"key", "key NAME"}, Case{"phone", "phone sms|email"},
                        Case{"calendar", "calendar add"}, Case{"monkey", "monkey --seed N"}}) {
    const auto asked = run_process({bin_path("lumivale-ctl"), "help", c.command});
    const auto flag = run_process({bin_path("lumivale-ctl"), c.command, "--help"});
    EXPECT_EQ(asked.exit_code, 0) << c.command;
    EXPECT_EQ(asked.out, flag.out) << c.command;
    EXPECT_NE(asked.out.find(c.usage), std::string::npos) << c.command;
    EXPECT_NE(overview.out.find(c.usage), std::string::npos) << c.command;
    // A command's own help must be under a quarter the length of the overview, so printing the
    // whole overview fails the test.
    EXPECT_LT(asked.out.size() * 4, overview.out.size()) << c.command << " prints more than its own part";
  }
  // Asking help for an unknown command is a usage error, exit code 2.
  const auto unknown = run_process({bin_path("lumivale-ctl"), "help", "frobnicate"});
  EXPECT_EQ(unknown.exit_code, 2);
  EXPECT_NE(unknown.err.find("unknown command 'frobnicate'"), std::string::npos);
}

TEST_F(Ctl, ErrorsGoToStandardErrorWithAFailureCode) {
  // Cases in order: no words, an unknown command, an unknown root key, a negative dword,
  // 4294967296 (one past the largest 32-bit value), an odd number of hex digits, a value with no
  // type, a missing value and a missing key. Each must exit with a non-zero code, print nothing on
  // standard output and say something on standard error.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"frobnicate"},
      {"reg", "get", "HKEY_NOWHERE\\x", "a"},
      {"reg", "set", "HKEY_CURRENT_USER\\x", "a", "dword:-1"},
      {"reg", "set", "HKEY_CURRENT_USER\\x", "a", "dword:4294967296"},
      {"reg", "set", "HKEY_CURRENT_USER\\x", "a", "binary:abc"},
      {"reg", "set", "HKEY_CURRENT_USER\\x", "a", "text"},
      {"reg", "get", "HKEY_CURRENT_USER\\x", "missing"},
      {"reg", "list", "HKEY_CURRENT_USER\\missing"},
  };
  for (const auto& args : bad) {
    const auto r = ctl(args);
    EXPECT_NE(r.exit_code, 0) << ::testing::PrintToString(args);
    EXPECT_TRUE(r.out.empty()) << ::testing::PrintToString(args);
    EXPECT_FALSE(r.err.empty()) << ::testing::PrintToString(args);
  }
}

TEST_F(Ctl, RegistryValuesRoundTrip) {
  const std::string key = "HKEY_CURRENT_USER\\Software\\NELM\\Lumivale";
  // "dword:0x10" is read as hex and printed back in decimal as 16. The get on the next lines asks
  // for "count", so value names match without regard to case.
  ASSERT_EQ(ctl({"reg", "set", key, "Count", "dword:0x10"}).exit_code, 0);
  ASSERT_EQ(ctl({"reg", "set", key, "Skin", "string:Ночь"}).exit_code, 0);
  ASSERT_EQ(ctl({"reg", "set", key, "Blob", "binary:00ff10"}).exit_code, 0);
  EXPECT_EQ(ctl({"reg", "get", key, "count"}).out, "dword:16\n");
  EXPECT_EQ(ctl({"reg", "get", key, "Skin"}).out, "string:Ночь\n");
  // Listing the parent key shows the subkey in brackets and then the parent's own values. On a
  // fresh device that includes Log=dword:0.
  EXPECT_EQ(ctl({"reg", "list", "HKEY_CURRENT_USER\\Software\\NELM"}).out, "[Lumivale]\nLog=dword:0\n");
  // Values are listed sorted by name, under the names as they were set.
  EXPECT_EQ(ctl({"reg", "list", key}).out, "Blob=binary:00ff10\nCount=dword:16\nSkin=string:Ночь\n");
  EXPECT_EQ(ctl({"reg", "delete", key, "Blob"}).exit_code, 0);
  // Deleting the same value a second time fails, because it no longer exists.
  EXPECT_NE(ctl({"reg", "delete", key, "Blob"}).exit_code, 0);
  // Deleting a key without naming a value removes the key and its values, so the later get of
  // Count fails.
  EXPECT_EQ(ctl({"reg", "delete", key}).exit_code, 0);
  EXPECT_NE(ctl({"reg", "get", key, "Count"}).exit_code, 0);
}

// What get and list print for any type, set takes back: the value read
// again prints the same.
TEST_F(Ctl, EveryPrintedValueIsAcceptedBySet) {
  const std::string key = "HKEY_CURRENT_USER\\K";
  // Every form must print back exactly as it was set, both through get and through list. hex(N)
  // carries the type number in hex, and "hex(0):" and "binary:" hold no bytes.
  for (const char* value : {"dword:7", "string:x y", "binary:", "binary:00ff", "hex(7):610000000000",
                            "hex(2):2500000000", "hex(4):0102", "hex(1234abcd):ff", "hex(0):"}) {
    ASSERT_EQ(ctl({"reg", "set", key, "v", value}).exit_code, 0) << value;
    EXPECT_EQ(ctl({"reg", "get", key, "v"}).out, std::string(value) + "\n");
    EXPECT_EQ(ctl({"reg", "list", key}).out, std::string("v=") + value + "\n");
  }
  // Refused with exit code 2: an odd count of hex digits, an empty type, a nine-digit type number
  // (more than 32 bits), a type that is not hex, a missing colon and a non-hex digit.
  for (const char* bad : {"hex(7):6", "hex():00", "hex(123456789):00", "hex(x):00", "hex(7)00", "binary:0g"})
    EXPECT_EQ(ctl({"reg", "set", key, "v", bad}).exit_code, 2) << bad;
}

TEST_F(Ctl, TheLogSwitchTakesEffectOnTheNextRun) {
  // The switch is set on one run, and the get on the next run is the one expected to appear in the
  // log.
  ASSERT_EQ(ctl({"reg", "set", "HKEY_CURRENT_USER\\Software\\NELM", "Log", "dword:1"}).exit_code, 0);
  ASSERT_EQ(ctl({"reg", "get", "HKEY_CURRENT_USER\\Software\\NELM", "Log"}).exit_code, 0);
  // The log is written under the device's fs/Temp, in a file named after the console program.
  const auto log = root_ / "fs" / "Temp" / "lumivale-ctl.exe.txt";
  const std::string bytes = testing_support::read_bytes(log);
  ASSERT_GE(bytes.size(), 2u);
  // The log starts with the UTF-16LE byte order mark FF FE.
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  EXPECT_NE(testing_support::log_text(log).find("lumivale-ctl reg get"), std::string::npos);
}

// A registry file as the desktop's editor saves it (version 5, UTF-16LE
// after its mark) is read; a line it cannot read is named and fails the run.
TEST_F(Ctl, RegImportReadsUtf16FilesAndNamesBadLines) {
  // A version 5 registry file with one key and one string value, given in Cyrillic to test
  // characters outside ASCII.
  const std::u16string text =
      u"Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Imported]\r\n\"Skin\"=\"Ночь\"\r\n";
  std::string bytes = "\xFF\xFE";
  // Writes each UTF-16 code unit low byte first after the FF FE mark. For example, 'Н' (U+041D)
  // becomes the bytes 1D 04.
  for (char16_t c : text) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  const auto file = root_ / "wide.reg";
  std::ofstream(file, std::ios::binary) << bytes;
  const auto imported = ctl({"reg", "import", file.string()});
  EXPECT_EQ(imported.exit_code, 0) << imported.err;
  EXPECT_EQ(ctl({"reg", "get", "HKEY_CURRENT_USER\\Imported", "Skin"}).out, "string:Ночь\n");

  const auto bad = root_ / "bad.reg";
  std::ofstream(bad) << "REGEDIT4\n[HKEY_CURRENT_USER\\Imported]\n\"n\"=dword:xyz\n\"m\"=dword:2\n";
  const auto partly = ctl({"reg", "import", bad.string()});
  EXPECT_EQ(partly.exit_code, 1);
  EXPECT_NE(partly.err.find(bad.string() + " line 3: "), std::string::npos) << partly.err;
  EXPECT_EQ(ctl({"reg", "get", "HKEY_CURRENT_USER\\Imported", "m"}).out, "dword:2\n");
  // A file that does not exist also fails with exit code 1.
  EXPECT_EQ(ctl({"reg", "import", (root_ / "missing.reg").string()}).exit_code, 1);
}

// A shortcut that leads nowhere is reported as broken, not started.
TEST_F(Ctl, StartingABrokenShortcutSaysItIsBroken) {
  ASSERT_EQ(ctl({"reg", "list", "HKEY_CURRENT_USER"}).exit_code, 0);  // lays the device out
  // Each text is written in turn as the same shortcut file. Empty text and text with no '#' name
  // no program. The third names a program path that does not exist on the device.
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      {"", "the shortcut is broken (it names no program)"},
      {"garbage without a hash", "the shortcut is broken (it names no program)"},
      {"19#\\Windows\\nothere.exe", "the shortcut is broken (\\Windows\\nothere.exe does not exist)"},
  };
  for (const auto& c : cases) {
    std::ofstream(root_ / "fs" / "Windows" / "broken.lnk") << c.text;
    const auto r = ctl({"start", "\\Windows\\broken.lnk"});
    // Starting each shortcut fails with exit code 1, and standard error gives the reason for that
    // case.
    EXPECT_EQ(r.exit_code, 1) << c.text;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// An empty LUMIVALE_DEVICE is a mistake, as an empty --device is: it does not
// mean the default device.
TEST_F(Ctl, AnEmptyDeviceVariableIsAnError) {
  // XDG_DATA_HOME is pointed at a new temporary folder, so a default device would have to be laid
  // out there. The check at the end finds none.
  const auto home = testing_support::make_temp_dir("lumivale-home");
  const char* old_home = std::getenv("XDG_DATA_HOME");
  // Keeps the old value, so the environment can be restored for the tests that run after this one.
  const std::string saved_home = old_home ? old_home : "";
  ASSERT_EQ(setenv("XDG_DATA_HOME", home.c_str(), 1), 0);
  ASSERT_EQ(setenv("LUMIVALE_DEVICE", "", 1), 0);
  // The program and the console must both refuse the empty variable with exit code 2 and the same
  // message. The program is run as "--headless run" and the console as a registry listing.
  for (const std::string program : {"lumivale-ctl", "lumivale"}) {
    const auto r = program == "lumivale"
                       ? run_process({bin_path(program), "--headless", "run"})
                       : run_process({bin_path(program), "reg", "list", "HKEY_CURRENT_USER"});
    EXPECT_EQ(r.exit_code, 2) << program << r.err;
    EXPECT_NE(r.err.find("LUMIVALE_DEVICE is set but empty"), std::string::npos) << r.err;
  }
  // --help needs no device, so it still works while the empty variable is set.
  EXPECT_EQ(run_process({bin_path("lumivale-ctl"), "--help"}).exit_code, 0);
  unsetenv("LUMIVALE_DEVICE");
  // Puts XDG_DATA_HOME back as it was, or removes it if it was not set before.
  if (old_home)
    setenv("XDG_DATA_HOME", saved_home.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");
  EXPECT_FALSE(std::filesystem::exists(home / "lumivale"));
  std::filesystem::remove_all(home);
}

// A mistyped device path is refused instead of laying out a device under new
// folders; --create lays one out anywhere, and an existing folder is used.
TEST_F(Ctl, ADeviceInAFolderThatDoesNotExistNeedsCreate) {
  // Two missing levels: "no-such-folder" and "dev" below it.
  const auto missing = root_ / "no-such-folder" / "dev";
  const auto refused = run_process({bin_path("lumivale-ctl"), "--device", missing.string(), "phone"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_NE(refused.err.find("--create"), std::string::npos) << refused.err;
  // The refused run leaves no folder behind.
  EXPECT_FALSE(std::filesystem::exists(root_ / "no-such-folder"));
  // With --create, the same path is laid out in full, including its system folder.
  EXPECT_EQ(
      run_process({bin_path("lumivale-ctl"), "--device", missing.string(), "--create", "phone"}).exit_code,
      0);
  EXPECT_TRUE(std::filesystem::exists(missing / "system"));
  // A new device in a folder that exists needs nothing more.
  EXPECT_EQ(
      run_process({bin_path("lumivale-ctl"), "--device", (root_ / "second").string(), "phone"}).exit_code, 0);
}

// The listings a program reads come as JSON with --json, the same facts as the lines.
TEST_F(Ctl, ListingsComeAsJsonToo) {
  // A contact and an unread SMS count of 12 are added first, so the contact and phone listings
  // have known values to find.
  ASSERT_EQ(ctl({"contacts", "add", "first=Ann", "last=Lee", "mobile=+441234"}).exit_code, 0);
  ASSERT_EQ(ctl({"phone", "sms", "12"}).exit_code, 0);
  const auto contacts = ctl({"contacts", "list", "--json"});
  ASSERT_EQ(contacts.exit_code, 0) << contacts.err;
  // The contacts listing is a JSON array.
  EXPECT_EQ(contacts.out.front(), '[');
  EXPECT_NE(contacts.out.find(R"("first":"Ann","last":"Lee","mobile":"+441234")"), std::string::npos)
      << contacts.out;
  const auto calendar = ctl({"calendar", "list", "--json"});
  ASSERT_EQ(calendar.exit_code, 0);
  EXPECT_NE(calendar.out.find(R"("all_day":)"), std::string::npos) << calendar.out;
  const auto phone = ctl({"phone", "--json"});
  ASSERT_EQ(phone.exit_code, 0);
  EXPECT_NE(phone.out.find(R"("unread_sms_count":12)"), std::string::npos) << phone.out;
  const auto applets = ctl({"applets", "--json"});
  ASSERT_EQ(applets.exit_code, 0) << applets.err;
  EXPECT_NE(applets.out.find(R"("answered":true,"applet":"cplmain.cpl,0")"), std::string::npos)
      << applets.out;
  // A device with nothing running lists an empty JSON array for both ps and tasks.
  for (const char* listing : {"ps", "tasks"}) {
    const auto r = ctl({listing, "--json"});
    EXPECT_EQ(r.exit_code, 0) << listing;
    EXPECT_EQ(r.out, "[]\n") << listing;  // nothing runs on this device
  }
  // A misspelled --json is a usage error, exit code 2.
  EXPECT_EQ(ctl({"phone", "--jsn"}).exit_code, 2);
}

// A device copied or mounted read-only is still read: listings and values come
// out, and every change is refused with a message and a failure code. The
// console runs as an unprivileged user (a user namespace) so that the file
// permissions hold even when the tests run as root.
TEST_F(Ctl, ADeviceThatMayNotBeWrittenIsStillRead) {
  // The test is skipped where unshare -U cannot run, since every refused change below depends on
  // it.
  if (run_process({"/usr/bin/unshare", "-U", "true"}).exit_code != 0)
    GTEST_SKIP() << "no user namespaces here";
  ASSERT_EQ(ctl({"contacts", "add", "first=Ann", "mobile=+441234"}).exit_code, 0);
  ASSERT_EQ(ctl({"reg", "set", "HKEY_CURRENT_USER\\Software\\Test", "Count", "dword:5"}).exit_code, 0);
  // Write permission is taken from everyone on the whole device tree after the contact and the
  // registry value are stored.
  ASSERT_EQ(std::system(("chmod -R a-w '" + root_.string() + "'").c_str()), 0);
  const auto as_other_user = [&](std::vector<std::string> args) {
    args.insert(args.begin(),
                {"/usr/bin/unshare", "-U", bin_path("lumivale-ctl"), "--device", root_.string()});
    return run_process(args);
  };
  // Reading works under the unprivileged user with nothing on standard error, so read-only access
  // gives no warning.
  const auto value = as_other_user({"reg", "get", "HKEY_CURRENT_USER\\Software\\Test", "Count"});
  EXPECT_EQ(value.exit_code, 0) << value.err;
  EXPECT_EQ(value.out, "dword:5\n");
  EXPECT_EQ(value.err, "");
  const auto contacts = as_other_user({"contacts", "list"});
  EXPECT_EQ(contacts.exit_code, 0) << contacts.err;
  EXPECT_NE(contacts.out.find("mobile=+441234"), std::string::npos) << contacts.out;
  EXPECT_EQ(as_other_user({"calendar", "list"}).exit_code, 0);
  EXPECT_EQ(as_other_user({"phone"}).exit_code, 0);
  // Changes to the registry, the contacts and the calendar are each refused with exit code 1 and
  // "read-only".
  for (const std::vector<std::string>& change :
       {std::vector<std::string>{"reg", "set", "HKEY_CURRENT_USER\\Software\\Test", "Count", "dword:6"},
        {"reg", "delete", "HKEY_CURRENT_USER\\Software\\Test"},
        {"contacts", "add", "first=Bob"},
        {"calendar", "delete", "1"}}) {
    const auto refused = as_other_user(change);
    EXPECT_EQ(refused.exit_code, 1) << change[0] << " " << change[1];
    EXPECT_NE(refused.err.find("read-only"), std::string::npos) << refused.err;
  }
  // The owner gets write permission back, so TearDown can remove the tree. The value read
  // afterwards is still 5, which shows the refused set did not change it.
  ASSERT_EQ(std::system(("chmod -R u+w '" + root_.string() + "'").c_str()), 0);
  EXPECT_EQ(ctl({"reg", "get", "HKEY_CURRENT_USER\\Software\\Test", "Count"}).out, "dword:5\n");
}

// A recording that could not be written is refused before it starts.
TEST_F(Ctl, ARecordingIntoAMissingFolderIsRefusedAtOnce) {
  // The target folder does not exist, so record fails at once with exit code 1.
  const auto r = ctl({"record", (root_ / "no-such-folder" / "x.rec").string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("does not exist or is not writable"), std::string::npos) << r.err;
}

}  // namespace
