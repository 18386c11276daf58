/*
 * Drives the start-up from the message loop. The constructor shows the splash and arms a short
 * load timer. When that timer fires, load_sequence loads the language and the skin, builds the
 * document into the caller's slot and the main form through the factory, and then view_step shows
 * the home screen or the guide. Start words handed over by later starts arrive in
 * on_other_instance_started, which re-enters the splash or view step. While the application is
 * active, the refresh timer sends the document a tick every kRefreshSeconds.
 */
#include "app/starter.h"

#include "app/application.h"
#include "base/datetime.h"
#include "base/log.h"
#include "base/registry.h"
#include "home/catalogue_parts.h"
#include "home/document.h"
#include "home/lock_screen.h"
#include "home/user_backup.h"
#include "platform/clock.h"
#include "platform/window/window.h"
#include "skin/language.h"
#include "ui/element_form_stack.h"
#include "ui/form.h"

namespace lv {

namespace {

constexpr std::u16string_view kStarterKey = u"HKEY_CURRENT_USER\\Software\\NELM\\Lumivale";
constexpr std::u16string_view kCaption = u"Lumivale";
constexpr std::u16string_view kNoLanguages =
    u"No languages, please reinstall\nНе найдены языковые файлы, нужна переустановка\n";

// The tick count in milliseconds, as seconds. It is used only for the load time lines, so only the
// difference between two calls matters.
double seconds_now() {
  return platform::tick_count() / 1000.0;
}

// The value is returned only when the read reports success, so a failed read gives `fallback`. For
// example, read_dword(u"FirstScreen", 1) gives 1 when nothing was written yet.
uint32_t read_dword(std::u16string_view name, uint32_t fallback) {
  uint32_t value = fallback;
  if (!reg_read_dword(kStarterKey, name, value)) return fallback;
  return value;
}

// Between the document's long construction steps the splash keeps moving.
// The contacts and calendar follow the store through the main window; the
// catalogues read the device's settings libraries and the shell's icons.
class StarterDocumentParts final : public CatalogueParts {
 public:
  explicit StarterDocumentParts(Application& application)
      : CatalogueParts(application.game_base().main_window(), device_applet_asker(), shell_icon_source(),
                       shell_icon_source()),
        application_(application) {}
  // The document calls this between its long steps. Pumping here lets the splash animate and lets
  // handed-over start words arrive, which is why load_sequence guards itself with loading_.
  void let_messages_run() override { application_.pump(); }

 protected:
  // The user's choice: drawing in the window because the display refused
  // the screen is not kept for the next start.
  bool windowed() const override {
    // Windowed because the display refused the screen gives false, so only a window the user chose
    // counts.
    return application_.is_windowed() && !application_.game_base().display_refused();
  }

 private:
  Application& application_;
};

}  // namespace

// The splash screen: the "Splash" node with its animated wait mark.
class SplashForm final : public Form {
 public:
  // Construction opens the form at once, so splash_step only has to create one to display it.
  SplashForm(Properties& properties, ElementFormStack& stack) : Form(properties, stack, u"Splash") {
    build();
    log() << u"add modal form\n";
    show(true, true);
  }
  // Resetting splash_ alone takes the splash off the form stack.
  ~SplashForm() override { close(false); }

