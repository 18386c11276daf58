/*
 * Moves whole address books and calendars between text files and the store. Each import parses the
 * file first, then hands its items to import_all, which adds them all inside one store batch; a
 * refused item, a failed photo or a failed commit rolls the batch back and empties the report's
 * added list. The replace variants first remove the folder's current items in that same batch.
 * Exports read the folder's oids and then each item by the fixed id lists below. lay_out_samples
 * runs the imports on a fresh store, shifting the sample calendar to the current week.
 */
#include "platform/pim/pim_transfer.h"

#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/diag.h"
#include "platform/pim/icalendar.h"

namespace platform::pim {
namespace {

// 86 400 seconds times 10 000 000 FileTime units; dividing a FileTime by it gives a whole day
// number.
constexpr uint64_t kDay = 864'000'000'000ull;

// `replace_folder`: the folder's items are removed first, in the same batch,
// so the folder holds either its old items or exactly the file's.
template <typename Items, typename Add>
ImportReport import_all(Store& store, const Items& items, Add add,
                        std::optional<uint32_t> replace_folder = {}) {
  // The report starts with ok false, so every early return below reports failure; Items must have
  // a `line` field and `add` returns the new oid or nullopt.
  ImportReport report;
  if (!store.begin_batch()) {
    report.error = "the store is busy or cannot be written; nothing was added";
    return report;
  }
  // The removal happens inside the batch opened above, so a failure further on also brings the old
  // items back.
  if (replace_folder) {
    const auto old = store.oids(*replace_folder);
    bool removed = old.has_value();
    // Stops at the first item the store will not remove; an unreadable oid list counts as a failed
    // removal.
    for (size_t i = 0; removed && i < old->size(); ++i) removed = store.remove((*old)[i]);
    if (!removed) {
      store.rollback_batch();
      report.error = "the store's old items could not be removed; nothing was changed";
      return report;
    }
  }
  for (const auto& item : items) {
    const auto oid = add(item);
    // One refused item undoes the whole batch, including items already added and any removals, so
    // the oids gathered so far are dropped from the report.
    if (!oid) {
      store.rollback_batch();
      report.error = "the store refused an item (line " + std::to_string(item.line) + "); nothing was added";
      report.added.clear();
      return report;
    }
    report.added.push_back(*oid);
  }
  // Items are only visible to other processes, and their notices only posted, once this commit
  // succeeds.
  if (!store.commit_batch()) {
    report.error = "the store could not keep the items; nothing was added";
    report.added.clear();
    return report;
  }
  report.ok = true;
  return report;
}

// Reads the file as raw bytes; text_of_file in the parsers handles BOMs and line ends. A file that
// cannot be opened yields an empty string.
std::string read_text(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// Built once on first call. Its order is the order in which read returns values, so write_vcard
// finds them by id, not by position.
const std::vector<uint32_t>& contact_prop_ids() {
  static const std::vector<uint32_t> ids = {
      prop::oid,          prop::first_name,       prop::last_name,     prop::company,   prop::mobile_tel,
      prop::business_tel, prop::business2_tel,    prop::home_tel,      prop::home2_tel, prop::car_tel,
      prop::radio_tel,    prop::company_main_tel, prop::assistant_tel, prop::email1,    prop::email2,
      prop::email3,       prop::web_page,         prop::middle_name,   prop::suffix,    prop::nickname,
      prop::department,   prop::job_title,        prop::assistant_name};
  return ids;
}

const std::vector<uint32_t>& appointment_prop_ids() {
  static const std::vector<uint32_t> ids = {prop::oid,
                                            prop::subject,
                                            prop::location,
                                            prop::start,
                                            prop::end,
                                            prop::all_day,
                                            prop::recurring,
                                            prop::duration,
                                            prop::recurrence_type,
                                            prop::pattern_start,
                                            prop::pattern_end,
                                            prop::recurrence_last_end,
                                            prop::no_end,
                                            prop::occurrences,
                                            prop::interval,
                                            prop::day_of_week_mask,
                                            prop::day_of_month,
                                            prop::instance,
                                            prop::occurrence_duration,
                                            prop::month_of_year};
  return ids;
}

namespace {

// Problems found while parsing are kept in the report even when the store step fails.
ImportReport add_vcards(Store& store, std::string_view text, std::optional<uint32_t> replace_folder) {
  VcardFile file = read_vcards(text);
  ImportReport report = import_all(
      store, file.contacts,
      [&](const VcardContact& c) -> std::optional<uint32_t> {
        const auto oid = store.create(kFolderContacts, c.props);
        // A contact whose photo cannot be written counts as refused, so the whole import is rolled
        // back rather than keeping the contact without its picture.
        if (oid && !c.photo.empty() && !store.write_stream(*oid, prop::picture, c.photo)) return std::nullopt;
        return oid;
      },
      replace_folder);
  report.problems = std::move(file.problems);
  return report;
}

ImportReport add_icalendar(Store& store, std::string_view text, int64_t shift_days,
                           std::optional<uint32_t> replace_folder) {
  IcalFile file = read_icalendar(text, shift_days);
  // A file that is not iCalendar at all is rejected before any batch is opened, so the store is
  // not touched.
  if (!file.readable) {
    ImportReport report;
    report.error = "not an iCalendar file";
    return report;
  }
  ImportReport report = import_all(
      store, file.events, [&](const IcalEvent& e) { return store.create(kFolderCalendar, e.props); },
      replace_folder);
  report.problems = std::move(file.problems);
  return report;
}

}  // namespace

ImportReport import_vcards(Store& store, std::string_view text) {
  return add_vcards(store, text, std::nullopt);
}

ImportReport import_icalendar(Store& store, std::string_view text, int64_t shift_days) {
  return add_icalendar(store, text, shift_days, std::nullopt);
}

ImportReport replace_contacts(Store& store, std::string_view vcards) {
  return add_vcards(store, vcards, kFolderContacts);
}

ImportReport replace_calendar(Store& store, std::string_view icalendar) {
  // A restored calendar keeps its dates as written; only the sample lay-out shifts days.
  return add_icalendar(store, icalendar, 0, kFolderCalendar);
}

std::optional<std::string> export_vcards(Store& store) {
  const auto oids = store.oids(kFolderContacts);
  if (!oids) return std::nullopt;
  std::string out;
  for (uint32_t oid : *oids) {
    const auto props = store.read(oid, contact_prop_ids());
    if (!props) continue;  // removed meanwhile
    // The picture is copied out of the stream whole; a contact without one gets an empty byte
    // vector and write_vcard writes no PHOTO line.
    const auto photo = store.open_stream(oid, prop::picture);
    std::vector<uint8_t> bytes;
    if (photo) bytes.assign(photo->bytes().begin(), photo->bytes().end());
    out += write_vcard(*props, bytes);
  }
  return out;
}

std::optional<std::string> export_icalendar(Store& store) {
  const auto oids = store.oids(kFolderCalendar);
  if (!oids) return std::nullopt;
  std::vector<PropList> items;
  // Items that cannot be read are left out, as in export_vcards.
  for (uint32_t oid : *oids)
    if (auto props = store.read(oid, appointment_prop_ids())) items.push_back(std::move(*props));
  return write_icalendar(items);
}

void lay_out_samples(const std::filesystem::path& store_file, const std::filesystem::path& image) {
  const auto contacts = image / "pim" / "contacts.vcf";
  const auto calendar = image / "pim" / "calendar.ics";
  std::error_code ec;
  // With neither sample file present the store is not even opened.
  if (!std::filesystem::exists(contacts, ec) && !std::filesystem::exists(calendar, ec)) return;
  auto store = Store::open_file(store_file);
  if (!store) return;
  // Only a store that is still empty gets the samples (a lay-out finished
  // after an interruption must not add them twice).
  if (store->count(kFolderContacts).value_or(1) == 0 && std::filesystem::exists(contacts, ec)) {
    // A count that cannot be read falls back to 1, so an unreadable store is treated as not empty
    // and gets no samples. Each reported problem, merged by text, goes to diagnostics once.
    const auto r = import_vcards(*store, read_text(contacts));
    for (const auto& p : r.problems)
      diag("device image", contacts.string() + " line " + std::to_string(p.line) + ": " + p.text);
  }
  if (store->count(kFolderCalendar).value_or(1) == 0 && std::filesystem::exists(calendar, ec)) {
    // Monday 1 January 2024 moves to the Monday of this week.
    SystemTime base_st{2024, 1, 1, 1, 0, 0, 0, 0};
    FileTime base = 0;
    system_time_to_file_time(base_st, base);
    const SystemTime now = local_time();
    SystemTime today_st = now;
    today_st.hour = today_st.minute = today_st.second = today_st.milliseconds = 0;
    FileTime today = 0;
    system_time_to_file_time(today_st, today);
    // Day numbers: (day_of_week + 6) % 7 counts days since Monday when Sunday is 0; on a Wednesday
    // (3) that is 2, so monday is today's day number minus 2. The shift is the difference of two
    // Monday day numbers, so it is always a whole number of weeks and every sample keeps its
    // weekday.
    const int64_t monday = static_cast<int64_t>(today / kDay) - ((now.day_of_week + 6) % 7);
    const int64_t shift = monday - static_cast<int64_t>(base / kDay);
    const auto r = import_icalendar(*store, read_text(calendar), shift);
    for (const auto& p : r.problems)
      diag("device image", calendar.string() + " line " + std::to_string(p.line) + ": " + p.text);
  }
}

}  // namespace platform::pim
