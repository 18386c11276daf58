// The contacts list and a contact's card over the phone's store: the order
// of the entries and the ruler's letters, check marks handed to the home
// screen, the list following the phone on activation, the card's rows in
// field order and what each row's buttons start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screens/form_contact.h"
#include "screens/form_contacts_list.h"
#include "tests/screens/screens_fixture.h"
#include "ui/button_element.h"

namespace {

namespace pim = platform::pim;
using lv::DocumentEvent;
using lv::FormContact;
using lv::FormContactsList;
using testing_support::ScreensTest;

// Fixture for the contacts list: it builds a fresh list form over the fixture's store and keeps it
// in form_, so a case can drop the form and open a new one.
class ContactsListTest : public ScreensTest {
 protected:
  // Calls start() before building the form, opens the form and runs one frame before the test
  // looks at it. It returns the same object the tests then reach through form_.
  FormContactsList& open() {
    start();
    form_ = std::make_unique<FormContactsList>(properties_, stack_);
    form_->open();
    frame();
    return *form_;
  }
  // Reads each entry's text in the form's own entry order, so the sort can be checked without
  // going through drawn rows.
  std::vector<std::u16string> texts() const {
    std::vector<std::u16string> out;
    for (const auto& entry : form_->entries()) out.push_back(entry.text);
    return out;
  }
  std::unique_ptr<FormContactsList> form_;
};

// Each case empties the folder, writes its own contacts and rebuilds the list. Text is compared
// without case and letters come out in capitals. In the first case, bob, Alice and Zoe sort as
// Alice, bob, Zoe and give A, B, Z. In the second, anna and Anton compare as "anna" < "anton", and
// their shared initial gives the single letter A.
TEST_F(ContactsListTest, EntriesSortByTextIgnoringCaseAndGiveOneLetterPerInitial) {
  struct Case {
    std::vector<std::pair<std::u16string, std::u16string>> contacts;  // first, company
    std::vector<std::u16string> order;
    std::vector<std::u16string> letters;
  };
  const std::vector<Case> cases = {
      {{{u"bob", u""}, {u"Alice", u""}, {u"Zoe", u""}}, {u"Alice", u"bob", u"Zoe"}, {u"A", u"B", u"Z"}},
      {{{u"anna", u""}, {u"Anton", u""}}, {u"anna", u"Anton"}, {u"A"}},
      // No names and no company: an entry, but no letter.
      {{{u"", u""}, {u"", u"Acme"}, {u"carl", u""}}, {u"", u"Acme", u"carl"}, {u"A", u"C"}},
  };
  for (const auto& c : cases) {
    // Removes whatever the previous case left. When oids gives no value, value_or supplies an
    // empty vector and nothing is removed.
    for (uint32_t oid : store_->oids(pim::kFolderContacts).value_or(std::vector<uint32_t>{}))
      store_->remove(oid);
    for (const auto& [first, company] : c.contacts) {
      pim::PropList props;
      if (!first.empty()) props.push_back(pim::PropValue::text_value(pim::prop::first_name, first));
      if (!company.empty()) props.push_back(pim::PropValue::text_value(pim::prop::company, company));
      // A contact with neither a first name nor a company still needs some property to be created.
      // The phone number is that property, and it yields the entry with empty text in the third
      // case.
      if (props.empty()) props.push_back(pim::PropValue::text_value(pim::prop::mobile_tel, u"555"));
      ASSERT_TRUE(store_->create(pim::kFolderContacts, props));
    }
    // Both are dropped so that the next open() starts again from the store exactly as this case
    // wrote it.
    form_.reset();
    document_.reset();
    open();
    EXPECT_EQ(texts(), c.order);
    EXPECT_EQ(form_->letters(), c.letters);
    // The control has one row per entry, counting the entry with empty text that gets no letter.
    EXPECT_EQ(form_->list().count(), static_cast<int>(c.order.size()));
  }
}

// In display order Alice is row 0, Bob row 1 and Zoe row 2. The identifiers sent on back follow
// that order, Alice then Zoe, even though Zoe was checked first.
TEST_F(ContactsListTest, CheckedContactsGoToTheHomeScreenInDisplayOrder) {
  const uint32_t zoe = add_contact(u"Zoe", u"");
  add_contact(u"Bob", u"");
  const uint32_t alice = add_contact(u"Alice", u"");
  open();
  // Zoe first, then Alice; Bob checked twice is not checked.
  form_->item_activated(form_->list(), 2);
  form_->item_activated(form_->list(), 1);
  // A second activation of the same row clears the mark the first one set.
  form_->item_activated(form_->list(), 1);
  form_->item_activated(form_->list(), 0);
  // A frame runs before the rows' "checked" children are read, so the drawn rows reflect the
  // marks.
  frame();
  EXPECT_TRUE(form_->checked(0));
  EXPECT_FALSE(form_->checked(1));
  // The row shows its mark.
  lv::ListItem* row = form_->list().item_at_index(0);
  ASSERT_NE(row, nullptr);
  EXPECT_TRUE(row->require_child(u"checked").visible());
  EXPECT_EQ(text_of(*row, u"name"), u"Alice");
  EXPECT_FALSE(form_->list().item_at_index(1)->require_child(u"checked").visible());

  // Back is the step that sends the checked contacts and closes the list.
  form_->on_click(lv::require_as<lv::ButtonElement>(form_->root(), u"btnBack"), {});
  const auto added = events_with(DocumentEvent::add_contact_icons);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].kind, u"contact");
  // Oids are cast because the event carries signed 32-bit identifiers.
  EXPECT_EQ(added[0].identifiers,
            (std::vector<int32_t>{static_cast<int32_t>(alice), static_cast<int32_t>(zoe)}));
  EXPECT_FALSE(form_->showing());
  EXPECT_FALSE(form_->is_open());
}

