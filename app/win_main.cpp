#include "app/win_main.h"

#include <memory>
#include <string>

#include "app/application.h"
#include "app/single_instance.h"
#include "app/starter.h"
#include "base/log.h"
#include "home/document.h"
#include "home/form_main.h"
#include "home/icons/home_kinds.h"
#include "platform/clock.h"
#include "platform/window/window.h"
#include "screens/screen_set.h"

namespace lv {

bool is_start_word(std::u16string_view command_line) {
  return command_line == u"run" || command_line == u"lock" || command_line == u"runsplash";
}

int win_main(std::u16string_view command_line_in, SessionMaker session_maker,
             const ScreenOpener& open_screen) {
  log() << platform::tick_count() << u"WinMain 0\n";
  const std::u16string command_line(command_line_in);
  log() << platform::tick_count() << u"WinMain 1\n";
  if (show_running_instance(command_line, kApplicationName)) return hand_over_failure().empty() ? 0 : 1;

  // A refused start ends before the screen opens: it shows nothing but the box.
  if (!is_start_word(command_line)) {
    platform::message_box(0, u"Please run links\n", kApplicationName, platform::mb_ok);
    log() << platform::tick_count() << u"WinMain 5\n";
    log().flush();
    return kRefusedExitCode;
  }
  if (open_screen && !open_screen()) return 1;

  log() << platform::tick_count() << u"WinMain 2\n";
  auto application = std::make_unique<Application>(std::u16string(kApplicationName));
  application->set_game_input(false);
  application->set_windowed(false);
  application->open_display(application->game_base().screen().orientation);
  log() << platform::tick_count() << u"WinMain 3\n";
  // The home screen's element kinds "icon_page" and "icon", beside the
  // toolkit's that the application registered.
  register_home_kinds();

  // The starter and the launcher document it creates (owned here, destroyed
  // after the starter) join this sequence once they exist.
  log() << platform::tick_count() << u"WinMain 4\n";
  if (application->game_base().main_window()) {
    auto session = session_maker ? session_maker(*application) : nullptr;
    // The launcher document outlives the starter, which destroys the forms
    // that listen to it.
    std::unique_ptr<Document> document;
    auto starter = session ? nullptr
                           : std::make_unique<Starter>(*application, command_line, document,
                                                       FormMain::factory(ScreenSet::factory()));
    application->run();
    starter.reset();
    document.reset();
    session.reset();
  } else {
    log() << u"WinMain no main window\n";
  }
  unregister_home_kinds();
  application.reset();
  log().flush();
  return 0;
}

}  // namespace lv