 private:
  void bind_parts() override { root().require_child(u"iphoneWait"); }
};

Starter::Starter(Application& application, std::u16string command_line,
                 std::unique_ptr<Document>& document_slot, MainFormFactory make_main_form)
    : application_(application),
      command_line_(std::move(command_line)),
      document_slot_(document_slot),
      make_main_form_(std::move(make_main_form)),
      refresh_timer_(*this),
      load_timer_(*this) {
  load_stopwatch_ = seconds_now();
  log() << u"load time " << 0.0 << u" cmd_line=" << command_line_ << u"\n";
  refresh_timer_.start(kRefreshSeconds);
  // FirstScreen is cleared on the first "runsplash" start, so the guide shows once. A stored 1 (or
  // none) sets first_screen_ and writes 0, and the next "runsplash" start then reads 0.
  if (command_line_ == u"runsplash" && read_dword(u"FirstScreen", 1) != 0) {
    first_screen_ = true;
    reg_write_dword(kStarterKey, u"FirstScreen", 0);
  }
  // splash_step arms load_timer_ for kLoadDelaySeconds, so the heavy load runs from the message
  // loop after the splash has had a chance to draw.
  splash_step();
  // Registered last: from here on, handed-over start words and activation notices reach this
  // object.
  application_.set_listener(this);
}

Starter::~Starter() {
  // The listener is cleared only if it is still this starter, so a listener set by someone else in
  // the meantime stays.
  if (&application_.listener() == this) application_.set_listener(nullptr);
  load_timer_.cancel();
  refresh_timer_.cancel();
  // The splash is destroyed before the main form. The document in document_slot_ is left for the
  // caller to reset afterwards.
  splash_.reset();
  main_form_.reset();
}

bool Starter::device_locked() {
  uint32_t value = 0;
  // Only 1 and 2 count as locked. A read that fails without writing value leaves 0, which counts
  // as unlocked.
  reg_read_dword(u"HKEY_LOCAL_MACHINE\\System\\State", u"Lock", value);
  log() << u"lock device status is: " << static_cast<unsigned long long>(value) << u"\n";
  return value == 1 || value == 2;
}

// The box is shown before the quit message is posted. Callers return right after this call.
void Starter::quit_with(std::u16string_view text) {
  platform::message_box(application_.game_base().main_window(), text, kCaption, platform::mb_ok);
  platform::post_quit_message(0);
}

void Starter::splash_step() {
  if (loading_) return;  // the load under way shows what was asked
  // The splash needs an ElementFormStack. Any other stack, or a splash skin that does not load,
  // ends the program with the no-languages text.
  auto* stack = dynamic_cast<ElementFormStack*>(&application_.form_stack());
  if (!stack || !splash_properties_.load_skin(u"%app_path%/skins/bin/splash.skin",
                                              application_.game_base().screen().scale_shift)) {
    quit_with(kNoLanguages);
    return;
  }
  // The old splash is destroyed before a new one is made, so two splash forms are never on the
  // stack at once.
  splash_.reset();
  splash_ = std::make_unique<SplashForm>(splash_properties_, *stack);
  application_.game_base().log_next_frame(u"splash");
  // Timer::start cancels a pending run, so repeated start words before the timer fires just push
  // the load back.
  load_timer_.start(kLoadDelaySeconds);
}

void Starter::load_sequence() {
  if (loading_) return;
  loading_ = true;
  // The guard clears loading_ on every return path, the early quits included.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{loading_};
  // A start word arriving during a pump finds loading_ set, so its splash_step returns at once.
  application_.pump();
  // A restore cut short lands whole before anything of it is read.
  finish_pending_restore(launcher_folder());
  // No translated text exists before the language loads, so this failure uses the fixed text. A
  // later skin failure can already use the language's "NoSkins" text.
  if (!load_user_language(main_properties_.language(), u"Lumivale", 0x0409)) {
    quit_with(kNoLanguages);
    return;
  }
  application_.pump();
  if (!load_user_skin(main_properties_, application_.game_base().screen().scale_shift)) {
    quit_with(main_properties_.text(u"NoSkins"));
    return;
  }
  application_.pump();
  log() << u"FormSplast life 2\n";
  // The main form listens to the document: it goes first.
  main_form_.reset();
  // The pointer is cleared before the old document dies, so window messages never reach freed
  // parts.
  document_parts_ = nullptr;
  document_slot_.reset();
  auto parts = std::make_unique<StarterDocumentParts>(application_);
  // The raw pointer is taken before ownership moves. on_window_message can therefore reach the
  // parts while Document's constructor is still running and pumping.
  document_parts_ = parts.get();
  document_slot_ = std::make_unique<Document>(std::move(parts));

  // The mode is applied after the document exists and before the main form is built.
  apply_windowed_mode();

  application_.pump();
  auto* stack = dynamic_cast<ElementFormStack*>(&application_.form_stack());
  // Without that kind of stack or a factory, main_form_ stays empty and view_step does nothing,
  // but the splash is still closed.
  if (stack && make_main_form_)
    build_with_skin_fallback(main_properties_,
                             [&] { main_form_ = make_main_form_(main_properties_, *stack, *this); });
  application_.pump();
  if (splash_) splash_->close(true);
  view_step(false);
}

// forced is true only for a "run" word while a main form exists. With the guide up, an unforced
// call shows the guide and returns before the lock and the load time line, while a forced call
// hides the guide and shows the main form.
void Starter::view_step(bool forced) {
  log() << u"view\n";
  if (!main_form_) return;
  Form& form = main_form_->form();
  const auto show_main = [&] {
    log() << u"add modal form\n";
    form.show(false, true);
  };
  // On the first screen the main form stays closed, so the guide is shown alone.
  if (!first_screen_ && !form.is_open()) show_main();
  log() << u"before to front1\n";
  // This skips coming to the front only when a lock was asked for and the device itself is
  // unlocked. For example, "lock" with Lock at 0 skips it.
  if (!lock_requested_ || device_locked()) {
    log() << u"to front1\n";
    application_.bring_to_front();
  }
  if (first_screen_) {
    if (!forced) {
      main_form_->show_guide(true);
      return;
    }
    main_form_->show_guide(false);
    show_main();
  }
  log() << u"is lock :" << lock_requested_ << u"\n";
  if (lock_requested_) {
    log() << u"lock " << device_locked() << u"\n";
    main_form_->lock_screen().lock(true);
  }
  application_.game_base().log_next_frame(u"home");
  const double now = seconds_now();
  log() << u"load time " << (now - load_stopwatch_) << u"\n";
  // Each load time line measures from the previous one, not from the start.
  load_stopwatch_ = now;
}

void Starter::on_other_instance_started(const std::u16string& command_line) {
  log() << DateTime::now().time_text(true) << u" on_other_instance_started1:" << command_line << u"\n";
  // Each branch below compares the whole command line, so at most one of them runs. Any other word
  // only reaches the bring-to-front step at the end.
  command_line_ = command_line;
  lock_requested_ = false;
  // This keeps first_screen_ in step with the guide, so a "run" after the guide was closed does
  // not show it again.
  if (main_form_) first_screen_ = main_form_->guide_showing();
  if (command_line_ == u"lock") {
    lock_requested_ = true;
    // Without a main form the word goes to splash_step, which returns at once during a load. The
    // load reads lock_requested_ later, when it reaches view_step.
    main_form_ ? view_step(false) : splash_step();
  }
  if (command_line_ == u"run") {
    lock_requested_ = false;
    if (main_form_) {
      log() << u"run on view\n";
      view_step(true);
    } else {
      splash_step();
    }
  }
  if (command_line_ == u"lockup") {
    log() << u"Starter lockup\n";
    if (document_slot_) {
      broadcast({DocumentEvent::lock_state_changed});
      if (device_locked() && main_form_) main_form_->lock_screen().lock(false);
    }
  }
  if (command_line_ == u"runsplash") {
    // Unlike the constructor, this reads FirstScreen without clearing it.
    first_screen_ = read_dword(u"FirstScreen", 1) != 0;
    main_form_ ? view_step(false) : splash_step();
  }
  log() << u"before to front2\n";
  // A locked device keeps its own screen in front.
  if (device_locked()) return;
  log() << u"to front2\n";
  application_.bring_to_front();
}

void Starter::broadcast(std::initializer_list<int> flags) {
  if (!document_slot_) return;
  DocumentEvent event;
  // All flags go into one event, so each call makes one broadcast. Nothing is sent before the
  // document exists.
  for (int flag : flags) event.set(static_cast<DocumentEvent::Flag>(flag));
  document_slot_->broadcast(event);
}

void Starter::on_timer(Timer& timer) {
  // The load timer is not re-armed here. Any other timer is the refresh timer, which re-arms
  // itself and gives a tick every kRefreshSeconds.
  if (&timer == &load_timer_) {
    load_sequence();
    return;
  }
  broadcast({DocumentEvent::tick});
  refresh_timer_.start(kRefreshSeconds);
}

void Starter::on_window_message(uint32_t message, uint64_t wparam, int64_t lparam) {
  // This goes through the parts pointer, not document_slot_, so notices that arrive while Document
  // is being constructed still land.
  if (document_parts_) document_parts_->on_window_message(message, wparam, lparam);
}

void Starter::on_activate() {
  // The first tick comes 0.1 s after activation. on_deactivate cancels the timer, so no ticks run
  // while the application is inactive.
  refresh_timer_.start(0.1);
  if (!document_slot_) return;
  broadcast({DocumentEvent::refresh_list, DocumentEvent::tick, DocumentEvent::refresh_tasks,
             DocumentEvent::refresh_contacts, DocumentEvent::refresh_files});
  // The windowed mode the user chose; a display that refused the screen
  // keeps its own.
  if (application_.is_windowed() && !application_.game_base().display_refused()) {
    application_.set_soft_key_bar_visible(false);
    application_.set_windowed(true);
  }
}

void Starter::on_deactivate() {
  refresh_timer_.cancel();
}

void Starter::on_resolution_changed() {
  // Drawing in the window only because the display refused the last turn:
  // this turn may suit it again.
  if (!application_.is_windowed() || application_.game_base().display_refused())
    application_.open_display(current_display_config().orientation);
  broadcast({DocumentEvent::relayout});
}

void Starter::apply_windowed_mode() {
  // A nonzero WindowedMode goes windowed. A zero value leaves windowed mode and reopens the
  // display in its current orientation; full screen is left alone.
  if (read_dword(u"WindowedMode", 0) != 0) {
    // The bar's state first: set_windowed lays the window out with it.
    application_.set_soft_key_bar_visible(false);
    application_.set_windowed(true);
  } else if (application_.is_windowed()) {
    // A display that refuses the screen leaves the frames to the window
    // (GameBase::open_display).
    application_.set_windowed(false);
    application_.open_display(application_.game_base().screen().orientation);
  }
}

void Starter::on_reload_request(ReloadKind kind) {
  if (!main_form_) return;  // the start-up reads them anyway
  if (kind == ReloadKind::restore) {
    // The restore has put everything in place (or left its journal, which
    // lands now): the settings name the language and the skin, and the
    // rebuilt home screen reads the pages.
    log() << u"reload restored data\n";
    finish_pending_restore(launcher_folder());
    // Unlike in load_sequence, a failing language or skin load does not quit here.
    load_user_language(main_properties_.language(), u"Lumivale", 0x0409);
    load_user_skin(main_properties_, application_.game_base().screen().scale_shift);
    apply_windowed_mode();
    main_form_->reread_settings();
    main_properties_.send_reload_skin();
    return;
  }
  // Any kind other than restore and language reloads the skin.
  const bool language = kind == ReloadKind::language;
  log() << u"reload " << (language ? u"language" : u"skin") << u"\n";
  LanguageTable& texts = main_properties_.language();
  // Both reload from the path already in use; the skin keeps its current scale shift.
  const bool read = language
                        ? texts.load(texts.path())
                        : main_properties_.load_skin(main_properties_.path(), main_properties_.scale_shift());
  // A file that does not read keeps what is shown.
  if (read) main_properties_.send_reload_skin();
}

void Starter::on_help() {
  if (main_form_) main_form_->open_help();
}

bool Starter::on_key(const KeyEvent& event) {
  if (event.code != key_call_end || !main_form_) return false;
  // The press and the release of End are both consumed, but only the release goes home, so one
  // press acts once.
  if (!event.down) main_form_->go_home();
  return true;
}

bool Starter::keypad_only() const {
  return Application::is_smartphone();
}

void Starter::set_game_input(bool on) {
  application_.set_game_input(on);
}
bool Starter::is_windowed() const {
  return application_.is_windowed();
}
void Starter::set_windowed(bool taskbar_shown) {
  application_.set_windowed(taskbar_shown);
}
void Starter::reopen_display() {
  application_.open_display(current_display_config().orientation);
}
void Starter::minimise() {
  application_.minimise();
}
void Starter::quit() {
  platform::post_quit_message(0);
}
Size Starter::screen_size() const {
  const DisplayConfig& screen = application_.game_base().screen();
  return {screen.screen_width, screen.screen_height};
}
int Starter::orientation() const {
  return application_.game_base().screen().orientation;
}

}  // namespace lv