// Back sends the event even when nothing is checked, with an empty identifier list, so the home
// screen always gets an answer.
TEST_F(ContactsListTest, ClosedWithNothingCheckedStillTellsTheHomeScreenWithNoContacts) {
  add_contact(u"Alice", u"");
  open();
  form_->on_click(lv::require_as<lv::ButtonElement>(form_->root(), u"btnBack"), {});
  const auto added = events_with(DocumentEvent::add_contact_icons);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_TRUE(added[0].identifiers.empty());
}

// The fourteen names sort into rows 0 to 13, with Bea at 1, Ben at 2 and Lea at 12. A letter jumps
// to the first row with that initial.
TEST_F(ContactsListTest, RulerLetterShowsTheHintAndJumpsToTheFirstEntryWithIt) {
  for (const char16_t* name : {u"Ann", u"Bea", u"Ben", u"Cid", u"Dan", u"Eve", u"Fay", u"Gil", u"Hal", u"Ian",
                               u"Jo", u"Kim", u"Lea", u"Max"})
    add_contact(name, u"");
  open();
  lv::AlphabetRuler ruler(*form_, u"AlphabetRulerText");
  // With the third field true the hint appears and shows the letter. The same letter sent with
  // false, as at the end of this test, hides it again.
  form_->on_letter(ruler, {5, u"L", true, false});
  EXPECT_EQ(form_->hint_text(), u"L");
  EXPECT_TRUE(form_->root().require_child(u"hint").visible());
  EXPECT_EQ(text_of(form_->root().require_child(u"hint"), u"#text"), u"L");
  EXPECT_EQ(form_->list().before() + 1, 12);  // Lea is the first row
  frame();
  form_->on_letter(ruler, {1, u"B", true, false});
  EXPECT_EQ(form_->list().before() + 1, 1);  // Bea, not Ben
  form_->on_letter(ruler, {1, u"B", false, false});
  EXPECT_FALSE(form_->root().require_child(u"hint").visible());
}

// After a skin reload while the list is open, the rebuilt list must still show letters A and B,
// the hint B and Bob's check on row 1.
TEST_F(ContactsListTest, ANewSkinRebuildsTheOpenListWithItsLettersAndMarks) {
  add_contact(u"Alice", u"");
  add_contact(u"Bob", u"");
  open();
  form_->item_activated(form_->list(), 1);
  lv::AlphabetRuler ruler(*form_, u"AlphabetRulerText");
  form_->on_letter(ruler, {1, u"B", true, false});
  properties_.send_reload_skin();  // the skin is edited while the list shows
  frame();
  EXPECT_EQ(form_->letters(), (std::vector<std::u16string>{u"A", u"B"}));
  EXPECT_EQ(text_of(form_->root().require_child(u"hint"), u"#text"), u"B");
  ASSERT_NE(form_->list().item_at_index(1), nullptr);
  EXPECT_TRUE(form_->list().item_at_index(1)->require_child(u"checked").visible());
  form_->on_letter(ruler, {0, u"A", true, false});  // the ruler still answers
  // The ruler's letter A still scrolls, to row 0 for Alice.
  EXPECT_EQ(form_->list().before() + 1, 0);
}

