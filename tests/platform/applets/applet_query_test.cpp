// Settings libraries asked in the helper process: what a good library
// answers, what becomes of one that crashes, aborts, ends the process,
// hangs, claims too many applets, writes past its record or answers slowly,
// and the records the answers travel in.
#include "platform/applet_query.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/unicode.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// Each query may take at most 600 ms and asks for 16-pixel icons; individual tests change limits_
// before calling query_library.
class AppletQueryTest : public testing_support::DeviceTest {
 protected:
  AppletQueryTest() {
    limits_.library_ms = 600;
    limits_.icon_size = 16;
  }
  void drop(const std::string& file) {
    // Copies a prebuilt library from the build's faulty-applets directory into the device's
    // \Windows, where query_library finds it by file name alone.
    std::filesystem::copy_file(std::filesystem::path(LUMIVALE_FAULTY_APPLETS_DIR) / file,
                               device_.host(u"\\Windows") / file);
  }
  AppletQueryLimits limits_;
};

TEST_F(AppletQueryTest, AGoodLibraryAnswersItsAppletsWithTheirPictures) {
  std::filesystem::copy_file(LUMIVALE_TEST_APPLET, device_.host(u"\\Windows") / "testapplet.cpl");
  const LibraryAnswer answer = query_library(u"testapplet.cpl", limits_);
  ASSERT_EQ(answer.status, LibraryStatus::ok) << answer.reason;
  EXPECT_EQ(answer.count, 2);
  ASSERT_EQ(answer.applets.size(), 2u);
  EXPECT_EQ(answer.applets[1].index, 1);
  EXPECT_EQ(answer.applets[1].name, u"Second Test Applet");
  EXPECT_EQ(answer.applets[1].info, u"Also dropped in");
  EXPECT_EQ(answer.applets[1].icon, 100u);
  ASSERT_TRUE(answer.applets[0].picture);
  EXPECT_EQ(answer.applets[0].picture->width, 16);
  // The helper's picture for applet 0 must match the 16-pixel image module_icon reads directly
  // from resource 100.
  EXPECT_EQ(answer.applets[0].picture->argb, module_icon(u"testapplet.cpl", 100, 16)->argb);
}

TEST_F(AppletQueryTest, LibrariesThatCannotServeSayWhy) {
  // A plain text file with a .cpl name exercises the not_loadable case; only the start of its
  // reason is fixed.
  std::ofstream(device_.host(u"\\Windows") / "text.cpl") << "not a library";
  struct Case {
    const char16_t* library;
    LibraryStatus status;
    std::string reason;
  };
  const Case cases[] = {
      {u"radioinit.cpl", LibraryStatus::init_failed, "initialisation failed"},
      {u"cplres.cpl", LibraryStatus::no_entry, "no CPlApplet"},
      {u"text.cpl", LibraryStatus::not_loadable, "not loadable: "},
      {u"missing.cpl", LibraryStatus::not_loadable, "not loadable: no library file missing.cpl"},
  };
  for (const Case& c : cases) {
    const LibraryAnswer answer = query_library(c.library, limits_);
    EXPECT_EQ(answer.status, c.status) << to_utf8(c.library) << ": " << answer.reason;
    EXPECT_TRUE(answer.reason.starts_with(c.reason)) << answer.reason;
    EXPECT_TRUE(answer.applets.empty());
    // Each of these failures counts as settled, unlike the not_asked case further down.
    EXPECT_TRUE(answer.settled());
  }
}

TEST_F(AppletQueryTest, AFaultyLibraryCostsOnlyItsHelperAndItsTime) {
  struct Case {
    std::string file;
    LibraryStatus status;
    std::string reason;  // the start of it
  };
  const Case cases[] = {
      {"init_crash.cpl", LibraryStatus::crashed, "crashed (signal 11, "},
      {"ctor_abort.cpl", LibraryStatus::crashed, "crashed (signal 6, "},
      {"exit_zero.cpl", LibraryStatus::crashed, "ended before answering (exit code 0)"},
      {"count_hangs.cpl", LibraryStatus::timed_out, "no answer within 600 ms"},
      {"overlong_write.cpl", LibraryStatus::bad_answer, "it wrote past the inquiry record of applet 0"},
      {"slow_inquiry.cpl", LibraryStatus::timed_out, "no answer within 600 ms"},
  };
  for (const Case& c : cases) {
    drop(c.file);
    const auto started = Clock::now();
    // Each faulty library must give its own status, a non-empty reason starting with the expected
    // text, and no applets, while the test process keeps running.
    const LibraryAnswer answer = query_library(from_utf8(c.file), limits_);
    const auto took = Clock::now() - started;
    EXPECT_EQ(answer.status, c.status) << c.file << ": " << answer.reason;
    EXPECT_TRUE(answer.reason.starts_with(c.reason)) << c.file << ": " << answer.reason;
    EXPECT_FALSE(answer.reason.empty()) << c.file;
    EXPECT_TRUE(answer.applets.empty()) << c.file;
    // The 1500 ms margin on top of library_ms bounds how long a hang or slow answer may cost,
    // including the time to stop the helper.
    EXPECT_LT(took, std::chrono::milliseconds(limits_.library_ms + 1500)) << c.file;
  }
}

