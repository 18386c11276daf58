/*
 * Runs the main form. On each build it makes the LockScreen, wires the drag panel's back button
 * and adds a frame hook that ticks the lock slider. Lock changes pass through on_lock_changing and
 * on_lock_changed. These hide the drag panel, switch the host's game input and windowed mode,
 * close the guide and broadcast locking so other forms close.
 */
#include "screens/plain_main_form.h"

#include "base/file.h"
#include "base/log.h"
#include "base/paths.h"
#include "home/document.h"
#include "screens/form_first.h"
#include "skin/properties.h"
#include "ui/element_form_stack.h"
#include "ui/text_element.h"

namespace lv {

namespace {

// Runs the lock slider's spring-back once per frame.
class FrameHook final : public Element {
 public:
  explicit FrameHook(LockScreen*& lock) : lock_(lock) { set_id(u"#frame"); }
  void tick(double seconds) override {
    Element::tick(seconds);
    if (lock_) lock_->tick();
  }

 private:
  // A reference to the form's lock_hook_, so a rebuild's new LockScreen is ticked without a new
  // hook; a null pointer skips the tick.
  LockScreen*& lock_;
};

}  // namespace

PlainMainForm::PlainMainForm(Properties& properties, ElementFormStack& stack, MainFormHost& host)
    : Form(properties, stack, u"FormMain"), host_(host) {
  // The guide is made before build(), and its callback shows this form when it is not open.
  guide_ = std::make_unique<FormFirst>(properties, stack, [this] {
    if (!is_open()) show(false, true);
  });
  build();
  if (Document::instance()) Document::instance()->add_listener(this);
}

PlainMainForm::~PlainMainForm() {
  if (Document::instance()) Document::instance()->remove_listener(this);
  guide_.reset();
  close(false);
}

MainFormFactory PlainMainForm::factory() {
  return
      [](Properties& properties, ElementFormStack& stack, MainFormHost& host) -> std::unique_ptr<MainForm> {
        return std::make_unique<PlainMainForm>(properties, stack, host);
      };
}

void PlainMainForm::bind_parts() {
  // The lock's enabled state carries over a rebuild; the first build starts enabled.
  const bool enabled = lock_ ? lock_->enabled() : true;
  lock_ = std::make_unique<LockScreen>(*this, properties(), root());
  lock_->set_enabled(enabled);
  drag_panel_ = &root().require_child(u"dragpanel");
  if (auto* back = dynamic_cast<ButtonElement*>(&drag_panel_->require_child(u"btnBack")))
    back->set_listener(this);
  if (auto* text = dynamic_cast<TextElement*>(&drag_panel_->require_child(u"dragtext")))
    text->set_text(properties().text(u"FIRST_DRAG_TEXT"));
  drag_panel_->set_visible(false);
  lock_hook_ = lock_.get();
  root().add_child(std::make_unique<FrameHook>(lock_hook_));
}

void PlainMainForm::on_document_refresh(const DocumentEvent& event) {
  if (event.has(DocumentEvent::tick)) lock_->refresh_lock_texts();
  if (event.has(DocumentEvent::lock_state_changed)) lock_->on_lock_state_changed();
}

void PlainMainForm::show_guide(bool on) {
  guide_->show_guide(on);
}
bool PlainMainForm::guide_showing() const {
  return guide_->showing();
}

void PlainMainForm::open_help() {
  execute_file(expand_path(u"%app_path%/help/" + properties().text(u"Help_link")), u"");
}

void PlainMainForm::on_lock_changing(bool locked) {
  if (drag_panel_->visible()) drag_panel_->set_visible(false);
  host_.set_game_input(locked);
}

void PlainMainForm::on_lock_changed(bool locked) {
  if (locked && Document::instance()) {
    DocumentEvent event;
    event.set(DocumentEvent::locking);
    Document::instance()->broadcast(event);
  }
  if (locked && guide_->showing()) guide_->show_guide(false);
  // Only a windowed host changes: locking leaves windowed mode, and unlocking keeps it.
  if (host_.is_windowed()) host_.set_windowed(!locked);
}

bool PlainMainForm::on_click(ButtonElement&, Point) {
  drag_panel_->set_visible(false);
  // The drag panel's back button closes the panel and ends game input.
  host_.set_game_input(false);
  return true;
}

}  // namespace lv