// An activation is simulated by one broadcast carrying all five flags. The list rereads the store
// and gains Bob, and any marks set before it are cleared.
TEST_F(ContactsListTest, ActivationRereadsThePhoneAndLockingCloses) {
  add_contact(u"Alice", u"");
  open();
  form_->item_activated(form_->list(), 0);
  add_contact(u"Bob", u"");  // another program adds one; no notice reached us
  // A DocumentEvent holds a set of flags, and each set() call adds one of them.
  DocumentEvent activation;
  for (auto flag : {DocumentEvent::refresh_list, DocumentEvent::tick, DocumentEvent::refresh_tasks,
                    DocumentEvent::refresh_contacts, DocumentEvent::refresh_files})
    activation.set(flag);
  document_->broadcast(activation);
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"Alice", u"Bob"}));
  EXPECT_FALSE(form_->checked(0));  // check marks do not survive

  // Back sends the event even with no checks, so an empty event log here shows that locking closes
  // the list without sending one.
  DocumentEvent locking;
  locking.set(DocumentEvent::locking);
  document_->broadcast(locking);
  EXPECT_FALSE(form_->showing());
  EXPECT_FALSE(form_->is_open());
  EXPECT_TRUE(events_with(DocumentEvent::add_contact_icons).empty());  // locking adds nothing
}

// ---- the card -------------------------------------------------------------------

class ContactCardTest : public ScreensTest {
 protected:
  // Calls start() only when there is no document yet, and creates the form once. Later calls
  // reopen that same form on the contact found by oid in the document's contact book, which lets
  // the loops below reopen the card after a press has closed it.
  FormContact& open(uint32_t oid) {
    if (!document_) start();
    if (!form_) form_ = std::make_unique<FormContact>(properties_, stack_);
    form_->open(document_->contact_book()->contact_by_oid(oid), {120, 160});
    frame(20);  // past the opening animation
    return *form_;
  }
  // Each row's type name and value: "head" for the head.
  std::vector<std::u16string> rows() const {
    std::vector<std::u16string> out;
    // Each entry from form_->rows() is either kHeadRow or an index into contact().fields in store
    // order.
    for (int row : form_->rows()) {
      if (row == FormContact::kHeadRow) {
        out.push_back(u"head");
        continue;
      }
      // In the first case, "Mobile 111" comes from fields[3], yet it is shown second, right after
      // the head.
      const auto& field = form_->contact().fields[static_cast<size_t>(row)];
      out.push_back(std::u16string(lv::contact_field_name(field.type)) + u" " + field.value);
    }
    return out;
  }
  // The streamed index names the row when no item is drawn there.
  lv::ListItem& row(int index) {
    lv::ListItem* item = form_->list().item_at_index(index);
    EXPECT_NE(item, nullptr) << index;
    return *item;
  }
  std::unique_ptr<FormContact> form_;
};

// Rows follow the field type, not the store's order: mobile, work, home, email, then web page. The
// department shows only when no offered field is present. In these cases the job title never
// shows.
TEST_F(ContactCardTest, RowsFollowTheFieldTypesAndLeaveOutWhatIsNotOffered) {
  struct Case {
    std::vector<std::pair<uint32_t, std::u16string>> fields;  // in the order the store has them
    std::vector<std::u16string> rows;
  };
  const std::vector<Case> cases = {
      {{{pim::prop::web_page, u"http://ann.example/"},
        {pim::prop::email1, u"ann@example.com"},
        {pim::prop::home_tel, u"333"},
        {pim::prop::mobile_tel, u"111"},
        {pim::prop::department, u"Sales"},
        {pim::prop::business_tel, u"222"}},
       {u"head", u"Mobile 111", u"BusinessTel 222", u"HomeTel 333", u"Email1 ann@example.com",
        u"WebPage http://ann.example/"}},
      // Only a department: its one row, although it offers nothing.
      {{{pim::prop::department, u"Sales"}}, {u"head", u"Department Sales"}},
      {{{pim::prop::department, u"Sales"}, {pim::prop::mobile_tel, u"111"}}, {u"head", u"Mobile 111"}},
      {{{pim::prop::job_title, u"Boss"}, {pim::prop::department, u"Sales"}}, {u"head", u"Department Sales"}},
  };
  for (const auto& c : cases) {
    // Every case adds one more "Ann Lee". On the first pass there is no document yet, so open()
    // calls start(). On later passes reload_contacts rereads the store, so the book holds the new
    // oid.
    const uint32_t oid = add_contact_with(u"Ann", u"Lee", c.fields);
    if (document_) document_->parts().reload_contacts(*document_);
    open(oid);
    EXPECT_EQ(rows(), c.rows);
  }
  // A contact without fields: the head alone.
  const uint32_t bare = add_contact_with(u"Bo", u"", {});
  // The contact was added after the document was built, so the book is reread before the lookup by
  // oid.
  document_->parts().reload_contacts(*document_);
  open(bare);
  EXPECT_EQ(rows(), (std::vector<std::u16string>{u"head"}));
}