TEST_F(AppletQueryTest, AHugeCountIsAskedOnlyUpToTheCap) {
  drop("huge_count.cpl");
  // With the cap at 8, only eight of the 0x7FFFFFFF reported applets are asked. count keeps the
  // reported value, while applets holds just the two that answered.
  limits_.max_applets = 8;
  const LibraryAnswer answer = query_library(u"huge_count.cpl", limits_);
  ASSERT_EQ(answer.status, LibraryStatus::ok) << answer.reason;
  EXPECT_EQ(answer.count, 0x7FFFFFFF);
  // Two applets describe themselves; the other six asked do not.
  ASSERT_EQ(answer.applets.size(), 2u);
  EXPECT_EQ(answer.applets[1].name, u"Second Faulty Applet");
}

TEST_F(AppletQueryTest, WithoutTheHelperNothingIsSaidAboutTheLibrary) {
  ::setenv("LUMIVALE_CPLQUERY", "/nonexistent/lumivale-cplquery", 1);
  const LibraryAnswer answer = query_library(u"cplmain.cpl", limits_);
  ::unsetenv("LUMIVALE_CPLQUERY");
  EXPECT_EQ(answer.status, LibraryStatus::not_asked);
  EXPECT_FALSE(answer.settled()) << "a missing helper is no fault of the library";
}

TEST_F(AppletQueryTest, TheShellShowsLibraryFilesWithoutLoadingThem) {
  // Loading this one aborts: were it loaded here, the test would end.
  drop("ctor_abort.cpl");
  std::filesystem::copy_file(LUMIVALE_TEST_APPLET, device_.host(u"\\Windows") / "testapplet.cpl");
  std::ofstream(device_.host(u"\\Windows") / "text.cpl") << "not a library";
  const auto faulty = shell_file_icon(u"\\Windows\\ctor_abort.cpl");
  const auto plain = shell_file_icon(u"\\Windows\\text.cpl");
  ASSERT_TRUE(faulty && plain);
  // A library that aborts on load and a file that is not a library get the same picture and shell
  // index, so neither is loaded in this process.
  EXPECT_EQ(faulty->argb, plain->argb) << "the shell's settings picture";
  EXPECT_EQ(shell_icon_index(u"\\Windows\\ctor_abort.cpl"), shell_icon_index(u"\\Windows\\text.cpl"));
  // A good library shows its own first icon, read by the helper.
  const auto own = shell_file_icon(u"\\Windows\\testapplet.cpl");
  ASSERT_TRUE(own);
  EXPECT_EQ(own->argb, module_icon(u"testapplet.cpl", 0)->argb);
}

TEST(AppletRecords, AnAnswerComesBackAsItWasWritten) {
  LibraryAnswer answer;
  answer.count = 3;
  answer.applets.push_back(
      {0, u"Tab\there \\ and \u00e9\u4e2d", u"Info", 7, IconPicture{2, 1, {0xFF010203, 0}}});
  answer.applets.push_back({2, u"No picture", u"", 0, std::nullopt});
  const auto back = parse_answer_records(answer_records(answer), 64);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->status, LibraryStatus::ok);
  EXPECT_EQ(back->count, 3);
  ASSERT_EQ(back->applets.size(), 2u);
  EXPECT_EQ(back->applets[0].name, answer.applets[0].name);
  ASSERT_TRUE(back->applets[0].picture);
  EXPECT_EQ(back->applets[0].picture->argb, answer.applets[0].picture->argb);
  EXPECT_FALSE(back->applets[1].picture);

  // A failed answer carries its status and reason, with no count and no applets.
  LibraryAnswer failed;
  failed.status = LibraryStatus::crashed;
  failed.reason = "crashed (signal 11)";
  const auto failed_back = parse_answer_records(answer_records(failed), 64);
  ASSERT_TRUE(failed_back);
  EXPECT_EQ(failed_back->status, LibraryStatus::crashed);
  EXPECT_EQ(failed_back->reason, failed.reason);
}

TEST(AppletRecords, MalformedRecordsAreNoAnswer) {
  // Parsing requires count first, then applets with unique indices below both the count and the
  // cap, well-formed escapes and numbers, pictures that hold width times height pixels, known line
  // kinds and statuses, and a complete "end" line.
  const char* cases[] = {
      "",
      "count\t1\n",                                               // no end
      "count\t1\napplet\t0\t1\tA\tB\nend",                        // cut mid-line
      "applet\t0\t1\tA\tB\ncount\t1\nend\n",                      // an applet before the count
      "count\t1\napplet\t1\t1\tA\tB\nend\n",                      // past the count
      "count\t100\napplet\t64\t1\tA\tB\nend\n",                   // past the cap
      "count\t2\napplet\t0\t1\tA\tB\napplet\t0\t1\tA\tB\nend\n",  // twice
      "count\t1\napplet\t0\t1\tA\\u00\tB\nend\n",                 // a cut escape
      "count\t1\napplet\t0\t1\tA\\x0041\tB\nend\n",               // not an escape
      "count\t1\napplet\t0\tx\tA\tB\nend\n",                      // not a number
      "count\t1\npicture\t1\t2\t2\t00\nend\n",                    // too few pixels
      "count\t1\npicture\t1\t999\t1\t00000000\nend\n",            // too wide
      "count\t1\nsomething\nend\n",                               // unknown
      "fail\tok\tnothing\nend\n",                                 // a failure that is none
      "fail\twhatever\tx\nend\n",                                 // an unknown status
  };
  // With a cap of 64, applet index 64 is refused even though the count is 100.
  for (const char* text : cases) EXPECT_FALSE(parse_answer_records(text, 64)) << text;
  // What follows the end is not read.
  EXPECT_TRUE(parse_answer_records("count\t0\nend\ngarbage", 64));
}

}  // namespace
