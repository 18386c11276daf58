// The seam between the start-up object and the home screen: the starter
// makes the main form through a MainFormFactory and uses it only through
// MainForm, so the tests can put a main form of their own in.
#pragma once

#include <functional>
#include <memory>

#include "gfx/geometry.h"

namespace lv {

class ElementFormStack;
class Form;
class LockScreen;
class Properties;

// What the home screen needs from the application frame above it.
class MainFormHost {
 public:
  virtual void set_game_input(bool on) = 0;
  virtual bool is_windowed() const = 0;
  virtual void set_windowed(bool taskbar_shown) = 0;
  // Opens the display again in the current orientation (leaving windowed mode).
  virtual void reopen_display() = 0;
  virtual void minimise() = 0;
  // Ends the application's main loop.
  virtual void quit() = 0;
  // The screen in pixels and its orientation in quarter turns.
  virtual Size screen_size() const = 0;
  virtual int orientation() const = 0;
  // A phone without a touch screen: the pad alone moves over the icons.
  virtual bool keypad_only() const { return false; }

 protected:
  ~MainFormHost() = default;
};

class MainForm {
 public:
  virtual ~MainForm() = default;
  virtual Form& form() = 0;
  virtual LockScreen& lock_screen() = 0;
  // The gesture guide shown in place of the home screen.
  virtual void show_guide(bool on) = 0;
  virtual bool guide_showing() const = 0;
  // Opens "%app_path%/help/" + the language's "Help_link".
  virtual void open_help() = 0;
  // The End key: back to the home screen from any screen over it (menus,
  // the screens it opened, editing); nothing while the phone is locked.
  virtual void go_home() {}
  // Reads the settings it keeps in the registry again (a restored backup).
  virtual void reread_settings() {}
};

using MainFormFactory = std::function<std::unique_ptr<MainForm>(Properties& properties,
                                                                ElementFormStack& stack, MainFormHost& host)>;

}  // namespace lv
