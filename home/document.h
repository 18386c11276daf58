// The launcher's shared model and notice board. One Document exists per
// process while the launcher runs (Document::instance()); it holds what the
// home screen and the secondary screens show, and any object can register as
// a DocumentListener and hear every DocumentEvent that any object
// broadcasts. Icons, the main form and the screens never call each other
// about changes; they raise an event and whoever cares acts on it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/singleton.h"
#include "home/icons/item_record.h"

namespace lv {

// What happened or is asked for, with its arguments. Created empty on the
// stack by the raiser, filled, broadcast and dropped. Several flags may be
// set at once (activation sets the five refresh flags together).
struct DocumentEvent {
  enum Flag : int {
    open_plus_menu = 0,      // the plus icon was tapped; x, y: the icon's centre
    open_calendar = 1,       // the calendar icon was tapped while appointments are coming
    relayout = 2,            // the screen resolution changed
    add_program_icons = 3,   // the applications list closed; kind and names: what to add
    refresh_list = 4,        // activation: the applications list refreshes
    tick = 5,                // every state-showing icon re-reads its state
    lock_state_changed = 6,  // the start word "lockup" arrived
    refresh_tasks = 7,       // activation, or a task was closed
    refresh_contacts = 8,    // activation
    refresh_files = 9,       // activation
    open_task_list = 10,     // the task icon was tapped
    open_contact = 11,       // a contact icon was tapped; id: the contact
    add_contact_icons = 12,  // the contacts list closed; kind "contact", identifiers: the chosen contacts
    contact_changed = 13,    // the phone reports a changed contact; id: the contact
    // 14: never raised
    locking = 15,            // the lock screen locks: open screens close
    open_profile_menu = 16,  // the profile icon was tapped
    // 17: never raised
    add_file_icon = 18,  // the finder picked a file; text1: its full path
    add_url_icon = 19,   // a favorite was picked; text1: its name, text4: its address
  };
  static constexpr int kFlagCount = 20;

  std::array<uint8_t, kFlagCount> flags{};  // one byte each, 0 or 1
  std::u16string text1;                     // first text argument (a path, a name)
  std::u16string kind;                      // the kind of the things named ("link", "setting", "contact")
  std::u16string text3;                     // third text argument
  std::u16string text4;                     // fourth text argument (an address)
  int32_t x = 0;                            // the screen point the event refers to; 0 when not set
  int32_t y = 0;
  std::vector<int32_t> identifiers;   // contact identifiers
  std::vector<std::u16string> names;  // catalogue keys
  int32_t id = 0;                     // one contact identifier

  bool has(Flag flag) const { return flags[flag] != 0; }
  void set(Flag flag, bool on = true) { flags[flag] = on ? 1 : 0; }
};

class DocumentListener {
 public:
  virtual ~DocumentListener() = default;
  // Acts on every flag the listener knows, in its own order; ignores the others.
  virtual void on_document_refresh(const DocumentEvent& event) = 0;
};

// A catalogue of things that can be put on the home screen, by key.
using Catalogue = std::map<std::u16string, ItemRecord, std::less<>>;

class Document;
class ContactBook;
class CalendarTable;
class IconList;

// The steps of the document's life that belong to the catalogues, the
// contacts, the icon list file and the frame's settings. Each does nothing
// until its part of the launcher fills it in; Document calls them in order.
class DocumentParts {
 public:
  virtual ~DocumentParts() = default;
  // Construction.
  virtual void fill_name_lists(Document&) {}           // the program alias list and the status kind list
  virtual void open_device_report(Document&) {}        // "%app_path%/device.log", truncated
  virtual void read_icon_list(Document&) {}            // "%app_path%/settings_cache.db"
  virtual void report_device_name(Document&) {}        // "Device Name " and the model text into the report
  virtual void build_settings_catalogue(Document&) {}  // the status kinds' applets; the rest when needed
  virtual void load_contacts(Document&) {}
  virtual void load_calendar(Document&) {}
  // Destruction.
  virtual void write_windowed_mode(Document&) {}  // "WindowedMode" under the product's key
  virtual void write_icon_list(Document&) {}
  virtual void release(Document&) {}  // catalogues, icons, libraries, contacts, the report
  // Between the long construction steps: the frame runs pending window
  // messages and draws one frame (the start-up object fills this in).
  virtual void let_messages_run() {}

