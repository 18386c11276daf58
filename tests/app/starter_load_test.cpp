// The start-up object when a start word is handed over while the load step
// lets messages run. One application per test binary, as in
// starter_test.cpp, so this runs in a binary of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "app/application.h"
#include "app/starter.h"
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

// A start word handed over while the load step lets messages run (here:
// while the home screen is being made) is answered by the load under way;
// it does not start the load again.
TEST_F(StarterTest, RunDuringTheLoadStepDoesNotLoadAgain) {
  const MainFormFactory make_home = FormMain::factory(nullptr);
  bool handed_over = false;
  starter_ = std::make_unique<Starter>(
      *app_, u"run", document_, [&](Properties& properties, ElementFormStack& stack, MainFormHost& host) {
        if (!handed_over) starter_->on_other_instance_started(u"run");
        handed_over = true;
        return make_home(properties, stack, host);
      });
  ASSERT_TRUE(pump_until_home());
  const Document* document = document_.get();
  for (int i = 0; i < 30; ++i) {  // long enough for a restarted load step
    app_->pump();
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(count(log_text(), "FormSplast life 2"), 1u);
  EXPECT_EQ(document_.get(), document);
  EXPECT_TRUE(starter_->main_form()->form().is_open());
}

}  // namespace
}  // namespace lv
