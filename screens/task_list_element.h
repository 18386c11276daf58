// One row of the task list: up to six programs side by side, each a slot
// ("button0" ... "button5") with its picture and title on a button
// ("tasknodebtn") that brings the program to the front, and a stop button
// ("stop") that asks it to close. While a program is asked to close, its
// slot shows the wait mark ("iphoneWait") in place of its picture.
#pragma once

#include <array>
#include <cstdint>

#include "ui/button_element.h"
#include "ui/list_element.h"

namespace lv {

class FormTask;
class Properties;
class SystemIconElement;
class TextElement;

class TaskListElement final : public ListItem, public ButtonListener {
 public:
  static constexpr int kSlots = 6;
  static constexpr char16_t kNode[] = u"TaskListElement";

  // Finds every slot's parts (a missing one throws quarde::NodeNotFound).
  TaskListElement(Properties& properties, FormTask& form);

  // Shows the tasks of the row it is bound to.
  void bind(ListElement& list, bool again) override;

  int row() const { return index(); }
  int columns() const { return columns_; }
  bool waiting(int slot) const { return slot >= 0 && slot < kSlots && (wait_bits_ >> slot) & 1; }
  // The slot's parts, for tests and reports.
  ButtonElement& task_button(int slot) const { return *slots_[static_cast<size_t>(slot)].task; }
  ButtonElement& stop_button(int slot) const { return *slots_[static_cast<size_t>(slot)].stop; }
  Element& slot(int slot) const { return *slots_[static_cast<size_t>(slot)].button; }
  Element& wait_mark(int slot) const { return *slots_[static_cast<size_t>(slot)].wait; }
  Element* selection_mark(int slot) const { return slots_[static_cast<size_t>(slot)].selected; }
  SystemIconElement* icon(int slot) const { return slots_[static_cast<size_t>(slot)].icon; }

  // ---- ButtonListener ---------------------------------------------------------
  bool on_click(ButtonElement& button, Point position) override;

 public:
  // The stop button of a slot of this row, pressed (or the stop key).
  void stop_pressed(int slot);

 private:
  struct Slot {
    Element* button = nullptr;  // "buttonN": the whole slot
    ButtonElement* task = nullptr;
    ButtonElement* stop = nullptr;
    TextElement* text = nullptr;
    Element* ptr = nullptr;
    SystemIconElement* icon = nullptr;  // "iconnode", when the skin made it an icon holder
    Element* icon_node = nullptr;
    Element* wait = nullptr;
    Element* selected = nullptr;  // the keyboard's mark, when the skin has one
  };
  void show_waiting(int slot, bool on);

  FormTask& form_;
  std::array<Slot, kSlots> slots_{};
  int columns_ = 1;
  uint8_t wait_bits_ = 0;
};

}  // namespace lv
