// The task list: the programs that really run on the device, several per
// row with their pictures and titles. A tap brings a program to the front
// (and the list closes); its stop button asks it to close and shows the
// wait mark until its window is gone; "btnCloseAll" asks every other
// program to close. Opened from the home screen's task icon; closes on
// "btnBack", Back, and when the phone locks. The arrow keys move a mark
// over the programs and Enter switches to the marked one.
#pragma once

#include <memory>
#include <vector>

#include "home/document.h"
#include "screens/task_source.h"
#include "screens/task_table.h"
#include "ui/button_element.h"
#include "ui/form.h"
#include "ui/list_element.h"

namespace lv {

class FormTask final : public Form, public ListProvider, public ButtonListener, public DocumentListener {
 public:
  static constexpr int kMaxColumns = 6;
  static constexpr int kSideSpace = 44;  // the row's margins and scroll room
  static constexpr int kSlotWidth = 65;
  static constexpr int kLightSlotWidth = 70;
  // This program's own window, which "btnCloseAll" spares.
  static constexpr std::u16string_view kOwnTitle = u"Lumivale";

  // Programs per row for a screen `screen_width` pixels wide: 1 to 6.
  static int columns_for(int screen_width, int scale_shift, bool light_skin);

  FormTask(Properties& properties, ElementFormStack& stack, std::unique_ptr<TaskSource> source,
           std::unique_ptr<TaskIconSource> icons);
  ~FormTask() override;

  // Lists the programs and shows the list, opening from `at` (the task icon).
  void open(Point at);
  // Lists the programs again and lays the rows out for the screen; with
  // `keep_place` the rows shown stay in view (opening starts at the top).
  void refresh(bool keep_place = true);
  // The per-frame look at the programs asked to close: the first whose
  // window is gone leaves the closing list and the list is refreshed.
  void update();
  // The screen's resolution changed.
  void relayout();

  bool showing() const { return showing_; }
  // Closes the screen without acting (the End key going home).
  void dismiss() {
    if (showing_ || is_open()) hide();
  }
  int columns() const { return columns_; }
  int rows() const { return (table_.size() + columns_ - 1) / columns_; }
  TaskTable& table() { return table_; }
  const TaskTable& table() const { return table_; }
  ListElement* list() const { return list_; }

  // Windows asked to close whose programs are expected to go.
  const std::vector<TaskWindowHandle>& closing() const { return closing_; }
  bool is_closing(TaskWindowHandle window) const;
  void add_closing(TaskWindowHandle window);
  void remove_closing(TaskWindowHandle window);

  // The program the keyboard's mark is on; -1 before the first arrow key.
  int cursor() const { return cursor_; }
  // Moves the mark by `delta` programs (a row is `columns()`); the first
  // move puts it on the first program, and it stops at either end.
  void move_cursor(int delta);

  // A row's program button: brings task `t` to the front and closes the list.
  void switch_to_task(int t);
  // Raises refresh_tasks once the input that asked for it is handled (the
  // refresh rebuilds the rows, among them the one handling the input).
  void request_refresh();

  // ---- ListProvider -------------------------------------------------------------
  void item_activated(ListElement&, int) override {}  // the slots' buttons act
  std::unique_ptr<ListItem> create_item(ListElement& list, int index) override;
  // ---- ButtonListener -------------------------------------------------------------
  bool on_click(ButtonElement& button, Point position) override;
  // ---- DocumentListener -----------------------------------------------------------
  void on_document_refresh(const DocumentEvent& event) override;
  // ---- Form -----------------------------------------------------------------------
  bool on_key(const KeyEvent& event) override;
  void after_input() override;

 private:
  class Watch;
  void bind_parts() override;
  void close_all();
  void hide();
  void broadcast_refresh();

  std::unique_ptr<TaskSource> source_;
  std::unique_ptr<TaskIconSource> icons_;
  TaskTable table_;
  std::vector<TaskWindowHandle> closing_;
  int columns_ = 1;
  int cursor_ = -1;
  bool showing_ = false;
  bool refresh_requested_ = false;
  ButtonElement* back_ = nullptr;
  ButtonElement* close_all_ = nullptr;
  ListElement* list_ = nullptr;
};

}  // namespace lv
