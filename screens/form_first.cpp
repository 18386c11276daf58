/*
 * Shows the gesture guide. bind_parts wires "btnRun" to this form, sets the title and fills the
 * list with one GuideItem per entry of kGuideRows. show_guide(true) resets the list and opens the
 * form if it is closed, and show_guide(false) closes it. leave closes the guide first and only
 * then calls the on_run callback.
 */
#include "screens/form_first.h"

#include <array>
#include <string_view>

#include "ui/element_form_stack.h"
#include "ui/text_element.h"

namespace lv {

namespace {

// A row of the guide: its skin node and the texts of its text parts.
struct GuideRow {
  std::u16string_view node;
  // Pairs of text-element id and language key. A pair with an empty id is an unused slot.
  std::array<std::pair<std::u16string_view, std::u16string_view>, 2> texts;
};

// Row 1 explains closing (text 3) and row 2 the tip (text 1).
constexpr std::array<GuideRow, FormFirst::kRows> kGuideRows = {{
    {u"GestureRun", {{{u"text", u"GESTURE_TEXT_0"}, {}}}},
    {u"GestureClose", {{{u"text", u"GESTURE_TEXT_3"}, {}}}},
    {u"GestureTip", {{{u"text", u"GESTURE_TEXT_1"}, {}}}},
    {u"GestureMenu", {{{u"text1", u"GESTURE_TEXT_2_1"}, {u"text2", u"GESTURE_TEXT_2_2"}}}},
}};

class GuideItem final : public ListItem {
 public:
  GuideItem(Properties& properties, const GuideRow& row) : properties_(properties), row_(row) {}
  void bind(ListElement&, bool) override {
    // The skin node is loaded on every bind, whether or not it is a rebind.
    if (!load_from_skin(properties_, row_.node)) return;
    for (const auto& [id, key] : row_.texts) {
      if (id.empty()) continue;
      // An element that is not a TextElement is skipped, not treated as an error.
      auto* text = dynamic_cast<TextElement*>(&require_child(id));
      if (text) text->set_text(properties_.text(key));
    }
  }

 private:
  Properties& properties_;
  // Refers into the static kGuideRows table, which lives for the whole run.
  const GuideRow& row_;
};

}  // namespace

FormFirst::FormFirst(Properties& properties, ElementFormStack& stack, std::function<void()> on_run)
    : Form(properties, stack, u"FormFirst"), on_run_(std::move(on_run)) {
  build();
}

void FormFirst::bind_parts() {
  auto* run = dynamic_cast<ButtonElement*>(&root().require_child(u"btnRun"));
  if (run) run->set_listener(this);
  list_ = dynamic_cast<ListElement*>(&root().require_child(u"listGesture"));
  // The run button is bound to three of the four key slots, and the list to the fourth.
  set_key_buttons({run, run, run, list_});
  if (auto* title = dynamic_cast<TextElement*>(&root().require_child(u"title")))
    title->set_text(properties().text(u"GESTURE_TITLE"));
  if (list_) {
    list_->set_provider(this);
    list_->reset(kRows);
  }
}

std::unique_ptr<ListItem> FormFirst::create_item(ListElement&, int index) {
  if (index < 0 || index >= kRows) return nullptr;
  return std::make_unique<GuideItem>(properties(), kGuideRows[static_cast<size_t>(index)]);
}

void FormFirst::show_guide(bool on) {
  showing_ = on;
  if (on) {
    if (list_) list_->reset(kRows);
    if (!is_open()) show(false, true);
  } else {
    close(true);
  }
}

bool FormFirst::on_click(ButtonElement&, Point) {
  leave();
  return true;
}

void FormFirst::leave() {
  show_guide(false);
  // The guide is already closed when the callback runs, so the callback may open the home screen
  // in its place.
  if (on_run_) on_run_();
}

}  // namespace lv