  // What the home screen asks of the catalogues and the contacts. Until the
  // catalogues exist there is nothing to find: no default program icons, no
  // catalogue entries, no contact records.
  virtual void complete_applications(Document&) {}  // before the "Applications" chooser opens
  virtual void prepare_settings(Document&) {}       // before the "Settings" chooser opens
  virtual void reload_contacts(Document&) {}        // before the contacts list opens
  // The default pages' program shortcuts, in catalogue key order.
  virtual std::vector<ItemRecord> default_program_items(Document&) { return {}; }
  // A catalogue entry by key; `kind` is "link" or "setting".
  virtual std::optional<ItemRecord> catalogue_item(Document&, std::u16string_view /*kind*/,
                                                   std::u16string_view /*name*/) {
    return std::nullopt;
  }
  // The whole catalogue of a kind ("link": applications, "setting":
  // settings); null while there is none.
  virtual const Catalogue* catalogue(std::u16string_view /*kind*/) { return nullptr; }
  // The program a shortcut starts (lower case, empty when unreadable); each
  // shortcut file is read once per run where a table keeps them.
  virtual std::u16string shortcut_target_of(Document&, std::u16string_view lnk);
  // The contact record the "contact" icon is built from.
  virtual std::optional<ItemRecord> contact_item(Document&, int32_t /*id*/) { return std::nullopt; }

  // The phone's contacts and appointments as the document keeps them; null
  // while no part holds them (the icons then show none).
  virtual ContactBook* contact_book() { return nullptr; }
  virtual CalendarTable* calendar_table() { return nullptr; }
  // The icon list of programs and applets (home/icons/icon_list.h) and the
  // finder's list of file icons; null while no part holds them.
  virtual IconList* icon_list() { return nullptr; }
  virtual IconList* file_icons() { return nullptr; }
  // Every message of the main window after the window's own handling: the
  // store's change notices arrive this way. True when the message was used.
  virtual bool on_window_message(uint32_t /*message*/, uint64_t /*wparam*/, int64_t /*lparam*/) {
    return false;
  }

  // The settings applet the status kind opens ("battery", "clock", ...);
  // empty while no catalogue has assigned one.
  virtual std::u16string applet_for_kind(std::u16string_view /*kind*/) { return {}; }
};

class Document : public Singleton<Document> {
 public:
  // Runs the construction steps; between the long ones pending window
  // messages run and a frame is drawn, so the splash keeps moving.
  explicit Document(std::unique_ptr<DocumentParts> parts = nullptr);
  ~Document();

  // Appends the listener (a listener registered twice hears events twice).
  void add_listener(DocumentListener* listener);
  // Removes its first registration; one not registered is ignored.
  void remove_listener(DocumentListener* listener);
  // Calls every listener in registration order, synchronously. A listener
  // removed during the walk is not called any more; one added during the
  // walk hears the next event, not this one.
  void broadcast(const DocumentEvent& event);

  size_t listener_count() const { return listeners_.size(); }
  DocumentParts& parts() { return *parts_; }
  ContactBook* contact_book() { return parts_->contact_book(); }
  CalendarTable* calendar_table() { return parts_->calendar_table(); }
  IconList* icon_list() { return parts_->icon_list(); }
  IconList* file_icons() { return parts_->file_icons(); }

  // Contacts are ordered by last name when the language says "LAST".
  bool sort_by_last_name() const { return sort_by_last_name_; }
  void set_sort_by_last_name(bool on) { sort_by_last_name_ = on; }

 private:
  struct Entry {
    DocumentListener* listener;
    uint64_t serial;  // tells a re-registration at the same address from the original
  };
  std::unique_ptr<DocumentParts> parts_;
  std::vector<Entry> listeners_;
  uint64_t next_serial_ = 1;
  bool sort_by_last_name_ = false;
};

}  // namespace lv
