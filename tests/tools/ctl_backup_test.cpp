// lumivale-ctl backup and restore on temporary devices: a backup restored on
// a fresh device gives the same pages, contacts, appointments and settings;
// a damaged archive changes nothing; a restore or backup killed at any
// moment leaves all the old data or all the new.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "home/backup_archive.h"
#include "home/pages_file.h"
#include "home/user_backup.h"
#include "platform/unicode.h"
#include "tests/testing/temp_device.h"

namespace {

namespace fs = std::filesystem;
using testing_support::bin_path;
using testing_support::ProcessResult;
using testing_support::run_process;

constexpr const char* kKey = "HKEY_CURRENT_USER\\Software\\NELM\\Lumivale";

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each line without its first tab-separated field (the store's identifier).
std::string without_oids(const std::string& listing) {
  std::string out;
  std::istringstream lines(listing);
  for (std::string line; std::getline(lines, line);) out += line.substr(line.find('\t') + 1) + "\n";
  return out;
}

class CtlBackup : public testing_support::DeviceTest {
 protected:
  ProcessResult ctl_on(const fs::path& root, std::vector<std::string> args) const {
    args.insert(args.begin(), {bin_path("lumivale-ctl"), "--device", root.string()});
    return run_process(args);
  }
  // What a device holds, as the user sees it: the pages (a contact icon by
  // the name of its contact), the settings, the contacts and the calendar.
  std::string state(const fs::path& root) const {
    const std::string contacts = ctl_on(root, {"contacts", "list"}).out;
    std::map<std::string, std::string> names;  // oid -> name
    std::istringstream lines(contacts);
    for (std::string line; std::getline(lines, line);) {
      const size_t tab = line.find('\t');
      names[line.substr(0, tab)] = line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1);
    }
    const std::string bytes = read_all(root / "fs" / "Program Files" / "Lumivale" / "pages.db");
    const auto pages = lv::decode_pages({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    std::string out = "pages:";
    for (const auto& r : pages.records) {
      const std::string param = platform::to_utf8(r.param);
      out += " " + std::to_string(r.page) + "/" + platform::to_utf8(r.type) + "/" +
             (r.type == u"contact" ? "contact " + names[param] : param);
    }
    out += "\nsettings:\n" + ctl_on(root, {"reg", "list", kKey}).out;
    out += "contacts:\n" + without_oids(contacts);
    out += "calendar:\n" + without_oids(ctl_on(root, {"calendar", "list"}).out);
    return out;
  }
  std::string zip(const std::string& name) const { return (device_.root() / name).string(); }

  // A contact, an appointment, settings and pages with the contact's icon.
  void make_user_data(const fs::path& root, const std::string& who, const std::string& skin) {
    const auto added = ctl_on(root, {"contacts", "add", "first=" + who, "last=Lee", "mobile=+441234"});
    ASSERT_EQ(added.exit_code, 0) << added.err;
    const std::string oid = added.out.substr(0, added.out.find('\n'));
    ASSERT_EQ(
        ctl_on(root, {"calendar", "add", "subject=Yoga with " + who, "start=2026-12-14T18:00", "minutes=60"})
            .exit_code,
        0);
    for (const auto& [name, value] :
         std::vector<std::pair<std::string, std::string>>{{"Skin", "string:" + skin},
                                                          {"Language", "string:English"},
                                                          {"Lock", "dword:1"},
                                                          {"WindowedMode", "dword:1"},
                                                          {"First", "dword:0"}})
      ASSERT_EQ(ctl_on(root, {"reg", "set", kKey, name, value}).exit_code, 0);
    const std::vector<lv::PageRecord> records = {
        {0, u"plus", u""},
        {0, u"contact", platform::from_utf8(oid)},
        {1, u"task", u""},
        {1, u"url", platform::from_utf8(who + "|||||http://example.org/")}};
    const auto bytes = lv::encode_pages(records);
    const fs::path folder = root / "fs" / "Program Files" / "Lumivale";
    fs::create_directories(folder);
    std::ofstream(folder / "pages.db", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(CtlBackup, ABackupRestoredOnAFreshDeviceGivesTheSameData) {
  make_user_data(device_.root(), "Ann", "light");
  const auto made = ctl({"backup", zip("a.zip")});
  ASSERT_EQ(made.exit_code, 0) << made.err;
  const std::string original = state(device_.root());

  // Any zip tool reads it.
  if (access("/usr/bin/unzip", X_OK) == 0) {
    const auto listed = run_process({"/usr/bin/unzip", "-t", zip("a.zip")});
    EXPECT_EQ(listed.exit_code, 0) << listed.out;
    EXPECT_NE(listed.out.find("contacts.vcf"), std::string::npos);
  }

  const fs::path fresh = testing_support::make_temp_dir("lumivale-restore-");
  const auto restored = ctl_on(fresh, {"restore", zip("a.zip")});
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_NE(restored.out.find("restored pages, settings, contacts, calendar"), std::string::npos)
      << restored.out;
  EXPECT_EQ(state(fresh), original);
  // What the fresh device had is kept, named as it was printed.
  const size_t at = restored.out.find("kept the current data in ");
  ASSERT_NE(at, std::string::npos) << restored.out;
  const std::string kept = restored.out.substr(at + 25, restored.out.find('\n', at) - at - 25);
  EXPECT_EQ(fs::path(kept).parent_path(), fresh / "backups");
  EXPECT_TRUE(fs::exists(kept));

  // --only takes one part and leaves the rest as it is.
  ASSERT_EQ(ctl_on(fresh, {"contacts", "add", "first=Zed"}).exit_code, 0);
  ASSERT_EQ(ctl_on(fresh, {"reg", "set", kKey, "Skin", "string:default"}).exit_code, 0);
  const auto only = ctl_on(fresh, {"restore", zip("a.zip"), "--only", "contacts"});
  ASSERT_EQ(only.exit_code, 0) << only.err;
  EXPECT_EQ(without_oids(ctl_on(fresh, {"contacts", "list"}).out),
            without_oids(ctl({"contacts", "list"}).out));
  EXPECT_EQ(ctl_on(fresh, {"reg", "get", kKey, "Skin"}).out, "string:default\n");
  // The pages' contact icon followed Ann to her new identifier.
  EXPECT_NE(state(fresh).find("0/contact/contact Ann Lee"), std::string::npos) << state(fresh);
  EXPECT_EQ(ctl_on(fresh, {"restore", zip("a.zip"), "--only", "calendars"}).exit_code, 2);
  fs::remove_all(fresh);
}

TEST_F(CtlBackup, ADamagedArchiveChangesNothing) {
  make_user_data(device_.root(), "Ann", "light");
  ASSERT_EQ(ctl({"backup", zip("a.zip")}).exit_code, 0);
  const std::string archive = read_all(zip("a.zip"));
  ASSERT_EQ(ctl({"contacts", "add", "first=Bob"}).exit_code, 0);
  const std::string before = state(device_.root());

  std::ofstream(zip("short.zip"), std::ios::binary) << archive.substr(0, archive.size() * 2 / 3);
  std::ofstream(zip("text.zip"), std::ios::binary) << "not an archive";
  for (const char* name : {"short.zip", "text.zip", "missing.zip"}) {
    const auto r = ctl({"restore", zip(name)});
    EXPECT_EQ(r.exit_code, 1) << name;
    EXPECT_NE(r.err.find("nothing was changed"), std::string::npos) << name << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << name;
  }
  EXPECT_EQ(state(device_.root()), before);
  EXPECT_FALSE(fs::exists(device_.root() / "backups"));  // not even the automatic backup
}

// Damaged data on the device is what a restore mends: it is kept as it is
// in the automatic backup, and the restore goes ahead.
TEST_F(CtlBackup, ARestoreMendsDamagedPages) {
  make_user_data(device_.root(), "Ann", "light");
  ASSERT_EQ(ctl({"backup", zip("a.zip")}).exit_code, 0);
  const std::string good = state(device_.root());
  const fs::path pages = device_.root() / "fs" / "Program Files" / "Lumivale" / "pages.db";
  std::ofstream(pages, std::ios::binary) << std::string("\x07\x00\x00\x00\x00\x00", 6);
  for (const char* only : {"contacts", "pages"}) {
    const auto r = ctl({"restore", zip("a.zip"), "--only", only});
    ASSERT_EQ(r.exit_code, 0) << only << ": " << r.err;
    EXPECT_NE(r.out.find("kept as it is, though damaged: pages.db is damaged"), std::string::npos) << r.out;
  }
  EXPECT_EQ(state(device_.root()), good);
}

// A running program shows the restored pages in the restored skin at once.
TEST_F(CtlBackup, ARunningProgramPicksTheRestoredDataUp) {
  make_user_data(device_.root(), "Ann", "light");
  ASSERT_EQ(ctl({"reg", "set", kKey, "Lock", "dword:0"}).exit_code, 0);
  ASSERT_EQ(ctl({"reg", "set", kKey, "WindowedMode", "dword:0"}).exit_code, 0);
  ASSERT_EQ(ctl({"backup", zip("a.zip")}).exit_code, 0);
  ASSERT_EQ(ctl({"reg", "set", kKey, "Skin", "string:default"}).exit_code, 0);
  fs::remove(device_.root() / "fs" / "Program Files" / "Lumivale" / "pages.db");

  testing_support::BackgroundProcess program(
      {bin_path("lumivale"), "--device", device_.root().string(), "--headless", "run"});
  const auto tree = [&] { return ctl({"tree"}).out; };
  // The plus icon's cell: the light skin lays the pages out three icons
  // wide (80 pixels), the default four (60).
  const auto plus_cell = [&] {
    const std::string t = tree();
    const size_t at = t.find("PlusIcon node ");
    return at == std::string::npos ? std::string() : t.substr(at, t.find('\n', at) - at);
  };
  ASSERT_TRUE(testing_support::wait_until([&] { return tree().find("PlusIcon") != std::string::npos; },
                                          std::chrono::seconds(30)));
  ASSERT_EQ(tree().find("\"Ann\""), std::string::npos);
  ASSERT_NE(plus_cell().find(" 60x"), std::string::npos) << plus_cell();
  const auto restored = ctl({"restore", zip("a.zip")});
  ASSERT_EQ(restored.exit_code, 0) << restored.err;
  EXPECT_NE(restored.out.find("the running program reads it again"), std::string::npos) << restored.out;
  // The url icon titled Ann on the second page, and the skin the settings name.
  EXPECT_TRUE(testing_support::wait_until([&] { return tree().find("\"Ann\"") != std::string::npos; },
                                          std::chrono::seconds(20)))
      << tree();
  EXPECT_NE(plus_cell().find(" 80x"), std::string::npos) << plus_cell();
}

// Kills a backup or a restore at random moments; after each, the device
// (with a cut restore finished, as the next start does) holds one whole state.
TEST_F(CtlBackup, AKilledRestoreOrBackupLeavesTheOldDataOrTheNew) {
  make_user_data(device_.root(), "Ann", "light");
  ASSERT_EQ(ctl({"backup", zip("a.zip")}).exit_code, 0);
  const std::string state_a = state(device_.root());
  // The other state: other contacts, appointments, settings and pages.
  const auto list = ctl({"contacts", "list"}).out;
  std::istringstream lines(list);
  for (std::string line; std::getline(lines, line);)
    ctl({"contacts", "delete", line.substr(0, line.find('\t'))});
  make_user_data(device_.root(), "Bea", "default");
  ASSERT_EQ(ctl({"backup", zip("b.zip")}).exit_code, 0);
  const std::string state_b = state(device_.root());
  ASSERT_NE(state_a, state_b);

  // How long a whole restore takes here sets the range of the delays.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(ctl({"restore", zip("a.zip")}).exit_code, 0);
  const auto whole = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(state(device_.root()), state_a);
  const auto whole_ms = std::chrono::duration_cast<std::chrono::milliseconds>(whole).count();

  std::mt19937 random(20261213);
  std::uniform_int_distribution<long> delay(0, std::max<long>(1, whole_ms));
  bool now_a = true;
  int cut = 0, finished = 0;
  for (int round = 0; round < 12; ++round) {
    const bool backup = round % 4 == 3;
    const std::string target = now_a ? zip("b.zip") : zip("a.zip");
    const std::string out = zip("cut.zip");
    std::vector<std::string> argv = {bin_path("lumivale-ctl"), "--device", device_.root().string()};
    if (backup) {
      argv.insert(argv.end(), {"backup", out});
    } else {
      argv.insert(argv.end(), {"restore", target});
    }
    {
      testing_support::BackgroundProcess process(argv);
      std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
      if (::kill(process.pid(), SIGKILL) == 0) ++cut;
    }
    // What the next start does first.
    if (lv::finish_pending_restore(u"\\Program Files\\Lumivale")) ++finished;
    const std::string now = state(device_.root());
    if (backup) {
      // The archive is there whole, or not at all.
      if (fs::exists(out)) {
        const std::string bytes = read_all(out);
        std::string error;
        EXPECT_TRUE(lv::decode_backup({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, error))
            << "round " << round << ": " << error;
        fs::remove(out);
      }
      EXPECT_EQ(now, now_a ? state_a : state_b) << "round " << round;
      continue;
    }
    ASSERT_TRUE(now == state_a || now == state_b) << "round " << round << ": a mix\n" << now;
    now_a = now == state_a;
  }
  EXPECT_GT(cut, 0);
  std::printf("%d of 12 runs killed, %d restores finished from their journal\n", cut, finished);
}

}  // namespace
