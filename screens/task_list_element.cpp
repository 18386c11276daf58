/*
 * Builds one row of the task list from the skin node and keeps, per slot, pointers to the parts it
 * toggles. bind reads the form's TaskTable, column count and keyboard cursor to fill the slots for
 * the row it is bound to; slot i shows task row*columns+i. A click on a slot's task button asks
 * the form to switch to that task. A click on its stop button goes through stop_pressed, which
 * uses one bit per slot in wait_bits_ to tell a first press from a repeated one.
 */
#include "screens/task_list_element.h"

#include <string>

#include "home/icons/system_icon.h"
#include "screens/form_task.h"
#include "skin/properties.h"
#include "ui/text_element.h"

namespace lv {
namespace {

// Searches the whole subtree. A missing id throws from require_child, while a child of another
// kind yields null.
template <class T>
T* require_kind(const Element& parent, std::u16string_view id) {
  return dynamic_cast<T*>(&parent.require_child(id));
}

}  // namespace

TaskListElement::TaskListElement(Properties& properties, FormTask& form) : form_(form) {
  load_from_skin(properties, kNode);
  // Slot i uses the node "button" followed by the digit i. Each slot must exist, or construction
  // throws.
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = slots_[static_cast<size_t>(i)];
    s.button = &require_child(u"button" + std::u16string(1, static_cast<char16_t>(u'0' + i)));
    s.task = require_kind<ButtonElement>(*s.button, u"tasknodebtn");
    s.stop = require_kind<ButtonElement>(*s.button, u"stop");
    Element& task = s.button->require_child(u"tasknodebtn");
    s.text = require_kind<TextElement>(task, u"text");
    s.ptr = &task.require_child(u"ptr");
    s.icon_node = &s.ptr->require_child(u"iconnode");
    // Null when the skin's "iconnode" is not a SystemIconElement. bind then leaves the picture
    // alone, while show_waiting still toggles the node.
    s.icon = dynamic_cast<SystemIconElement*>(s.icon_node);
    s.wait = &s.ptr->require_child(u"iphoneWait");
    // Every slot starts without the wait mark. "selected" is optional, so find_child is used for
    // it instead of require_child.
    s.wait->set_visible(false);
    s.selected = s.button->find_child(u"selected");
    if (s.task) s.task->set_listener(this);
    if (s.stop) s.stop->set_listener(this);
  }
}

// Keeps the slot's bit in wait_bits_ in step with which of the wait mark and the icon node is
// visible; waiting() reads that bit. slot must be in 0..kSlots-1.
void TaskListElement::show_waiting(int slot, bool on) {
  Slot& s = slots_[static_cast<size_t>(slot)];
  if (on)
    wait_bits_ = static_cast<uint8_t>(wait_bits_ | (1u << slot));
  else
    wait_bits_ = static_cast<uint8_t>(wait_bits_ & ~(1u << slot));
  s.wait->set_visible(on);
  s.icon_node->set_visible(!on);
}

void TaskListElement::bind(ListElement& list, bool again) {
  ListItem::bind(list, again);
  const TaskTable& table = form_.table();
  const int n = table.size();
  const int c = form_.columns();
  const int r = row();
  columns_ = c;
  wait_bits_ = 0;
  // The last row holds what is left; the others are full.
  int used = c;
  // With n = 7 tasks and c = 3 columns there are (7+2)/3 = 3 rows. Row 2 is last and 7 % 3 = 1, so
  // only its first slot holds a task. When n is a multiple of c, every row is full.
  if (r == (n + c - 1) / c - 1 && n % c != 0) used = n % c;
  for (int i = 0; i < kSlots; ++i) {
    Slot& s = slots_[static_cast<size_t>(i)];
    const bool in_row = i < c;
    const bool has_task = i < used;
    // Slots beyond the column count vanish entirely. Slots in the row that have no task keep the
    // slot frame but hide the task button, the picture holder and the stop button.
    s.button->set_visible(in_row);
    for (Element* part : {static_cast<Element*>(s.task), s.ptr, static_cast<Element*>(s.stop)})
      if (part) part->set_visible(has_task);
    // Every slot is reset to not waiting. A slot whose window the form is still closing then gets
    // the wait mark back.
    show_waiting(i, false);
    if (s.selected) s.selected->set_visible(has_task && r * c + i == form_.cursor());
    if (!has_task) continue;
    const TaskRecord* task = table.at(r * c + i);
    if (!task) continue;
    if (s.icon) s.icon->set_hicon(task->icon, false);
    if (s.text) s.text->set_text(task->title);
    if (form_.is_closing(task->window)) show_waiting(i, true);
  }
  mark_dirty();
}

// Only the first columns_ slots, as set by the last bind, are searched. A button of none of them
// leaves the click unhandled.
bool TaskListElement::on_click(ButtonElement& button, Point) {
  for (int i = 0; i < columns_ && i < kSlots; ++i) {
    const Slot& s = slots_[static_cast<size_t>(i)];
    if (&button == s.task) {
      form_.switch_to_task(row() * columns_ + i);
      return true;
    }
    if (&button == s.stop) {
      stop_pressed(i);
      return true;
    }
  }
  return false;
}

// A first successful close request marks the window as closing and shows the wait mark. A later
// press while waiting sends the request again and then asks the form to refresh.
void TaskListElement::stop_pressed(int slot) {
  const int t = row() * columns_ + slot;
  TaskTable& table = form_.table();
  const TaskRecord* task = table.at(t);
  // The request goes out on every press; a task that is not closable does nothing.
  if (!task || !table.close(t)) return;
  const TaskWindowHandle window = task->window;
  if (!waiting(slot)) {
    form_.add_closing(window);
    show_waiting(slot, true);
    return;
  }
  // Once the process no longer runs, the window leaves the form's closing set, so the next bind
  // shows the slot without the wait mark.
  if (!table.is_running(t)) form_.remove_closing(window);
  form_.request_refresh();
}

}  // namespace lv
