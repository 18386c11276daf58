// The start-up object: shows the splash, loads the language and the skin,
// makes the launcher document and the home screen, and afterwards answers
// the start words that later starts hand over ("run", "lock", "lockup",
// "runsplash"). It is the application's listener and refreshes the home
// screen every 10 seconds.
#pragma once

#include <memory>
#include <string>

#include "app/app_listener.h"
#include "base/active.h"
#include "home/main_form.h"
#include "skin/properties.h"

namespace lv {

class Application;
class Document;
class DocumentParts;
class SplashForm;

class Starter final : public AppListener, public TimerListener, public MainFormHost {
 public:
  static constexpr double kRefreshSeconds = 10.0;
  static constexpr double kLoadDelaySeconds = 0.1;

  // Runs the splash step and becomes the application's listener. The
  // document lands in `document_slot`, which the caller owns and destroys
  // after the starter.
  Starter(Application& application, std::u16string command_line, std::unique_ptr<Document>& document_slot,
          MainFormFactory make_main_form);
  ~Starter();

  MainForm* main_form() const { return main_form_.get(); }
  bool splash_showing() const { return splash_ != nullptr; }
  bool lock_requested() const { return lock_requested_; }
  bool first_screen() const { return first_screen_; }
  Properties& properties() { return main_properties_; }

  // ---- AppListener ------------------------------------------------------------
  void on_other_instance_started(const std::u16string& command_line) override;
  bool can_close() override { return true; }
  void on_resolution_changed() override;
  void on_help() override;
  void on_reload_request(ReloadKind kind) override;
  void on_deactivate() override;
  void on_activate() override;
  // End (CALL_END) returns to the home screen from any screen over it.
  bool on_key(const KeyEvent& event) override;
  // The contacts and calendar store's change notices go to the document.
  void on_window_message(uint32_t message, uint64_t wparam, int64_t lparam) override;
  // ---- TimerListener ----------------------------------------------------------
  void on_timer(Timer& timer) override;
  // ---- MainFormHost -----------------------------------------------------------
  void set_game_input(bool on) override;
  bool is_windowed() const override;
  void set_windowed(bool taskbar_shown) override;
  void reopen_display() override;
  void minimise() override;
  void quit() override;
  Size screen_size() const override;
  int orientation() const override;
  bool keypad_only() const override;

  // The device's own lock ("Lock" under HKEY_LOCAL_MACHINE\System\State is 1 or 2).
  static bool device_locked();

 private:
  // Windowed or full screen as the registry's "WindowedMode" says.
  void apply_windowed_mode();
  void splash_step();
  void load_sequence();
  void view_step(bool forced);
  void quit_with(std::u16string_view text);
  void broadcast(std::initializer_list<int> flags);
  void log_load_time();

  Application& application_;
  std::u16string command_line_;
  Properties main_properties_;
  Properties splash_properties_;
  std::unique_ptr<MainForm> main_form_;
  std::unique_ptr<SplashForm> splash_;
  std::unique_ptr<Document>& document_slot_;
  // The document's parts, reachable while the document is still being made
  // (notices that arrive between its steps are not lost).
  DocumentParts* document_parts_ = nullptr;
  MainFormFactory make_main_form_;
  Timer refresh_timer_;
  Timer load_timer_;
  bool lock_requested_ = false;
  bool first_screen_ = false;
  double load_stopwatch_ = 0;  // seconds of the tick count at the last "load time" line
  // The load step lets messages run; a start word handed over meanwhile must
  // not start it again inside itself (a second document while the first is
  // being built).
  bool loading_ = false;
};

}  // namespace lv
