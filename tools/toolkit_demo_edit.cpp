/*
 * A form of text fields built from the "ToolkitDemoEdit" skin node. bind_parts hooks the "name"
 * and "password" fields, the latter switched to password mode, to on_text_changed. It hooks the
 * "back" button to on_click, which closes the form.
 */
#include "tools/toolkit_demo_edit.h"

#include "base/log.h"
#include "ui/button_element.h"
#include "ui/edit_element.h"
#include "ui/rich_text_element.h"

namespace lv {
namespace {

class DemoEditForm final : public Form, public EditListener, public ButtonListener {
 public:
  DemoEditForm(Properties& properties, ElementFormStack& stack)
      : Form(properties, stack, u"ToolkitDemoEdit") {
    build();
  }

  // Every change is logged, so that a run driven from outside can be followed.
  void on_text_changed(EditElement& edit) override {
    // The hint is always the name field's, whichever field changed. Both get_text and text are
    // logged so the stored and shown values can be compared.
    const bool hint = name_ && name_->hint().visible();
    log() << u"ToolkitDemo edit " << edit.id() << u" text=" << edit.get_text() << u" shown=" << edit.text()
          << u" hint=" << (hint ? u"shown" : u"hidden") << u"\n";
  }

  // "back" is the only button given this listener, so any click closes the form.
  bool on_click(ButtonElement&, Point) override {
    close(false);
    return true;
  }

 private:
  void bind_parts() override {
    name_ = root().find_child_as<LabelEditElement>(u"name");
    if (name_) name_->set_listener(this);
    if (auto* password = root().find_child_as<LabelEditElement>(u"password")) {
      password->edit().set_password(true);
      password->set_listener(this);
    }
    if (auto* back = root().find_child_as<ButtonElement>(u"back")) back->set_listener(this);
  }

  // This is null when the skin has no "name" field; the hint is then logged as hidden.
  LabelEditElement* name_ = nullptr;
};

}  // namespace

std::unique_ptr<Form> make_demo_edit_form(Properties& properties, ElementFormStack& stack) {
  return std::make_unique<DemoEditForm>(properties, stack);
}

}  // namespace lv
