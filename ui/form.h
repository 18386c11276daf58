// A screen of the program (the main form, a list screen, a menu, a dialog):
// a root element built from one named skin node, rebuilt whenever the skin
// changes, and shown and closed through the form stack.
#pragma once

#include <memory>
#include <string>

#include "base/events.h"
#include "skin/element.h"
#include "skin/properties.h"

namespace lv {

class ButtonElement;
class ElementFormStack;
class Form;
class ListElement;

// The root element of every form. It starts hidden: the form stack makes it
// visible when the form is shown and hides it again when the form is closed
// or covered.
class ScreenRoot : public Element {
 public:
  explicit ScreenRoot(Form* form = nullptr);
  // The form this is the root of; null for roots made without one.
  Form* form() const { return form_; }
  // A typed character for the form's edit field; false when nothing took it.
  virtual bool text_input(const CharEvent& event);
  // The form sees keys before its tree, and runs what it deferred after each
  // pointer or key event (work that would destroy the element handling it).
  bool pointer_event(const PointerEvent& event) override;
  bool key_event(const KeyEvent& event) override;

 private:
  Form* form_;
};

class Form : public ReloadListener {
 public:
  ~Form() override;

  ScreenRoot& root() { return root_; }
  const std::u16string& node_name() const { return node_name_; }
  Properties& properties() { return properties_; }
  ElementFormStack& stack() { return stack_; }

  void show(bool overlay, bool animate);
  bool close(bool animate);
  bool is_open() const;

  // Builds the form again from the new skin.
  void reload_skin(Properties& properties) final;

  // A key before the form's tree gets it; true consumes it.
  virtual bool on_key(const KeyEvent&) { return false; }
  // After the tree handled a pointer or key event.
  virtual void after_input() {}

  // A screen used from the keypad, for keys its tree left alone (a skin
  // that binds a soft key to a button has the button answer it): the soft
  // keys press the screen's two buttons and Back its back button, on the
  // release; with no left button the left soft key is Enter on the list's
  // cursor. Set in bind_parts; a rebuild forgets them.
  struct KeyButtons {
    ButtonElement* soft_left = nullptr;
    ButtonElement* soft_right = nullptr;
    ButtonElement* back = nullptr;
    ListElement* list = nullptr;
  };
  void set_key_buttons(const KeyButtons& buttons) { key_buttons_ = buttons; }
  const KeyButtons& key_buttons() const { return key_buttons_; }
  // True when the key was one of them.
  bool key_fallback(const KeyEvent& event);

 protected:
  enum class Node { required, optional };
  // Derived constructors call build() once they are ready to bind.
  Form(Properties& properties, ElementFormStack& stack, std::u16string node_name, Node node = Node::required);

  // Loads the tree from the form's node (a required node that is missing
  // throws quarde::NodeNotFoundInSkin; an optional one leaves the root
  // empty), then lets the form look up and bind its parts.
  void build();
  // Finds the parts by id after each build (require_child throws
  // quarde::NodeNotFound for a missing one) and binds texts and listeners.
  virtual void bind_parts() {}

 private:
  Properties& properties_;
  ElementFormStack& stack_;
  std::u16string node_name_;
  Node node_;
  ScreenRoot root_;
  KeyButtons key_buttons_;
};

}  // namespace lv
