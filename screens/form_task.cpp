/*
 * Runs the task list screen. The TaskTable, built over the owned TaskSource and TaskIconSource,
 * lists the programs, and rows() groups them columns_ to a list row, one TaskListElement per row.
 * Close requests are kept in closing_, which the Watch element checks on each tick until each
 * window is gone. A refresh asked for during input waits in refresh_requested_ and is sent as a
 * refresh_tasks document event after the input. The document's relayout, refresh_tasks and locking
 * events reach the form through on_document_refresh.
 */
#include "screens/form_task.h"

#include <algorithm>

#include "base/keys.h"
#include "base/log.h"
#include "platform/clock.h"
#include "screens/task_list_element.h"
#include "skin/language.h"
#include "ui/element_form_stack.h"
#include "ui/point_animation.h"

namespace lv {

// Looks at the closing list on every frame the form is ticked, and keeps
// the form awake while programs are expected to go.
class FormTask::Watch final : public Element {
 public:
  explicit Watch(FormTask& form) : form_(form) {}
  void tick(double seconds) override {
    Element::tick(seconds);
    form_.update();
    if (!form_.closing_.empty()) mark_dirty();
  }
  bool hit_test(Point) const override { return false; }

 private:
  FormTask& form_;
};

// Example: a 480-pixel client with scale_shift 1 gives 240, and (240 - 44) / 65 = 3 columns, or
// 196 / 70 = 2 with the light skin; the shift is clamped to 0..8 first.
int FormTask::columns_for(int screen_width, int scale_shift, bool light_skin) {
  const int width = screen_width >> std::clamp(scale_shift, 0, 8);
  const int columns = (width - kSideSpace) / (light_skin ? kLightSlotWidth : kSlotWidth);
  // A screen too narrow for one slot still shows one program per row.
  return std::clamp(columns, 1, kMaxColumns);
}

// table_ is declared after source_ and icons_, so both are already moved in when it takes
// references to them.
FormTask::FormTask(Properties& properties, ElementFormStack& stack, std::unique_ptr<TaskSource> source,
                   std::unique_ptr<TaskIconSource> icons)
    : Form(properties, stack, u"FormTask"),
      source_(std::move(source)),
      icons_(std::move(icons)),
      table_(*source_, *icons_) {
  const uint32_t started = platform::tick_count();
  build();
  if (Document* document = Document::instance()) document->add_listener(this);
  log() << u"load FormTask " << static_cast<unsigned long long>(platform::tick_count() - started) << u"\n";
}

FormTask::~FormTask() {
  if (Document* document = Document::instance()) document->remove_listener(this);
}

void FormTask::bind_parts() {
  back_ = dynamic_cast<ButtonElement*>(&root().require_child(u"btnBack"));
  close_all_ = dynamic_cast<ButtonElement*>(&root().require_child(u"btnCloseAll"));
  list_ = dynamic_cast<ListElement*>(&root().require_child(u"listTasks"));
  root().require_child(u"border");
  if (back_) back_->set_listener(this);
  if (close_all_) close_all_->set_listener(this);
  // Key-button slots in order: close_all_, back_ twice, and nothing in the last.
  set_key_buttons({close_all_, back_, back_, nullptr});
  root().add_child(std::make_unique<Watch>(*this));
  if (list_) {
    list_->set_provider(this);
    // A rebuild while showing gets the row count back; otherwise the list stays empty until it is
    // opened.
    list_->reset(showing_ ? rows() : 0);
  }
}

void FormTask::open(Point at) {
  showing_ = true;
  // Opening forgets earlier close requests and the keyboard mark, and lists from the top
  // (keep_place false).
  closing_.clear();
  cursor_ = -1;
  refresh(false);
  root().set_visibility_animation(make_point_animation(at));
  show(false, true);
}

void FormTask::refresh(bool keep_place) {
  table_.list();
  // The client as it is now: a turn re-lays the list out before the first
  // frame of the new size is drawn.
  columns_ = columns_for(stack().client_size().width, properties().scale_shift(),
                         base_name(properties().path()) == u"light");
  // Keeps the mark on an existing program after the table shrinks: cursor 6 with 4 programs
  // becomes 3; with no programs it becomes -1.
  cursor_ = std::min(cursor_, table_.size() - 1);
  if (list_) {
    const int count = rows();
    if (keep_place && list_->count() == count) {
      // The same rows: bound again where they are, so the list does not
      // jump back to the top under the user's finger.
      list_->refresh_all();
    } else {
      // A changed row count rebuilds the list, then scrolls to one past what before() reports,
      // clamped to the last row.
      const int first = keep_place ? list_->before() + 1 : 0;
      list_->reset(count);
      if (first > 0 && count > 0) list_->scroll_to(std::min(first, count - 1));
    }
  }
  root().mark_dirty();
}

void FormTask::move_cursor(int delta) {
  const int n = table_.size();
  if (n == 0) return;
  if (cursor_ < 0) {
    cursor_ = 0;
  } else if (cursor_ + delta >= 0 && cursor_ + delta < n) {
    cursor_ += delta;
  }
  if (!list_) return;
  // The mark's row is scrolled to only when the list has no item for it; refresh_all then redraws
  // the mark.
  const int row = cursor_ / columns_;
  if (!list_->item_at_index(row)) list_->scroll_to(row);
  list_->refresh_all();
}

void FormTask::update() {
  // One window a frame: the first one found gone.
  for (auto it = closing_.begin(); it != closing_.end(); ++it) {
    if (source_->window_exists(*it)) continue;
    // Erasing invalidates the iterator, so the loop returns at once; any other gone window waits
    // for a later frame.
    closing_.erase(it);
    refresh();
    return;
  }
}

void FormTask::relayout() {
  // The frame has already opened the display again for the new screen.
  log() << u"task resolution\n";
  // A hidden list is not refreshed; open lays it out for the current width anyway.
  if (showing_) refresh();
}

bool FormTask::is_closing(TaskWindowHandle window) const {
  return std::find(closing_.begin(), closing_.end(), window) != closing_.end();
}

void FormTask::add_closing(TaskWindowHandle window) {
  closing_.push_back(window);
}

void FormTask::remove_closing(TaskWindowHandle window) {
  const auto it = std::find(closing_.begin(), closing_.end(), window);
  if (it != closing_.end()) closing_.erase(it);
}

void FormTask::switch_to_task(int t) {
  // If the switch fails, the list stays open.
  if (!table_.switch_to(t)) return;
  hide();
}

void FormTask::request_refresh() {
  refresh_requested_ = true;
}

void FormTask::after_input() {
  if (!refresh_requested_) return;
  // The flag is cleared first, so each request broadcasts once.
  refresh_requested_ = false;
  broadcast_refresh();
}

void FormTask::broadcast_refresh() {
  DocumentEvent event;
  event.set(DocumentEvent::refresh_tasks);
  // Without a document no listener hears the event, so a showing list refreshes itself directly.
  if (Document* document = Document::instance())
    document->broadcast(event);
  else if (showing_)
    refresh();
}

void FormTask::hide() {
  showing_ = false;
  close(true);
}

void FormTask::close_all() {
  for (int t = 0; t < table_.size(); ++t) {
    const TaskRecord& task = *table_.at(t);
    if (task.title == kOwnTitle) continue;  // this program stays
    // Only programs whose close was accepted are awaited, and the list refresh waits until after
    // the input.
    if (table_.close(t)) add_closing(task.window);
  }
  request_refresh();
}

std::unique_ptr<ListItem> FormTask::create_item(ListElement&, int index) {
  // Indexes outside 0..rows()-1 get no item.
  if (index < 0 || index >= rows()) return nullptr;
  return std::make_unique<TaskListElement>(properties(), *this);
}

bool FormTask::on_click(ButtonElement& button, Point) {
  if (&button == back_) {
    hide();
    return true;
  }
  if (&button == close_all_) {
    close_all();
    return true;
  }
  return false;
}

void FormTask::on_document_refresh(const DocumentEvent& event) {
  // Checked in this order: an event carrying both relayout and refresh_tasks refreshes twice, and
  // locking still closes the list.
  if (event.has(DocumentEvent::relayout)) relayout();
  if (event.has(DocumentEvent::refresh_tasks) && showing_) refresh();
  if (event.has(DocumentEvent::locking) && showing_) hide();
}

bool FormTask::on_key(const KeyEvent& event) {
  switch (event.code) {
    case key_esc:
    case key_backspace:
      // Acts on key release; the press is still consumed.
      if (!event.down) hide();
      return true;
    case key_enter:
      if (!event.down && table_.at(cursor_)) switch_to_task(cursor_);
      return true;
    case key_pound:
    case key_del:
      // The keypad's stop button: the program under the cursor, never this
      // one (as "Close all" leaves it).
      if (event.down && event.first && table_.at(cursor_) && table_.at(cursor_)->title != kOwnTitle && list_)
        if (auto* row = dynamic_cast<TaskListElement*>(list_->item_at_index(cursor_ / columns_)))
          row->stop_pressed(cursor_ % columns_);
      return true;
    case key_left:
    case key_right:
    case key_up:
    case key_down:
      if (event.down) {
        // Left and right step by one program, up and down by a whole row of columns_.
        const int step = event.code == key_left ? -1 : event.code == key_right ? 1 : columns_;
        move_cursor(event.code == key_up ? -columns_ : step);
      }
      return true;
    default:
      return false;
  }
}

}  // namespace lv
