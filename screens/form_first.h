// The gesture guide: one page of four rows that explains the launcher's
// gestures, shown in place of the home screen on the first "runsplash".
// "btnRun" leaves it for the home screen.
#pragma once

#include <functional>
#include <memory>

#include "ui/button_element.h"
#include "ui/form.h"
#include "ui/list_element.h"

namespace lv {

class FormFirst final : public Form, public ListProvider, public ButtonListener {
 public:
  static constexpr int kRows = 4;

  // `on_run`: "btnRun" was tapped, after the guide closed.
  FormFirst(Properties& properties, ElementFormStack& stack, std::function<void()> on_run);

  void show_guide(bool on);
  bool showing() const { return showing_; }
  // Leaves the guide for the home screen, as "btnRun" does.
  void leave();

  // ---- ListProvider -----------------------------------------------------------
  void item_activated(ListElement&, int) override {}  // rows only explain
  std::unique_ptr<ListItem> create_item(ListElement& list, int index) override;
  // ---- ButtonListener ---------------------------------------------------------
  bool on_click(ButtonElement& button, Point position) override;

 private:
  void bind_parts() override;

  std::function<void()> on_run_;
  ListElement* list_ = nullptr;
  bool showing_ = false;
};

}  // namespace lv
