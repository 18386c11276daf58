// The toolkit demo's home screen: three pages of icons of every kind to
// scroll, flick, long-press, drag and delete with the mouse. Left and Right
// turn the pages, Backspace leaves, any other key ends editing.
#pragma once

#include <memory>

#include "ui/form.h"

namespace lv {

class IconPage;

class IconDemoForm final : public Form {
 public:
  IconDemoForm(Properties& properties, ElementFormStack& stack);
  ~IconDemoForm() override;
  bool on_key(const KeyEvent& event) override;

 private:
  void bind_parts() override;
  IconPage* pages_ = nullptr;
  bool registered_kinds_ = false;
};

}  // namespace lv
