// A contact's card: the head with photo, names and company, then one row
// per telephone number, e-mail address and web page, each with its action
// (call, write, open the page) and, for numbers, a text message. The card
// shows its own copy of the contact and closes after an action.
#pragma once

#include <memory>
#include <vector>

#include "device/contacts.h"
#include "home/document.h"
#include "ui/button_element.h"
#include "ui/form.h"
#include "ui/list_element.h"

namespace lv {

class FormContact final : public Form, public ListProvider, public ButtonListener, public DocumentListener {
 public:
  static constexpr int kHeadRow = -3;

  FormContact(Properties& properties, ElementFormStack& stack);
  ~FormContact() override;

  // Shows the card of the contact, opening from the point.
  void open(const ContactRecord& contact, Point at);

  const ContactRecord& contact() const { return contact_; }
  // kHeadRow, then indices into contact().fields (sorted by type).
  const std::vector<int>& rows() const { return rows_; }
  ListElement& list() { return *list_; }

  // The field's text message / action, as its buttons do; the card closes
  // after either was carried out.
  void send_sms(int field);
  void act(int field);

  // ---- ListProvider -------------------------------------------------------------
  // Enter on a row presses the button the pad chose in it (Left and Right
  // choose between the action and the text message).
  void item_activated(ListElement& list, int index) override;
  std::unique_ptr<ListItem> create_item(ListElement& list, int index) override;
  // ---- ButtonListener: "btnBack" ----------------------------------------------
  bool on_click(ButtonElement& button, Point position) override;
  // ---- DocumentListener ----------------------------------------------------------
  void on_document_refresh(const DocumentEvent& event) override;
  // Up and Down leave a row: its choice goes back to the action.
  bool on_key(const KeyEvent& event) override;

 private:
  void bind_parts() override;

  ContactRecord contact_;
  std::vector<int> rows_;
  ListElement* list_ = nullptr;
};

// The row class of a field type: 0 mobile, 1 other telephone, 2 e-mail,
// 3 web page, 7 not offered. It picks the frame of the row's icon strips.
int contact_row_class(int32_t type);

}  // namespace lv
