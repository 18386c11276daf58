// Recorded input, replay and the monkey against real programs on temporary
// devices: a recording made with lumivale-ctl replays on a fresh device to the
// same screens, the monkey finds a planted crash again from its printed seed,
// and a short seeded stress run finds nothing.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <webp/demux.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <sstream>
#include <thread>

#include "tests/testing/process.h"
#include "tests/testing/temp_device.h"

namespace {

using namespace std::chrono_literals;
using testing_support::BackgroundProcess;
using testing_support::bin_path;
using testing_support::ProcessResult;
using testing_support::run_process;
namespace fs = std::filesystem;

std::string read_text(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

ProcessResult ctl(const fs::path& root, std::vector<std::string> args) {
  args.insert(args.begin(), {bin_path("lumivale-ctl"), "--device", root.string()});
  return run_process(args);
}

bool wait_for_home(const fs::path& root) {
  for (int i = 0; i < 300; ++i) {
    if (ctl(root, {"tree"}).out.find("page") != std::string::npos) return true;
    std::this_thread::sleep_for(100ms);
  }
  return false;
}

// The home screen shows the time to the minute: a test comparing screens
// starts early in a minute.
void wait_for_early_minute() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (local.tm_sec > 25) std::this_thread::sleep_for(std::chrono::seconds(61 - local.tm_sec));
}

class RecordReplay : public ::testing::Test {
 protected:
  void SetUp() override {
    first_ = testing_support::make_temp_dir("lumivale-rec-a-");
    second_ = testing_support::make_temp_dir("lumivale-rec-b-");
    files_ = testing_support::make_temp_dir("lumivale-rec-files-");
  }
  void TearDown() override {
    for (const auto& dir : {first_, second_}) fs::remove_all(dir);
    // The recording and the pictures of a failed comparison stay for a look.
    if (HasFailure()) {
      std::printf("the recording and screenshots are kept in %s\n", files_.c_str());
    } else {
      fs::remove_all(files_);
    }
  }
  // Waits for the screen to stop changing (three equal pictures 100 ms
  // apart, as replay waits for its marks) and saves it.
  void settled_screenshot(const fs::path& root, const fs::path& file) {
    std::this_thread::sleep_for(200ms);
    std::string previous;
    for (int i = 0, equal = 0; i < 40 && equal < 2; ++i) {
      ASSERT_EQ(ctl(root, {"screenshot", file.string()}).exit_code, 0);
      const std::string now = read_text(file);
      equal = now == previous ? equal + 1 : 0;
      previous = now;
      std::this_thread::sleep_for(100ms);
    }
  }
  fs::path first_, second_, files_;
};

TEST_F(RecordReplay, InputRecordedWithCtlReplaysOnAFreshDeviceToTheSameScreens) {
  wait_for_early_minute();
  const fs::path recording = files_ / "session.rec";
  {
    // The vga model keeps Bluetooth in a state value (no tray program that
    // starts on its own time), so both devices show the same icons.
    BackgroundProcess program(
        {bin_path("lumivale"), "--device", first_.string(), "--profile", "vga", "--headless", "run"});
    ASSERT_TRUE(wait_for_home(first_));
    // Nothing to record into yet: a mark says so.
    EXPECT_EQ(ctl(first_, {"mark", "early"}).exit_code, 1);
    BackgroundProcess recorder(
        {bin_path("lumivale-ctl"), "--device", first_.string(), "record", recording.string()});
    const fs::path journal = first_ / "system/journal" / (std::to_string(recorder.pid()) + ".journal");
    for (int i = 0; i < 100 && !fs::exists(journal); ++i) std::this_thread::sleep_for(50ms);
    // A page turned and back, the plus menu opened by its icon and closed by
    // its Cancel button, each once the screen is still (input during an
    // animation lands where the animation happens to be), and a message.
    // The message comes last: the home screen shows it at its next
    // five-second tick, whose phase differs from run to run.
    ASSERT_EQ(ctl(first_, {"key", "Right"}).exit_code, 0);
    settled_screenshot(first_, files_ / "recorded-turned.png");
    ASSERT_EQ(ctl(first_, {"mark", "turned"}).exit_code, 0);
    ASSERT_EQ(ctl(first_, {"drag", "80", "300", "400", "300", "200"}).exit_code, 0);
    settled_screenshot(first_, files_ / "recorded-back.png");
    ASSERT_EQ(ctl(first_, {"mark", "back"}).exit_code, 0);
    ASSERT_EQ(ctl(first_, {"tap", "60", "60"}).exit_code, 0);
    settled_screenshot(first_, files_ / "recorded-menu.png");
    ASSERT_EQ(ctl(first_, {"mark", "menu"}).exit_code, 0);
    ASSERT_EQ(ctl(first_, {"tap", "240", "592"}).exit_code, 0);
    settled_screenshot(first_, files_ / "recorded-end.png");
    ASSERT_EQ(ctl(first_, {"mark", "end"}).exit_code, 0);
    ASSERT_EQ(ctl(first_, {"phone", "sms", "3"}).exit_code, 0);
  }  // SIGTERM ends the recorder, which writes the file whole
  const std::string text = read_text(recording);
  for (const char* line :
       {" key Right down\n", " key Right up\n", " mark turned\n", " down 80 300\n", " move ", " up 400 300\n",
        " mark back\n", " down 60 60\n", " up 60 60\n", " mark menu\n", " down 240 592\n", " up 240 592\n",
        " mark end\n", " phone sms 3\n"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
  EXPECT_TRUE(fs::is_empty(first_ / "system/journal"));  // the recorder took its journal away

  BackgroundProcess program(
      {bin_path("lumivale"), "--device", second_.string(), "--profile", "vga", "--headless", "run"});
  ASSERT_TRUE(wait_for_home(second_));
  const fs::path shots = files_ / "replayed";
  const auto replay = ctl(second_, {"replay", recording.string(), "--screenshots", shots.string()});
  ASSERT_EQ(replay.exit_code, 0) << replay.err;
  for (const char* name : {"turned", "back", "menu", "end"}) {
    ASSERT_TRUE(fs::exists(shots / (std::string(name) + ".png"))) << name;
    EXPECT_TRUE(read_text(shots / (std::string(name) + ".png")) ==
                read_text(files_ / ("recorded-" + std::string(name) + ".png")))
        << name << ": the replayed screen differs from the recorded one";
  }
  // Each step changed the screen.
  EXPECT_NE(read_text(shots / "turned.png"), read_text(shots / "back.png"));
  EXPECT_NE(read_text(shots / "menu.png"), read_text(shots / "back.png"));
  EXPECT_NE(ctl(second_, {"phone"}).out.find("unread_sms_count 3"), std::string::npos);
}

TEST_F(RecordReplay, ReplayRefusesABadRecordingWithItsLinesAndChecksItsOptions) {
  const fs::path bad = files_ / "bad.rec";
  std::ofstream(bad) << "+0 tap 1 2\n+5 swipe 1 2\nkey NOPE\n";
  const auto r = ctl(first_, {"replay", bad.string()});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.err.find(bad.string() + ":2: error: unknown event 'swipe'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(bad.string() + ":3: error: no device key has the name 'NOPE'"), std::string::npos)
      << r.err;
  const std::vector<std::vector<std::string>> wrong = {
      {"replay"},
      {"replay", bad.string(), "--speed", "0"},
      {"replay", bad.string(), "--speed", "x"},
      {"record"},
      {"record", "a", "b"},
      {"mark", "../up"},
      {"monkey"},
      {"monkey", "--seed", "1"},
      {"monkey", "--seed", "-1", "--events", "5"},
      {"monkey", "--seed", "1", "--events", "5", "--pct-touch", "70", "--pct-key", "40"}};
  for (const auto& args : wrong) EXPECT_EQ(ctl(first_, args).exit_code, 2) << args[0] << " " << args.size();
  // A good recording against a device where nothing runs names the line.
  const fs::path good = files_ / "good.rec";
  std::ofstream(good) << "# nothing runs\n+0 tap 1 2\n";
  const auto none = ctl(first_, {"replay", good.string()});
  EXPECT_EQ(none.exit_code, 1);
  EXPECT_NE(none.err.find(good.string() + ":2: error: "), std::string::npos) << none.err;
}

#if defined(__SANITIZE_ADDRESS__)
#define LUMIVALE_TEST_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LUMIVALE_TEST_HAS_ASAN 1
#endif
#endif

TEST_F(RecordReplay, TheMonkeyFindsAPlantedCrashAndItsSeedFindsItAgain) {
#ifndef LUMIVALE_TEST_HAS_ASAN
  GTEST_SKIP() << "the planted fault is found by AddressSanitizer, which this build (coverage) leaves out";
#endif
  // The program's test-only fault: a press of "8" writes past a heap block.
  // Seed 7 presses it early, before any key that could bring another
  // program to the front (where the press would land instead, at a moment
  // that depends on how fast that program starts).
  setenv("LUMIVALE_PLANTED_FAULT_KEY", "8", 1);
  const auto run = [&](const fs::path& root, const fs::path& record) {
    return ctl(root, {"monkey", "--seed", "7", "--events", "400", "--throttle", "0", "--pct-key", "100",
                      "--start", "--record", record.string()});
  };
  const auto first = run(first_, files_ / "first.rec");
  const auto again = run(second_, files_ / "again.rec");
  unsetenv("LUMIVALE_PLANTED_FAULT_KEY");
  // "monkey: seed 7, event N; ...": the event the finding came at.
  const auto event_of = [](const std::string& out) {
    const std::string head = "monkey: seed 7, event ";
    const size_t at = out.find(head);
    return at == std::string::npos ? std::string()
                                   : out.substr(at + head.size(), out.find(';', at) - at - head.size());
  };
  const std::string a = event_of(first.out), b = event_of(again.out);
  ASSERT_FALSE(a.empty()) << first.out << first.err;
  ASSERT_FALSE(b.empty()) << again.out << again.err;
  EXPECT_EQ(first.exit_code, 1);
  // The sanitizer's report on the write past the block is shown.
  EXPECT_NE(first.out.find("SANITIZER REPORT at event " + a), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("device_input.cpp"), std::string::npos) << first.out;
  EXPECT_EQ(a, b) << "the same seed found the crash at another event";
  // The recording ends with the key that crashed the program.
  const std::string text = read_text(files_ / "first.rec");
  EXPECT_NE(text.find("# event " + a + "\n+0 key 8 down\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("# event " + std::to_string(std::stoi(a) + 1) + "\n"), std::string::npos);
}

// Driving a program that was running, the monkey tells an orderly end from
// a crash by the exit code the program left: ended in order (SIGTERM), the
// run stops without a finding; killed, it is reported as a crash.
TEST_F(RecordReplay, TheMonkeyDrivingARunningProgramTellsAnOrderlyEndFromACrash) {
  struct Case {
    int signal;
    int exit_code;
    const char* says;
  };
  for (const Case c :
       {Case{SIGTERM, 0, "no crash, hang or sanitizer report, then the program ended in order"},
        Case{SIGKILL, 1, "monkey: CRASH at event "}}) {
    auto program = std::make_unique<BackgroundProcess>(
        std::vector<std::string>{bin_path("lumivale"), "--device", first_.string(), "--headless", "run"});
    ASSERT_TRUE(wait_for_home(first_));
    auto monkey = std::async(std::launch::async, [&] {
      return ctl(first_, {"monkey", "--seed", "3", "--events", "100000", "--throttle", "20", "--pct-phone",
                          "100", "--record", (files_ / "attached.rec").string()});
    });
    std::this_thread::sleep_for(1500ms);
    ASSERT_EQ(::kill(program->pid(), c.signal), 0);
    const ProcessResult r = monkey.get();
    program.reset();
    EXPECT_EQ(r.exit_code, c.exit_code) << c.signal << r.out << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << c.signal << r.out;
  }
}

TEST_F(RecordReplay, AShortSeededStressRunFindsNothing) {
  // Long presses and drags take their time: few of them keep the run short.
  const auto r =
      ctl(first_, {"monkey", "--seed", "1", "--events", "2000", "--throttle", "0", "--pct-long", "1",
                   "--pct-drag", "5", "--start", "--record", (files_ / "stress.rec").string()});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("no crash, hang or sanitizer report"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("pages.db loads"), std::string::npos) << r.out;
}

// What the device shows, filmed: a page turn recorded as an animated WebP ends
// whole on Ctrl-C, a GIF of a fixed length plays its frames, and a replay
// films itself; each decodes with the format's own reader.
TEST_F(RecordReplay, ScreenRecordingsAreAnimatedPicturesThatEndWholeOnCtrlC) {
  BackgroundProcess program({bin_path("lumivale"), "--device", first_.string(), "--headless", "run"});
  ASSERT_TRUE(wait_for_home(first_));
  const fs::path webp = files_ / "turn.webp";
  {
    BackgroundProcess film({bin_path("lumivale-ctl"), "--device", first_.string(), "screenrecord",
                            webp.string(), "--seconds", "60", "--fps", "10"});
    std::this_thread::sleep_for(700ms);
    ASSERT_EQ(ctl(first_, {"key", "Right"}).exit_code, 0);
    std::this_thread::sleep_for(700ms);
    ASSERT_EQ(ctl(first_, {"drag", "40", "200", "200", "200", "300"}).exit_code, 0);
    std::this_thread::sleep_for(700ms);
    ::kill(film.pid(), SIGINT);
    ASSERT_TRUE(testing_support::wait_until([&] { return fs::exists(webp); }, 20s));
  }
  const std::string bytes = read_text(webp);
  WebPData data{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
  WebPAnimDecoderOptions options;
  ASSERT_TRUE(WebPAnimDecoderOptionsInit(&options));
  WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
  ASSERT_NE(decoder, nullptr) << "not an animated WebP: " << webp;
  WebPAnimInfo info;
  ASSERT_TRUE(WebPAnimDecoderGetInfo(decoder, &info));
  EXPECT_EQ(info.canvas_width, 240u);
  EXPECT_EQ(info.canvas_height, 320u);
  EXPECT_GE(info.frame_count, 3u) << "a page turn and back are several frames";
  int last_time = 0;
  uint8_t* pixels = nullptr;
  while (WebPAnimDecoderHasMoreFrames(decoder))
    ASSERT_TRUE(WebPAnimDecoderGetNext(decoder, &pixels, &last_time));
  // The frames keep the device's timing: the film lasts about as long as it ran.
  EXPECT_GE(last_time, 1500);
  EXPECT_LE(last_time, 20000);
  WebPAnimDecoderDelete(decoder);

  const fs::path gif = files_ / "short.gif";
  auto filming = std::async(std::launch::async, [&] {
    return ctl(first_, {"screenrecord", gif.string(), "--seconds", "2", "--fps", "5"});
  });
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(ctl(first_, {"key", "Left"}).exit_code, 0);
  const ProcessResult filmed = filming.get();
  ASSERT_EQ(filmed.exit_code, 0) << filmed.err;
  int error = 0;
  GifFileType* file = DGifOpenFileName(gif.c_str(), &error);
  ASSERT_NE(file, nullptr) << GifErrorString(error);
  ASSERT_EQ(DGifSlurp(file), GIF_OK) << GifErrorString(file->Error);
  EXPECT_EQ(file->SWidth, 240);
  EXPECT_GE(file->ImageCount, 2);
  DGifCloseFile(file, &error);

  const fs::path recording = files_ / "taps.rec";
  {
    std::ofstream out(recording);
    out << "+200 key Right\n+800 key Left\n";
  }
  const fs::path replay = files_ / "replay.webp";
  const ProcessResult replayed = ctl(first_, {"replay", recording.string(), "--video", replay.string()});
  ASSERT_EQ(replayed.exit_code, 0) << replayed.err;
  EXPECT_GT(fs::file_size(replay), 0u);

  // Wrong uses are refused before anything is recorded.
  EXPECT_EQ(ctl(first_, {"screenrecord", (files_ / "x.jpg").string()}).exit_code, 2);
  EXPECT_EQ(ctl(first_, {"screenrecord", (files_ / "x.gif").string(), "--fps", "0"}).exit_code, 2);
  EXPECT_EQ(ctl(first_, {"screenrecord", (files_ / "missing" / "x.gif").string()}).exit_code, 1);
  EXPECT_EQ(ctl(first_, {"replay", recording.string(), "--video", "x.png"}).exit_code, 2);
}

}  // namespace
