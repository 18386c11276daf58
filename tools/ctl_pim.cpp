// lumivale-ctl contacts|calendar: the device's address book and calendar from
// outside: import and export vCard and iCalendar files, list, add, change and
// delete items. Every change reaches the running program as a change notice.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <map>

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/pim/icalendar.h"
#include "platform/pim/image_decoder.h"
#include "platform/pim/pim_store.h"
#include "platform/pim/pim_transfer.h"
#include "platform/sql_open.h"
#include "platform/unicode.h"
#include "tools/ctl.h"
#include "tools/ctl_json.h"
#include "tools/host_file.h"

namespace ctl {
namespace {

namespace pim = platform::pim;

// The byte cap handed to read_host_file for every file this command reads: 256u << 20 is 268435456
// bytes.
constexpr size_t kMaxFile = 256u << 20;

// Import files and photos, read whole up to 256 MiB.
bool read_file(const std::string& path, std::string& out, std::string& error) {
  return read_host_file(path, out, kMaxFile, error);
}

// Accepts only a whole decimal number from 1 to 4294967295, with nothing after it: "42" gives 42,
// while "", "0", "42x" and "4294967296" are refused and leave oid unchanged.
bool parse_oid(const std::string& text, uint32_t& oid) {
  char* end = nullptr;
  errno = 0;
  const unsigned long v = std::strtoul(text.c_str(), &end, 10);
  if (text.empty() || errno || *end || v == 0 || v > 0xFFFFFFFFul) return false;
  oid = static_cast<uint32_t>(v);
  return true;
}

// "2026-12-12T09:30", "2026-12-12 09:30" or "2026-12-12" in local time.
bool parse_local_time(const std::string& text, uint64_t& out, bool& date_only) {
  platform::SystemTime st;
  int n = 0;
  date_only = false;
  // %n stores how many characters the date took, without counting as a converted field. For
  // "2026-12-12T09:30", n is 10, text[10] is 'T', the time scan from index 11 takes "09:30" with m
  // = 5, and 10 + 1 + 5 equals the length 16. Any trailing text, such as "09:30Z", breaks that
  // equality and the input is refused.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d%n", &st.year, &st.month, &st.day, &n) != 3) return false;
  if (static_cast<size_t>(n) < text.size()) {
    int m = 0;
    if ((text[static_cast<size_t>(n)] != 'T' && text[static_cast<size_t>(n)] != ' ') ||
        std::sscanf(text.c_str() + n + 1, "%2d:%2d%n", &st.hour, &st.minute, &m) != 2 ||
        static_cast<size_t>(n + 1 + m) != text.size())
      return false;
  } else {
    // Nothing follows the day, so n equals the length; the caller gets a date-only value and must
    // keep the end of the same form.
    date_only = true;
  }
  platform::FileTime ft = 0;
  // A date the platform's conversion refuses is refused here too, and out keeps its old value.
  if (!platform::system_time_to_file_time(st, ft)) return false;
  out = ft;
  return true;
}

// Gives "YYYY-MM-DD HH:MM", or "-" when the units cannot be converted. The calendar change path
// depends on the 10-character date and the space at index 10.
std::string time_text(uint64_t units) {
  platform::SystemTime st;
  if (!platform::file_time_to_system_time(units, st)) return "-";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", st.year, st.month, st.day, st.hour,
                st.minute);
  return buffer;
}

// Date-only values become "YYYYMMDD"; timed ones become "YYYYMMDDTHHMM00", with the seconds always
// written as 00. The conversion's result is not checked here.
std::string ical_time(uint64_t units, bool date_only) {
  platform::SystemTime st;
  platform::file_time_to_system_time(units, st);
  char buffer[32];
  if (date_only)
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02d", st.year, st.month, st.day);
  else
    std::snprintf(buffer, sizeof buffer, "%04d%02d%02dT%02d%02d00", st.year, st.month, st.day, st.hour,
                  st.minute);
  return buffer;
}

// One line a problem; a problem repeated is one line with its count.
void print_report(const std::string& file, const pim::ImportReport& report, const char* what) {
  // Counts each occurrence, not each distinct problem: one problem seen 3 times and another seen
  // once give "skipped 4".
  size_t skipped = 0;
  for (const auto& p : report.problems) {
    if (p.count > 1)
      std::printf("%s:%d: %s (%d times, the last at line %d)\n", file.c_str(), p.line, p.text.c_str(),
                  p.count, p.last_line);
    else
      std::printf("%s:%d: %s\n", file.c_str(), p.line, p.text.c_str());
    skipped += static_cast<size_t>(p.count);
  }
  std::printf("added %zu %s, skipped %zu\n", report.added.size(), what, skipped);
}

// ---- contacts ----

const std::map<std::string, uint32_t>& contact_fields() {
  // Maps command-line field names to store property ids. Because std::map iterates in key order,
  // listed_fields prints these alphabetically ("assistant" before "assistant-tel", then
  // "business", ...).
  static const std::map<std::string, uint32_t> fields = {{"first", pim::prop::first_name},
                                                         {"last", pim::prop::last_name},
                                                         {"middle", pim::prop::middle_name},
                                                         {"suffix", pim::prop::suffix},
                                                         {"nickname", pim::prop::nickname},
                                                         {"company", pim::prop::company},
                                                         {"department", pim::prop::department},
                                                         {"title", pim::prop::job_title},
                                                         {"assistant", pim::prop::assistant_name},
                                                         {"mobile", pim::prop::mobile_tel},
                                                         {"business", pim::prop::business_tel},
                                                         {"business2", pim::prop::business2_tel},
                                                         {"home", pim::prop::home_tel},
                                                         {"home2", pim::prop::home2_tel},
                                                         {"car", pim::prop::car_tel},
                                                         {"radio", pim::prop::radio_tel},
                                                         {"main", pim::prop::company_main_tel},
                                                         {"assistant-tel", pim::prop::assistant_tel},
                                                         {"email", pim::prop::email1},
                                                         {"email2", pim::prop::email2},
                                                         {"email3", pim::prop::email3},
                                                         {"web", pim::prop::web_page}};
  return fields;
}

// FIELD=VALUE arguments; an empty value removes the field. "photo=FILE" sets
// the picture ("photo=" removes it).
bool parse_contact_args(const std::vector<std::string>& args, size_t from, pim::PropList& props,
                        std::optional<std::vector<uint8_t>>& photo, std::string& error) {
  // Starts at from so the verb, and for change the oid, are skipped. A repeated field pushes two
  // entries into props, and for photo the last one wins.
  for (size_t i = from; i < args.size(); ++i) {
    const size_t eq = args[i].find('=');
    if (eq == std::string::npos) {
      error = "expected FIELD=VALUE, got '" + args[i] + "'";
      return false;
    }
    const std::string name = args[i].substr(0, eq), value = args[i].substr(eq + 1);
    if (name == "photo") {
      std::vector<uint8_t> bytes;
      if (!value.empty()) {
        std::string text;
        if (!read_file(value, text, error)) return false;
        bytes.assign(text.begin(), text.end());
        // The bytes are only probed here; nothing is decoded or stored until the caller writes the
        // stream.
        if (!pim::ImageDecoder::open(bytes)) {
          error = value + " is not a JPEG or PNG picture";
          return false;
        }
      }
      // "photo=" leaves bytes empty but still engages the optional, so the caller writes the
      // picture stream in both cases.
      photo = std::move(bytes);
      continue;
    }
    const auto it = contact_fields().find(name);
    if (it == contact_fields().end()) {
      error = "unknown field '" + name + "'";
      return false;
    }
    // An empty value becomes the missing marker for that id, which is how a field gets removed.
    props.push_back(value.empty() ? pim::PropValue::missing(it->second)
                                  : pim::PropValue::text_value(it->second, platform::from_utf8(value)));
  }
  return true;
}

// The fields a contact line ends with, in the order printed, and for each
// property id its place among them.
struct ListedFields {
  // Field names and ids, in the alphabetical order of contact_fields.
  std::vector<std::pair<std::string, uint32_t>> fields;
  // Property id to its index in fields, so that each property of a contact finds its column in one
  // lookup.
  std::map<uint32_t, size_t> place;
};

const ListedFields& listed_fields() {
  // Built once, on the first call, from the same table the argument parser uses, so the listing
  // and the parser can never disagree about names.
  static const ListedFields listed = [] {
    ListedFields l;
    for (const auto& [field, id] : contact_fields()) {
      l.place[id] = l.fields.size();
      l.fields.emplace_back(field, id);
    }
    return l;
  }();
  return listed;
}

int contacts_list(pim::Store& store, bool json) {
  // Each item comes as oid, properties and the ids of the streams it holds; the picture is
  // detected among the streams.
  const auto items = store.read_folder(pim::kFolderContacts);
  if (!items) return failed("contacts list", "cannot read the store");
  const ListedFields& listed = listed_fields();
  // Each contact's values by field place, found in one pass over its properties.
  std::vector<const std::u16string*> values(listed.fields.size());
  const auto value_of = [&](uint32_t id) -> std::string {
    // place.at throws for an id that is not in the table. It is only called with first_name,
    // last_name and company, which all are.
    const auto* v = values[listed.place.at(id)];
    return v ? platform::to_utf8(*v) : std::string();
  };
  nlohmann::json rows = nlohmann::json::array();
  // The lines go out in large writes: thousands of contacts are thousands of lines.
  std::string out;
  for (const auto& [oid, props, streams] : *items) {
    std::fill(values.begin(), values.end(), nullptr);
    for (const pim::PropValue& v : props) {
      const auto at = listed.place.find(v.id);
      // Only the first occurrence of a property is taken; any later duplicate is ignored.
      if (at != listed.place.end() && !values[at->second]) values[at->second] = &v.text;
    }
    std::string name = value_of(pim::prop::first_name);
    const std::string last = value_of(pim::prop::last_name);
    // "Ada" with no last name stays "Ada"; "Ada" with "Lovelace" becomes "Ada Lovelace". An empty
    // first name does not leave a leading space.
    if (!name.empty() && !last.empty()) name += ' ';
    name += last;
    const bool photo = std::find(streams.begin(), streams.end(), pim::prop::picture) != streams.end();
    if (json) {
      nlohmann::json row = {{"oid", oid}};
      for (size_t i = 0; i < listed.fields.size(); ++i) {
        // Empty and absent fields are left out of the JSON row, so a key appears only when it has
        // text.
        if (!values[i] || values[i]->empty()) continue;
        row[listed.fields[i].first] = platform::to_utf8(*values[i]);
      }
      row["photo"] = photo;
      rows.push_back(std::move(row));
      continue;
    }
    out += std::to_string(oid);
    out += '\t';
    out += name;
    out += '\t';
    out += value_of(pim::prop::company);
    for (size_t i = 0; i < listed.fields.size(); ++i) {
      const uint32_t id = listed.fields[i].second;
      // These three already fill the name and company columns, so they are not repeated as
      // FIELD=VALUE columns.
      if (id == pim::prop::first_name || id == pim::prop::last_name || id == pim::prop::company) continue;
      if (!values[i] || values[i]->empty()) continue;
      out += '\t';
      out += listed.fields[i].first;
      out += '=';
      out += platform::to_utf8(*values[i]);
    }
    if (photo) out += "\tphoto";
    out += '\n';
    // The buffer is flushed each time it reaches 65536 bytes.
    if (out.size() >= (64u << 10)) {
      std::fwrite(out.data(), 1, out.size(), stdout);
      out.clear();
    }
  }
  // In JSON mode every row hits continue before anything is appended, so this writes zero bytes
  // and only print_json prints.
  std::fwrite(out.data(), 1, out.size(), stdout);
  if (json) print_json(rows);
  return 0;
}

int run_contacts(pim::Store& store, const std::vector<std::string>& args) {
  // Without arguments the verb is empty; no branch matches it, and the final usage reports
  // "missing verb".
  const std::string verb = args.empty() ? "" : args[0];
  const std::string command = "contacts " + verb;
  std::string error;
  if (verb == "list") {
    // Only "list" or "list --json" is accepted; any other argument count is a usage error.
    const bool json = args.size() == 2 && args[1] == "--json";
    if (args.size() != 1 && !json) return usage(command, "takes no arguments but --json");
    return contacts_list(store, json);
  }
  if (verb == "import") {
    if (args.size() != 2) return usage(command, "needs FILE.vcf");
    std::string text;
    if (!read_file(args[1], text, error)) return failed(command, error);
    // When ok is false the whole import failed with report.error. Otherwise the problems are per
    // item and are only printed.
    const auto report = pim::import_vcards(store, text);
    if (!report.ok) return failed(command, report.error);
    print_report(args[1], report, "contacts");
    return 0;
  }
  if (verb == "export") {
    if (args.size() > 2) return usage(command, "takes at most FILE.vcf");
    const auto text = pim::export_vcards(store);
    if (!text) return failed(command, "cannot read the store");
    // With no file the text goes to stdout; fputs returns a negative value on error, which becomes
    // exit status 1.
    if (args.size() == 1) return std::fputs(text->c_str(), stdout) < 0 ? 1 : 0;
    return write_host_file_whole(args[1], *text, error) ? 0 : failed(command, error);
  }
  if (verb == "add" || verb == "change") {
    const bool add = verb == "add";
    uint32_t oid = 0;
    // add reads fields from index 1; change needs the oid at index 1 and reads fields from index
    // 2.
    if (!add && (args.size() < 2 || !parse_oid(args[1], oid)))
      return usage(command, "needs OID FIELD=VALUE...");
    pim::PropList props;
    std::optional<std::vector<uint8_t>> photo;
    if (!parse_contact_args(args, add ? 1 : 2, props, photo, error)) return usage(command, error);
    // add with only "photo=FILE" is refused because props stays empty; change accepts a photo
    // alone and skips update.
    if (add && props.empty()) return usage(command, "needs FIELD=VALUE...");
    // The folder is checked before any write, so an appointment's oid is never changed as a
    // contact.
    if (!add && store.folder_of(oid) != pim::kFolderContacts) return failed(command, "no contact " + args[1]);
    // The create or update and the picture write are committed together. If either one fails, the
    // rollback undoes both, so a new contact never stays without its photo.
    if (!store.begin_batch()) return failed(command, "the store cannot be written");
    bool ok = true;
    if (add) {
      const auto created = store.create(pim::kFolderContacts, props);
      ok = created.has_value();
      if (ok) oid = *created;
    } else if (!props.empty()) {
      ok = store.update(oid, props);
    }
    if (ok && photo) ok = store.write_stream(oid, pim::prop::picture, *photo);
    if (!ok || !store.commit_batch()) {
      store.rollback_batch();
      return failed(command, "the store refused the change");
    }
    // Only add prints anything: the new oid, on its own line, for scripts to capture.
    if (add) std::printf("%u\n", oid);
    return 0;
  }
  if (verb == "delete") {
    if (args.size() < 2) return usage(command, "needs OID...");
    int rc = 0;
    // A missing contact sets a failing rc and the loop goes on. A non-numeric oid returns at once,
    // and the oids before it have already been removed by then.
    for (size_t i = 1; i < args.size(); ++i) {
      uint32_t oid = 0;
      if (!parse_oid(args[i], oid)) return usage(command, "'" + args[i] + "' is not an oid");
      if (store.folder_of(oid) != pim::kFolderContacts || !store.remove(oid))
        rc = failed(command, "no contact " + args[i]);
    }
    return rc;
  }
  return usage("contacts", verb.empty() ? "missing verb" : "unknown verb '" + verb + "'");
}

// ---- calendar ----

// Builds a one-event iCalendar text from FIELD=VALUE arguments, so that added
// appointments take the same way as imported ones.
bool event_text(const std::vector<std::string>& args, size_t from, std::string& out, std::string& error) {
  // A field given twice keeps its last value.
  std::map<std::string, std::string> f;
  for (size_t i = from; i < args.size(); ++i) {
    const size_t eq = args[i].find('=');
    if (eq == std::string::npos) {
      error = "expected FIELD=VALUE, got '" + args[i] + "'";
      return false;
    }
    const std::string name = args[i].substr(0, eq);
    if (name != "subject" && name != "location" && name != "start" && name != "end" && name != "rule" &&
        name != "minutes") {
      error = "unknown field '" + name + "'";
      return false;
    }
    f[name] = args[i].substr(eq + 1);
  }
  // "rule=" with nothing after it means no recurrence and skips the check.
  if (f.count("rule") && !f["rule"].empty()) {
    // Checked as given, so that a rule libical would drop is refused instead
    // of leaving a one-off appointment.
    if (const std::string why = pim::rule_problem(f["rule"]); !why.empty()) {
      error = "rule=" + f["rule"] + ": " + why;
      return false;
    }
  }
  uint64_t start = 0, end = 0;
  bool date_only = false, end_date_only = false;
  if (!f.count("start") || !parse_local_time(f["start"], start, date_only)) {
    error = "needs start=YYYY-MM-DD[THH:MM]";
    return false;
  }
  if (f.count("end")) {
    // "start=2026-12-12 end=2026-12-12T10:00" is refused because the forms differ; an end equal to
    // start is allowed.
    if (!parse_local_time(f["end"], end, end_date_only) || end_date_only != date_only || end < start) {
      error = "end= must be of the same form as start= and not before it";
      return false;
    }
  } else {
    // minutes= is only read when end= is absent; with both given, minutes is ignored. The default
    // length is 60 minutes.
    uint64_t minutes = 60;
    if (f.count("minutes")) {
      // Whole minutes the store can hold; "-5" or "abc" is refused, not read as something else.
      const std::string& m = f["minutes"];
      char* stop = nullptr;
      errno = 0;
      minutes = std::strtoull(m.c_str(), &stop, 10);
      if (m.empty() || !std::isdigit(static_cast<unsigned char>(m[0])) || *stop || errno ||
          minutes > 0xFFFFFFFFull) {
        error = "minutes= takes a whole number of minutes";
        return false;
      }
    }
    // 600000000 units a minute is 10^7 a second. An all-day event ends 1440 minutes (864000000000
    // units) later, at the next day's date. The largest accepted minutes value gives about 2.58e18
    // units, well under 2^64.
    end = start + (date_only ? 1440ull : minutes) * 600'000'000ull;
  }
  // Backslash, semicolon and comma get a backslash in front, and a newline becomes the two
  // characters \n, so "a;b" is written as "a\;b".
  const auto escape = [](const std::string& s) {
    std::string o;
    for (char c : s) {
      if (c == '\\' || c == ';' || c == ',') o += '\\';
      if (c == '\n') {
        o += "\\n";
        continue;
      }
      o += c;
    }
    return o;
  };
  // Every line ends in CRLF, and each event built here carries the same fixed UID.
  out = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Lumivale//ctl//EN\r\nBEGIN:VEVENT\r\nUID:ctl\r\n";
  // VALUE=DATE marks a date-only start, and the end below always follows it because end_date_only
  // had to match.
  out += std::string("DTSTART") + (date_only ? ";VALUE=DATE:" : ":") + ical_time(start, date_only) + "\r\n";
  out += std::string("DTEND") + (date_only ? ";VALUE=DATE:" : ":") + ical_time(end, date_only) + "\r\n";
  if (f.count("subject")) out += "SUMMARY:" + escape(f["subject"]) + "\r\n";
  if (f.count("location")) out += "LOCATION:" + escape(f["location"]) + "\r\n";
  // The rule goes in unescaped: it is RRULE syntax, already checked by rule_problem.
  if (f.count("rule") && !f["rule"].empty()) out += "RRULE:" + f["rule"] + "\r\n";
  out += "END:VEVENT\r\nEND:VCALENDAR\r\n";
  return true;
}

int calendar_list(pim::Store& store, bool json) {
  // The oid is requested first, and the loop below reads it from front().
  std::vector<uint32_t> ids = {pim::prop::oid};
  for (uint32_t id : pim::appointment_prop_ids()) ids.push_back(id);
  const auto items = store.read_folder(pim::kFolderCalendar, ids);
  if (!items) return failed("calendar list", "cannot read the store");
  nlohmann::json rows = nlohmann::json::array();
  for (const auto& values : *items) {
    const auto* props = &values;
    const auto oid = props->front().number;
    const auto number = [&](uint32_t id) {
      const auto* v = pim::find_prop(*props, id);
      // An absent property reads as 0 or as empty text, so a missing all_day shows as "-".
      return v && v->found ? v->number : 0;
    };
    const auto text = [&](uint32_t id) {
      const auto* v = pim::find_prop(*props, id);
      return v && v->found ? platform::to_utf8(v->text) : std::string();
    };
    const std::string rule = pim::recurrence_rule_text(*props);
    if (json) {
      rows.push_back({{"oid", oid},
                      {"start", time_text(number(pim::prop::start))},
                      {"end", time_text(number(pim::prop::end))},
                      {"all_day", number(pim::prop::all_day) != 0},
                      {"subject", text(pim::prop::subject)},
                      {"rule", rule}});
      continue;
    }
    // Tab-separated columns: oid, start, end, "all-day" or "-", subject, and the rule only when
    // there is one.
    std::string line = std::to_string(oid) + "\t" + time_text(number(pim::prop::start)) + "\t" +
                       time_text(number(pim::prop::end)) + "\t" +
                       (number(pim::prop::all_day) ? "all-day" : "-") + "\t" + text(pim::prop::subject);
    if (!rule.empty()) line += "\t" + rule;
    std::puts(line.c_str());
  }
  if (json) print_json(rows);
  return 0;
}

int run_calendar(pim::Store& store, const std::vector<std::string>& args) {
  const std::string verb = args.empty() ? "" : args[0];
  const std::string command = "calendar " + verb;
  std::string error;
  if (verb == "list") {
    const bool json = args.size() == 2 && args[1] == "--json";
    if (args.size() != 1 && !json) return usage(command, "takes no arguments but --json");
    return calendar_list(store, json);
  }
  if (verb == "import") {
    if (args.size() != 2) return usage(command, "needs FILE.ics");
    std::string text;
    if (!read_file(args[1], text, error)) return failed(command, error);
    const auto report = pim::import_icalendar(store, text);
    if (!report.ok) return failed(command, report.error);
    print_report(args[1], report, "appointments");
    return 0;
  }
  if (verb == "export") {
    if (args.size() > 2) return usage(command, "takes at most FILE.ics");
    const auto text = pim::export_icalendar(store);
    if (!text) return failed(command, "cannot read the store");
    if (args.size() == 1) return std::fputs(text->c_str(), stdout) < 0 ? 1 : 0;
    return write_host_file_whole(args[1], *text, error) ? 0 : failed(command, error);
  }
  if (verb == "add" || verb == "change") {
    const bool add = verb == "add";
    uint32_t oid = 0;
    // Unlike the contact change, at least one FIELD=VALUE must follow the oid.
    if (!add && (args.size() < 3 || !parse_oid(args[1], oid)))
      return usage(command, "needs OID FIELD=VALUE...");
    if (!add && store.folder_of(oid) != pim::kFolderCalendar)
      return failed(command, "no appointment " + args[1]);
    std::vector<std::string> fields(args.begin() + (add ? 1 : 2), args.end());
    if (!add) {
      // A change restates the appointment: what is not given is kept.
      const auto props = store.read(oid, pim::appointment_prop_ids());
      if (!props) return failed(command, "cannot read appointment " + args[1]);
      std::map<std::string, std::string> given;
      // Keyed by the name before '='. An argument with no '=' is keyed by its whole text, and
      // event_text refuses it later.
      for (const auto& a : fields) given[a.substr(0, a.find('='))] = a;
      const auto keep = [&](const char* name, const std::string& value) {
        if (!given.count(name)) fields.push_back(std::string(name) + "=" + value);
      };
      const auto* subject = pim::find_prop(*props, pim::prop::subject);
      const auto* location = pim::find_prop(*props, pim::prop::location);
      const bool all_day = pim::find_prop(*props, pim::prop::all_day)->number != 0;
      const auto when = [&](uint32_t id) {
        std::string t = time_text(pim::find_prop(*props, id)->number);
        // An all-day time keeps only "YYYY-MM-DD". A timed one turns "2026-12-12 09:30" into
        // "2026-12-12T09:30", the form parse_local_time takes back.
        return all_day ? t.substr(0, 10) : t.replace(10, 1, "T");
      };
      if (subject->found) keep("subject", platform::to_utf8(subject->text));
      if (location->found) keep("location", platform::to_utf8(location->text));
      // Start and end are kept only as a pair. Giving start= alone drops the old end, so the end
      // becomes start plus minutes (60 by default) or one day. Giving end= alone fails for lack of
      // a start.
      if (!given.count("start") && !given.count("end")) {
        keep("start", when(pim::prop::start));
        keep("end", when(pim::prop::end));
      }
      // An empty rule text restates "no rule", and event_text then adds no RRULE.
      keep("rule", pim::recurrence_rule_text(*props));
    }
    std::string text;
    if (!event_text(fields, 0, text, error)) return usage(command, error);
    // The text goes through the same reader as imports. Its problems are printed as warnings, and
    // only a result of exactly one event is stored.
    pim::IcalFile file = pim::read_icalendar(text);
    for (const auto& p : file.problems)
      std::fprintf(stderr, "lumivale-ctl %s: %s\n", command.c_str(), p.text.c_str());
    if (file.events.size() != 1) return failed(command, "the appointment was not stored");
    if (add) {
      const auto created = store.create(pim::kFolderCalendar, file.events[0].props);
      if (!created) return failed(command, "the store refused the appointment");
      std::printf("%u\n", *created);
      return 0;
    }
    // Fields the new form lacks are removed, so nothing of the old rule stays.
    pim::PropList props = file.events[0].props;
    // The oid is left out because it identifies the item rather than holding one of its values.
    for (uint32_t id : pim::appointment_prop_ids())
      if (id != pim::prop::oid && !pim::find_prop(props, id)) props.push_back(pim::PropValue::missing(id));
    // A single update call with no batch around it, unlike the contact path.
    return store.update(oid, props) ? 0 : failed(command, "the store refused the change");
  }
  if (verb == "delete") {
    if (args.size() < 2) return usage(command, "needs OID...");
    int rc = 0;
    for (size_t i = 1; i < args.size(); ++i) {
      uint32_t oid = 0;
      // Same as contacts: a missing oid fails and the loop goes on, while text that is not an oid
      // stops at once.
      if (!parse_oid(args[i], oid)) return usage(command, "'" + args[i] + "' is not an oid");
      if (store.folder_of(oid) != pim::kFolderCalendar || !store.remove(oid))
        rc = failed(command, "no appointment " + args[i]);
    }
    return rc;
  }
  return usage("calendar", verb.empty() ? "missing verb" : "unknown verb '" + verb + "'");
}

}  // namespace

bool is_pim_command(const std::string& command) {
  return command == "contacts" || command == "calendar";
}

int run_pim_command(const std::string& command, const std::vector<std::string>& args) {
  platform::Device* device = platform::Device::current();
  // With no current device the store stays null and the command fails before any verb is read.
  auto store = device ? pim::Store::open(*device) : nullptr;
  if (!store) return failed(command, "cannot open the contacts and calendar store");
  // Only list and export count as reads. On a read-only store a missing or unknown verb is
  // therefore reported as the read-only failure rather than as a usage error.
  const bool reads = !args.empty() && (args[0] == "list" || args[0] == "export");
  if (store->read_only() && !reads) return failed(command, platform::kReadOnlyStoreMessage);
  return command == "contacts" ? run_contacts(*store, args) : run_calendar(*store, args);
}

}  // namespace ctl
