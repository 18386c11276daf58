/*
 * Shared frame for the alphabet picker screens. bind_parts finds the back button, the list named
 * by list_id_, the hint and the ruler's parts on each build. Subclasses fill the list through
 * reset_list and set_letters and map letters to rows through row_of_letter. The ruler's reports
 * drive the hint and the scrolling, and show_form and hide_form keep showing_ in step with the
 * form's open state.
 */
#include "screens/picker_form.h"

#include "platform/unicode.h"
#include "ui/text_element.h"

namespace lv {

PickerForm::PickerForm(Properties& properties, ElementFormStack& stack, std::u16string node,
                       std::u16string list_id)
    : Form(properties, stack, std::move(node)),
      list_id_(std::move(list_id)),
      ruler_(*this, u"AlphabetRulerText") {
  if (Document* document = Document::instance()) document->add_listener(this);
}

PickerForm::~PickerForm() {
  if (Document* document = Document::instance()) document->remove_listener(this);
}

void PickerForm::bind_parts() {
  auto& back = require_as<ButtonElement>(root(), u"btnBack");
  back.set_listener(this);
  list_ = &require_as<ListElement>(root(), list_id_);
  // The left soft key opens the row under the cursor.
  set_key_buttons({nullptr, &back, &back, list_});
  hint_ = &root().require_child(u"hint");
  hint_->require_child(u"#text");
  // Built (again): the elements the ruler knew went with the old tree; it
  // finds its parts in the new one and keeps its letters.
  std::vector<std::u16string> letters = ruler_.letters();
  ruler_.forget_parts();
  ruler_.bind(properties(), root());
  ruler_.set_letters(std::move(letters));
  list_->set_provider(this);
  // count_ survives rebuilds, so the list gets back the rows last set by reset_list.
  list_->reset(count_);
  // A letter held while the tree is rebuilt shows again.
  if (!hint_letter_.empty()) hint_->set_text(u"#text", hint_letter_);
  hint_->set_visible(!hint_letter_.empty());
}

std::u16string PickerForm::hint_text() const {
  return hint_letter_;
}

bool PickerForm::on_click(ButtonElement&, Point) {
  on_back();
  return true;
}

void PickerForm::on_letter(AlphabetRuler&, const LetterReport& report) {
  // A release or a cancelled touch hides the hint and clears its letter.
  if (!report.pressed || report.cancelled) {
    hide_hint();
    return;
  }
  if (report.letter != hint_letter_) {
    hint_letter_ = report.letter;
    hint_->set_text(u"#text", report.letter);
  }
  hint_->set_visible(true);
  const int row = row_of_letter(report.letter);
  // A letter with no row moves nothing.
  if (row >= 0) list_->scroll_to(row);
}

void PickerForm::on_document_refresh(const DocumentEvent& event) {
  if (event.has(DocumentEvent::locking)) {
    if (showing_ || is_open()) hide_form();
    return;
  }
  on_event(event);
}

void PickerForm::show_form() {
  showing_ = true;
  // Showing an already open form only sets the flag.
  if (!is_open()) show(false, true);
}

void PickerForm::hide_form() {
  showing_ = false;
  hide_hint();
  close(true);
}

void PickerForm::set_letters(std::vector<std::u16string> letters) {
  ruler_.set_letters(std::move(letters));
}

void PickerForm::hide_hint() {
  hint_letter_.clear();
  if (hint_) hint_->set_visible(false);
}

void PickerForm::set_title(const std::u16string& text) {
  // Older skins have no title: nothing to say it in.
  if (auto* title = root().find_child_as<TextElement>(u"title")) title->set_text(text);
}

void PickerForm::reset_list(int count) {
  count_ = count;
  list_->reset(count);
}

void PickerForm::broadcast(const DocumentEvent& event) {
  if (Document* document = Document::instance()) document->broadcast(event);
}

std::u16string upper_initial(std::u16string_view text) {
  // Only the first UTF-16 unit is taken and upper-cased.
  if (text.empty()) return {};
  return std::u16string(1, platform::to_upper(text.front()));
}

void add_letter(std::vector<std::u16string>& letters, std::u16string letter) {
  // Only neighbours are compared: with A, B already in, A is appended again but B is not, so
  // callers feeding sorted names get each initial once.
  if (letter.empty() || (!letters.empty() && letters.back() == letter)) return;
  letters.push_back(std::move(letter));
}

}  // namespace lv
