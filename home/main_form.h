// The seam between the start-up object and the home screen: the starter
// makes the main form through a MainFormFactory and uses it only through
// MainForm, so the full home screen (icon pages, menus, secondary screens)
// and the stand-in used until it exists plug in the same way.
#pragma once

#include <functional>
#include <memory>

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
};

using MainFormFactory = std::function<std::unique_ptr<MainForm>(Properties& properties,
                                                                ElementFormStack& stack, MainFormHost& host)>;

}  // namespace lv