// The head fills firstname and lastname. The work number row gets the label "Work" and an sms
// button, while the email row has no sms button and shows iconsN.
TEST_F(ContactCardTest, HeadShowsNamesInTheDocumentsOrderAndRowsTheirLabels) {
  const uint32_t oid = add_contact_with(u"Ann", u"Lee",
                                        {{pim::prop::company, u"Acme"},
                                         {pim::prop::business_tel, u"222"},
                                         {pim::prop::email1, u"ann@example.com"}});
  open(oid);
  lv::ListItem& head = row(0);
  EXPECT_EQ(text_of(head, u"firstname"), u"Ann");
  EXPECT_EQ(text_of(head, u"lastname"), u"Lee");
  EXPECT_EQ(text_of(head, u"company"), u"Acme");
  EXPECT_EQ(text_of(row(1), u"big"), u"222");
  EXPECT_EQ(text_of(row(1), u"small"), u"Work");
  EXPECT_TRUE(row(1).require_child(u"sms").visible());  // a work number can take a message
  EXPECT_FALSE(row(2).require_child(u"sms").visible());
  EXPECT_TRUE(row(2).require_child(u"iconsN").visible());

  // The card's title is the person, not the screen's name.
  const auto title = [&] { return form_->root().find_child_as<lv::TextElement>(u"title")->text(); };
  EXPECT_EQ(title(), u"Ann Lee");

  // With sorting by last name, the reopened card swaps the two name slots and the title becomes
  // "Lee Ann".
  document_->set_sort_by_last_name(true);
  open(oid);
  EXPECT_EQ(text_of(row(0), u"firstname"), u"Lee");
  EXPECT_EQ(text_of(row(0), u"lastname"), u"Ann");
  EXPECT_EQ(title(), u"Lee Ann");
}

// Row 1 is the mobile number, row 2 the email and row 3 the web page. The department is left out,
// so the card has four rows. Every press closes the card, which is why each one reopens it first.
// Only the newest entry of starts() is compared.
TEST_F(ContactCardTest, EachRowsButtonsStartTheirProgramAndCloseTheCard) {
  const uint32_t oid = add_contact_with(u"Ann", u"Lee",
                                        {{pim::prop::mobile_tel, u"+44 111"},
                                         {pim::prop::email1, u"ann@example.com"},
                                         {pim::prop::web_page, u"http://ann.example/"},
                                         {pim::prop::department, u"Sales"}});
  struct Press {
    int row;
    std::u16string button;
    std::u16string started;  // the shell's last start, "FILE PARAMETERS"
  };
  const std::vector<Press> presses = {
      {1, u"action", u"tel:+44 111"},
      {1, u"sms", u"\\Windows\\Tmail.exe -service \"SMS\" -to \"+44 111\" -body \"\""},
      {2, u"action", u"\\Windows\\Tmail.exe mailto:ann@example.com"},
      {3, u"action", u"\\Windows\\iexplore.exe http://ann.example/"},
  };
  for (const auto& press : presses) {
    open(oid);
    ASSERT_TRUE(form_->is_open());
    auto& button = lv::require_as<lv::ButtonElement>(row(press.row), press.button);
    ASSERT_NE(button.listener(), nullptr);
    // The button's listener is called directly instead of going through the form's own on_click.
    button.listener()->on_click(button, {});
    const auto all = starts();
    // The streamed button name shows which press left the shell without a start.
    ASSERT_FALSE(all.empty()) << platform::to_utf8(press.button);
    EXPECT_EQ(all.back(), press.started);
    EXPECT_FALSE(form_->is_open());
  }
  EXPECT_EQ(rows().size(), 4u);  // the department is not offered
}

// Back and locking both close the card, and neither of them starts any program.
TEST_F(ContactCardTest, BackAndLockingClose) {
  const uint32_t oid = add_contact_with(u"Ann", u"", {{pim::prop::mobile_tel, u"1"}});
  open(oid);
  form_->on_click(lv::require_as<lv::ButtonElement>(form_->root(), u"btnBack"), {});
  EXPECT_FALSE(form_->is_open());
  open(oid);
  DocumentEvent locking;
  locking.set(DocumentEvent::locking);
  document_->broadcast(locking);
  EXPECT_FALSE(form_->is_open());
  EXPECT_TRUE(starts().empty());
}

}  // namespace
