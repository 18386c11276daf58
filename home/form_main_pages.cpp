// The home screen's page layout: reading "%app_path%/pages.db" into icons,
// the first start's default pages, and writing the icons back.
#include <algorithm>
#include <array>
#include <charconv>

#include "base/log.h"
#include "home/form_main.h"
#include "home/icons/icon_factory.h"
#include "home/icons/icon_names.h"
#include "home/icons/icon_page.h"
#include "home/icons/icon_record_writer.h"
#include "home/pages_file.h"

namespace lv {

namespace {

// The status and action icons of a first start, in page order.
constexpr std::array<std::u16string_view, 11> kDefaultIcons = {
    u"plus",    u"phone", u"sms",    u"task",     u"email",          u"battery",
    u"profile", u"clock", u"memory", u"operator", u"bluetoothstatus"};

bool is_applet_type(std::u16string_view type) {
  if (type == u"setting") return true;
  // Earlier layouts saved settings applets under their applet reference.
  for (auto applet : applet_type_names())
    if (type == applet) return true;
  return false;
}

// A decimal contact identifier; 0 when the text is not one.
int32_t parse_contact_id(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) {
    if (c > 0x7F) return 0;
    narrow.push_back(static_cast<char>(c));
  }
  int32_t id = 0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), id);
  return error == std::errc() && end == narrow.data() + narrow.size() ? id : 0;
}

// Collects what the icons write into page records.
class RecordCollector final : public IconRecordWriter {
 public:
  bool write_int32(int32_t value) override {
    records.push_back({value, {}, {}});
    field_ = 0;
    return true;
  }
  bool write_string(std::u16string_view text) override {
    if (records.empty() || field_ > 1) return false;  // an icon wrote out of order
    (field_++ == 0 ? records.back().type : records.back().param) = text;
    return true;
  }
  std::vector<PageRecord> records;

 private:
  int field_ = 2;
};

}  // namespace

void FormMain::load_pages() {
  has_plus_ = has_task_ = false;
  const PagesContent content = lv::load_pages(pages_file_path());
  if (!content.found) {
    build_default_pages();
    return;
  }
  if (content.damaged) log() << u"Load pages : damaged, " << content.records.size() << u" icons kept\n";
  // The plus icon (the only way to the menu) and the task icon always find
  // a slot: other icons leave room for them until they are placed.
  int free_slots = IconPage::kMaxPages * pages_->capacity();
  size_t dropped = 0;
  for (const PageRecord& record : content.records) {
    // A page the ring cannot hold drops the icon, as an unknown type does.
    if (record.page < 0 || record.page >= IconPage::kMaxPages) {
      ++dropped;
      continue;
    }
    const bool is_plus = record.type == u"plus", is_task = record.type == u"task";
    const int reserved = (is_plus || has_plus_ ? 0 : 1) + (is_task || has_task_ ? 0 : 1);
    if (free_slots <= reserved) {
      ++dropped;
      continue;
    }
    ItemRecord item = item_of_kind(record.type);
    if (record.type == u"contact") {
      item.contact = parse_contact_id(record.param);
      log() << u"Load pages : " << record.type << u" " << record.param << u"\n";
    } else if (is_applet_type(record.type) || record.type == u"wifi") {
      // The Wi-Fi icon names itself from its applet (older files left it empty).
      item.applet = record.param;
    } else if (!is_plus && !is_task) {
      item.shortcut = record.param;
      log() << u"Load pages : " << record.type << u" " << record.param << u"\n";
    }
    // The file's page is the user's arrangement; a page fuller than the grid
    // shows as a reflow of it, never as a page over its slots.
    if (!add_icon(create_icon(record.type, properties(), item), record.page)) {
      ++dropped;
      continue;
    }
    --free_slots;
    has_plus_ = has_plus_ || is_plus;
    has_task_ = has_task_ || is_task;
  }
  if (dropped) log() << u"Load pages : " << dropped << u" records dropped\n";
}

void FormMain::build_default_pages() {
  for (auto type : kDefaultIcons) add_icon(create_icon(type, properties(), item_of_kind(type)), 0);
  if (Document* document = Document::instance()) {
    for (const ItemRecord& item : document->parts().default_program_items(*document))
      add_icon(create_icon(item.kind, properties(), item), 0);
  }
  has_plus_ = has_task_ = true;
}

bool FormMain::save_pages() {
  if (!pages_) return false;
  RecordCollector collector;
  if (!pages_->save(collector)) return false;
  if (lv::save_pages(pages_file_path(), collector.records)) {
    save_arranged_grid();
    return true;
  }
  log() << u"save pages failed\n";
  return false;
}

}  // namespace lv
