// The start-up object in this process: the splash, the load sequence and the
// start words handed over while it runs. One application per test binary:
// the frame's window classes and scheduler stay registered for the process.
#include "app/starter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/application.h"
#include "base/log.h"
#include "base/registry.h"
#include "home/document.h"
#include "home/form_main.h"
#include "home/icons/home_kinds.h"
#include "platform/window/window.h"
#include "tests/testing/temp_device.h"

namespace lv {
namespace {

using namespace std::chrono_literals;

class StarterTest : public testing_support::DeviceTest {
 protected:
  StarterTest() {
    reg_write_dword(u"HKEY_CURRENT_USER\\Software\\NELM", u"Log", 1);
    app_ = std::make_unique<Application>(u"Lumivale");
    app_->game_base().set_display_layer_opener(nullptr);  // frames in windowed mode
    register_home_kinds();
  }
  ~StarterTest() override {
    starter_.reset();
    document_.reset();
    unregister_home_kinds();
    app_.reset();
  }
  void start(const char16_t* word) {
    starter_ = std::make_unique<Starter>(*app_, word, document_, FormMain::factory(nullptr));
  }
  // Runs the loop's messages until the home screen exists (at most 10 s).
  bool pump_until_home() {
    for (int i = 0; i < 1000 && !starter_->main_form(); ++i) {
      app_->pump();
      std::this_thread::sleep_for(10ms);
    }
    return starter_->main_form() != nullptr;
  }
  std::string log_text() {
    log().flush();
    std::string text;
    std::FILE* file = std::fopen(device_.host(log_file_path()).c_str(), "rb");
    if (!file) return text;
    for (int lo, hi; (lo = std::fgetc(file)) != EOF && (hi = std::fgetc(file)) != EOF;)
      if (hi == 0) text.push_back(static_cast<char>(lo));
    std::fclose(file);
    return text;
  }
  static size_t count(const std::string& text, const std::string& needle) {
    size_t n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
  }

  std::unique_ptr<Application> app_;
  std::unique_ptr<Document> document_;
  std::unique_ptr<Starter> starter_;
};

TEST_F(StarterTest, RunDuringTheSplashStartsItAgainAndLaterWordsReachTheHomeScreen) {
  start(u"run");
  EXPECT_TRUE(starter_->splash_showing());
  EXPECT_EQ(starter_->main_form(), nullptr);
  starter_->on_other_instance_started(u"run");  // before the load step ran
  EXPECT_TRUE(starter_->splash_showing());
  ASSERT_TRUE(pump_until_home());
  const std::string log = log_text();
  const size_t loaded = log.find("FormSplast life 2");
  ASSERT_NE(loaded, std::string::npos) << log;
  // The splash was shown twice, and the home screen made once.
  EXPECT_EQ(count(log.substr(0, loaded), "add modal form"), 2u) << log;
  EXPECT_EQ(count(log, "FormSplast life 2"), 1u);
  EXPECT_TRUE(starter_->main_form()->form().is_open());

  // Later start words reach the home screen.
  EXPECT_FALSE(starter_->main_form()->lock_screen().locked());
  starter_->on_other_instance_started(u"lock");
  EXPECT_TRUE(starter_->main_form()->lock_screen().locked());
  // "lockup" on a device that is not locked leaves the panel to the slider.
  starter_->on_other_instance_started(u"lockup");
  EXPECT_TRUE(starter_->main_form()->lock_screen().locked());
}

}  // namespace
}  // namespace lv
