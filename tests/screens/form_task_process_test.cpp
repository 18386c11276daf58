// The task list over real programs: three stand-in programs run on the
// device; the list shows them with their pictures, stop asks one to close
// and it leaves the list when its process ends; one that ignores the request
// keeps its wait mark until it gives in.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/programs/process.h"
#include "platform/programs/program_start.h"
#include "platform/programs/program_switches.h"
#include "platform/window/window.h"
#include "screens/device_task_source.h"
#include "screens/form_task.h"
#include "screens/task_list_element.h"
#include "tests/base/test_log_reader.h"
#include "tests/home/icons/icon_fixture.h"
#include "ui/element_form_stack.h"

namespace lv {
namespace {

using namespace std::chrono_literals;

class TaskListProcesses : public testing_support::IconTest {
 protected:
  void SetUp() override {
    IconTest::SetUp();
    ASSERT_TRUE(load_bundled_skin());
    stack_.set_screen_size({240, 320});
  }
  void TearDown() override {
    form_.reset();
    IconTest::TearDown();
  }
  uint32_t start(std::u16string_view program, std::u16string_view command_line = u"") {
    const auto pid = platform::start_program_process(program, command_line);
    EXPECT_TRUE(pid);
    return pid.value_or(0);
  }
  // Runs frames (as the main loop does) until `done` holds, up to `limit`.
  bool frames_until(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    for (auto end = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < end;) {
      stack_.tick(0.02);
      RenderSurface surface(Size{240, 320});
      stack_.render(surface);
      if (done()) return true;
      std::this_thread::sleep_for(20ms);
    }
    return done();
  }
  int task_titled(std::u16string_view title) const {
    for (int i = 0; i < form_->table().size(); ++i)
      if (form_->table().at(i)->title == title) return i;
    return -1;
  }
  TaskListElement& row_of(int task) {
    return dynamic_cast<TaskListElement&>(*form_->list()->item_at_index(task / form_->columns()));
  }
  void stop(int task) {
    ButtonElement& button = row_of(task).stop_button(task % form_->columns());
    button.listener()->on_click(button, {});
    form_->after_input();
  }

  ElementFormStack stack_;
  std::unique_ptr<FormTask> form_;
};

TEST_F(TaskListProcesses, StoppedProgramsLeaveTheListWhenTheyEnd) {
  const uint32_t notes = start(u"\\Windows\\notes.exe");
  const uint32_t calc = start(u"\\Windows\\calc.exe");
  const uint32_t calendar = start(u"\\Windows\\poutlook.exe", u"calendar");
  ASSERT_TRUE(platform::set_ignore_close(u"calc.exe", true));
  form_ = std::make_unique<FormTask>(properties_, stack_, std::make_unique<DeviceTaskSource>(),
                                     std::make_unique<DeviceTaskIcons>());
  ASSERT_TRUE(frames_until([&] {
    int shown = 0;
    for (const auto& w : platform::top_level_windows())
      shown += w.visible && (w.process_id == notes || w.process_id == calc || w.process_id == calendar);
    return shown == 3;
  }));
  // The Pocket Outlook pictures come from the device's resource library at once.
  for (const char16_t* cls : {u"Calendar", u"Tasks Application", u"MSContactsUI"})
    EXPECT_NE(form_->table().class_icon(cls), nullptr) << platform::to_utf8(cls);
  const IconHandle calendar_picture = form_->table().class_icon(u"Calendar");
  form_->open({200, 40});
  // Exactly the three programs (the desktop is never listed), by title, with pictures.
  std::vector<std::u16string> titles;
  for (const auto& t : form_->table().tasks()) titles.push_back(t.title);
  ASSERT_EQ(titles, (std::vector<std::u16string>{u"Calculator", u"Calendar", u"Notes"}));
  for (const auto& t : form_->table().tasks()) EXPECT_NE(t.icon, nullptr) << platform::to_utf8(t.title);
  EXPECT_EQ(form_->table().at(0)->program_path, u"\\Windows\\calc.exe");
  EXPECT_EQ(form_->table().at(1)->icon, calendar_picture);
  EXPECT_NE(form_->table().at(1)->icon, form_->table().at(2)->icon);
  ASSERT_TRUE(frames_until([&] { return form_->list()->item_at_index(0) != nullptr; }));

  // Notes is asked to close: its slot waits, then it leaves the list.
  stop(task_titled(u"Notes"));
  EXPECT_TRUE(row_of(2).waiting(2));
  EXPECT_TRUE(frames_until([&] { return task_titled(u"Notes") < 0; }));
  EXPECT_TRUE(form_->closing().empty());
  // The window goes a moment before its process ends.
  if (const auto process = platform::open_process(notes, platform::process_access::synchronize)) {
    EXPECT_EQ(process->wait(10000), platform::WaitResult::ended);
  }

  // The calculator ignores the request and keeps its mark.
  stop(task_titled(u"Calculator"));
  frames_until([] { return false; }, 600ms);
  ASSERT_EQ(task_titled(u"Calculator"), 0);
  EXPECT_TRUE(row_of(0).waiting(0));
  EXPECT_TRUE(form_->table().is_running(0));
  // Until it gives in: asked again, it goes.
  ASSERT_TRUE(platform::set_ignore_close(u"calc.exe", false));
  stop(task_titled(u"Calculator"));
  EXPECT_TRUE(frames_until([&] { return task_titled(u"Calculator") < 0; }));
  EXPECT_TRUE(form_->closing().empty());
  EXPECT_EQ(task_titled(u"Calendar"), 0);

  // Switching brings the calendar to the front and closes the list.
  ButtonElement& calendar_button = row_of(0).task_button(0);
  calendar_button.listener()->on_click(calendar_button, {});
  form_->after_input();
  EXPECT_EQ(platform::window_process_id(platform::get_foreground_window()), calendar);
  EXPECT_FALSE(form_->showing());
  ASSERT_TRUE(platform::post_message(platform::get_foreground_window(), platform::msg::close));

  // Nobody was killed: each program said how it took its requests.
  const std::string output = testing_support::read_bytes(device_.root() / "system" / "programs.log");
  EXPECT_NE(output.find("close ignored"), std::string::npos) << output;
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;
}

}  // namespace
}  // namespace lv
