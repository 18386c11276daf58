// The phone console's verbs are one table: the console, a recording's phone
// lines, the monkey's draws, the help and the README all say the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/input_journal.h"
#include "platform/phone/phone_verbs.h"
#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"
#include "tools/input_recording.h"
#include "tools/monkey_stream.h"

namespace {

using testing_support::bin_path;
using testing_support::run_process;

std::string recording_line(const std::vector<std::string>& words) {
  std::string line = "phone";
  for (const auto& w : words) line += " " + platform::journal_word(w);
  return line;
}

class PhoneVocabulary : public testing_support::DeviceTest {};

// Each use is taken by the console exactly when a recording takes it.
TEST_F(PhoneVocabulary, TheConsoleAndARecordingTakeTheSameUses) {
  const struct {
    std::vector<std::string> words;
    bool taken;
  } cases[] = {
      {{"rotate", "090"}, true},  // leading zeros are a number's
      {{"rotate", "90"}, true},
      {{"rotate", "45"}, false},
      {{"rotate", "360"}, false},
      {{"sms", "007"}, true},
      {{"sms", "-0"}, false},  // digits only: no sign
      {{"sms", "+5"}, false},
      {{"sms", "99999"}, true},
      {{"sms", "100000"}, false},
      {{"signal", "100"}, true},
      {{"signal", ""}, false},
      {{"memory", "0000000000050"}, false},  // more than ten digits
      {{"battery", "unknown", "none"}, true},
      {{"battery", "50", "warm"}, false},
      {{"operator", "Net 4"}, true},
      {{"operator", "--none"}, true},
      {{"bluetooth", "discoverable"}, true},
      {{"wifi", "ON"}, false},
      {{"profile", "vibrate"}, true},
      {{"sleep"}, true},
      {{"wake", "now"}, false},
      {{"fly"}, false},
  };
  for (const auto& c : cases) {
    const std::string line = recording_line(c.words);
    const rec::Recording r = rec::parse_recording(line, "t.rec");
    EXPECT_EQ(r.errors.empty(), c.taken) << line << (r.errors.empty() ? "" : ": " + r.errors[0]);
    std::vector<std::string> argv = {bin_path("lumivale-ctl"), "--device", device_.root().string(), "phone"};
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    const auto console = run_process(argv);
    EXPECT_EQ(console.exit_code, c.taken ? 0 : 2) << line << ": " << console.err;
  }
}

// What the console writes to a recorder's journal reads back as the same event.
TEST_F(PhoneVocabulary, AConsoleEventRecordedReplays) {
  std::string error;
  const auto journal = platform::InputJournal::start(&error);
  ASSERT_NE(journal, nullptr) << error;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"rotate", "090"}, {"operator", "Net \"4\""}, {"rotate", "0"}}) {
    std::vector<std::string> argv = {bin_path("lumivale-ctl"), "--device", device_.root().string(), "phone"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_EQ(run_process(argv).exit_code, 0) << args[0];
  }
  const auto lines = journal->read();
  ASSERT_EQ(lines.size(), 3u);
  for (const auto& line : lines) {
    const rec::Recording r = rec::parse_recording(line.event, "journal");
    EXPECT_TRUE(r.errors.empty()) << line.event;
  }
  EXPECT_EQ(rec::parse_recording(lines[1].event, "journal").events.at(0).words,
            (std::vector<std::string>{"operator", "Net \"4\""}));
}

// The monkey only draws uses the table takes, and each of its verbs is drawn.
TEST(PhoneVocabularyTable, EveryDrawIsTakenAndEveryDrawnVerbComes) {
  rec::MonkeyRandom random(7);
  for (const auto& verb : platform::phone::phone_verbs()) {
    if (!verb.draw) continue;
    for (int i = 0; i < 200; ++i) {
      std::vector<std::string> words = {std::string(verb.name)};
      for (auto& w : verb.draw(random)) words.push_back(w);
      EXPECT_EQ(platform::phone::check_phone_words(words), "") << recording_line(words);
    }
  }
  rec::MonkeyStream stream(3, {0, 0, 0, 0, 100}, 240, 320, 0);
  std::set<std::string> seen;
  for (int i = 0; i < 2000; ++i) {
    const rec::MonkeyAction a = stream.next();
    ASSERT_EQ(a.events.size(), 1u) << a.line;
    seen.insert(a.events[0].words.at(0));
  }
  for (const auto& verb : platform::phone::phone_verbs())
    EXPECT_EQ(seen.count(std::string(verb.name)), verb.draw ? 1u : 0u) << verb.name;
}

// The help's synopsis of each verb line, "phone sms|email|im|missed|tasks N".
std::vector<std::string> help_synopses(const std::string& help) {
  std::vector<std::string> out;
  std::istringstream in(help);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("  phone ", 0) != 0) continue;
    std::string s = line.substr(2, line.find("  ", 2) - 2);
    out.push_back(s);
  }
  return out;
}

TEST(PhoneVocabularyTable, TheHelpAndTheReadmeListEveryVerb) {
  const std::string help = platform::phone::phone_verb_help();
  const auto synopses = help_synopses(help);
  // Every verb is named in its help line with its arguments.
  for (const auto& verb : platform::phone::phone_verbs()) {
    bool found = false;
    for (const auto& s : synopses) {
      const std::string names = s.substr(6, s.find(' ', 6) - 6);
      std::string rest = s.size() > 6 + names.size() ? s.substr(6 + names.size() + 1) : "";
      if (("|" + names + "|").find("|" + std::string(verb.name) + "|") != std::string::npos)
        found = rest == verb.args;
    }
    EXPECT_TRUE(found) << verb.name << "\n" << help;
  }
  // The README's synopsis block says what the help says, in its order.
  std::ifstream file(std::filesystem::path(LUMIVALE_SOURCE_DIR) / "README.md");
  std::vector<std::string> readme;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind("lumivale-ctl phone ", 0) != 0) continue;
    std::string s = line.substr(std::string("lumivale-ctl ").size());
    s = s.substr(0, s.find('#'));
    s.erase(s.find_last_not_of(' ') + 1);
    if (s != "phone") readme.push_back(s);
  }
  EXPECT_EQ(readme, synopses);
}

}  // namespace
