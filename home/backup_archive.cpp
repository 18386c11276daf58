/*
 * Builds the backup zip and checks one back before anything in it is used. Encoding writes a
 * manifest line per entry with its size and CRC-32 and puts the manifest first. Decoding reads the
 * zip under an entry limit and matches each manifest line with an entry by size and checksum. It
 * then rejects entries the manifest leaves out and requires each part to be wholly present or
 * absent, each present part to parse, and at least one part to exist. The part tables below drive
 * these checks.
 */
#include "home/backup_archive.h"

#include <charconv>
#include <cstdio>

#include "home/icons/icon_list_file.h"
#include "home/page_grid_file.h"
#include "home/pages_file.h"
#include "platform/pim/icalendar.h"
#include "platform/pim/vcard.h"
#include "platform/unicode.h"
#include "platform/zip.h"

namespace lv {
namespace {

constexpr std::string_view kMagic = "lumivale-backup";

// Each part's entry names; known_entry, BackupContent::has and the completeness check in
// decode_backup all read these lists, so an entry added here becomes required for its part.
constexpr std::string_view kPagesEntries[] = {"pages.db", "pages_grid.db", "settings_cache.db"};
constexpr std::string_view kSettingsEntries[] = {"settings.reg"};
constexpr std::string_view kContactsEntries[] = {"contacts.vcf", "contacts.ids"};
constexpr std::string_view kCalendarEntries[] = {"calendar.ics"};

// The manifest file itself is in no list, so a manifest line naming it is refused.
bool known_entry(std::string_view name) {
  for (BackupPart part : kBackupParts)
    for (std::string_view entry : backup_part_entries(part))
      if (entry == name) return true;
  return false;
}

std::string_view as_text(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Only ASCII A to Z are lowered; every other byte, including UTF-8 sequences, is compared as it
// is.
char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i)
    if (lower(text[i]) != lower(prefix[i])) return false;
  return true;
}

// What is wrong with a part that is complete in the archive ("" when it parses).
std::string part_problem(BackupPart part, const BackupContent& content) {
  // Called only for a part whose entries are all present, so an empty span here means an empty
  // entry.
  switch (part) {
    case BackupPart::pages: {
      const auto pages = content.entry("pages.db");
      if (decode_pages(pages).damaged) return "pages.db is damaged";
      const auto grid = content.entry("pages_grid.db");
      if (!grid.empty() && !decode_arranged_grid(grid, pages)) return "pages_grid.db does not match pages.db";
      if (decode_icon_list(content.entry("settings_cache.db")).damaged) return "settings_cache.db is damaged";
      return {};
    }
    case BackupPart::settings:
      return settings_text_problem(as_text(content.entry("settings.reg")));
    case BackupPart::contacts: {
      const auto file =
          platform::pim::read_vcards(platform::pim::text_of_file(as_text(content.entry("contacts.vcf"))));
      if (!file.problems.empty())
        return "contacts.vcf line " + std::to_string(file.problems.front().line) + ": " +
               file.problems.front().text;
      const auto ids = backup_contact_ids(as_text(content.entry("contacts.ids")));
      // Only the counts are compared: three vCards need exactly three identifier lines, each a
      // valid identifier.
      if (!ids || ids->size() != file.contacts.size()) return "contacts.ids does not name each contact once";
      return {};
    }
    case BackupPart::calendar: {
      const auto file = platform::pim::read_icalendar(as_text(content.entry("calendar.ics")));
      if (!file.readable) return "calendar.ics is not an iCalendar file";
      if (!file.problems.empty())
        return "calendar.ics line " + std::to_string(file.problems.front().line) + ": " +
               file.problems.front().text;
      return {};
    }
  }
  // Reached only for a value outside the enumeration.
  return "unknown part";
}

}  // namespace

std::string_view backup_part_name(BackupPart part) {
  switch (part) {
    case BackupPart::pages:
      return "pages";
    case BackupPart::settings:
      return "settings";
    case BackupPart::contacts:
      return "contacts";
    case BackupPart::calendar:
      return "calendar";
  }
  return {};
}

std::optional<BackupPart> backup_part_named(std::string_view name) {
  for (BackupPart part : kBackupParts)
    if (backup_part_name(part) == name) return part;
  return std::nullopt;
}

std::span<const std::string_view> backup_part_entries(BackupPart part) {
  switch (part) {
    case BackupPart::pages:
      return kPagesEntries;
    case BackupPart::settings:
      return kSettingsEntries;
    case BackupPart::contacts:
      return kContactsEntries;
    case BackupPart::calendar:
      return kCalendarEntries;
  }
  return {};
}

bool BackupContent::has(BackupPart part) const {
  for (std::string_view name : backup_part_entries(part))
    if (!entries.contains(name)) return false;
  return true;
}

std::span<const uint8_t> BackupContent::entry(std::string_view name) const {
  const auto it = entries.find(name);
  if (it == entries.end()) return {};
  return it->second;
}

std::optional<std::vector<uint8_t>> encode_backup(const BackupContent& content) {
  std::string manifest = std::string(kMagic) + " " + std::to_string(kBackupFormat) + "\n";
  std::vector<platform::ZipEntry> entries;
  for (const auto& [name, bytes] : content.entries) {
    char line[320];
    // Each manifest line is name, decimal size and the CRC as eight lower-case hex digits, e.g.
    // "pages.db 1234 0009abcd".
    std::snprintf(line, sizeof line, "%s %zu %08x\n", name.c_str(), bytes.size(), platform::crc32_of(bytes));
    manifest += line;
    entries.push_back({name, bytes});
  }
  // The manifest first: a reader that stops early knows what should follow.
  entries.insert(entries.begin(),
                 {std::string(kBackupManifest), std::vector<uint8_t>(manifest.begin(), manifest.end())});
  return platform::write_zip_in_memory(entries);
}

std::optional<BackupContent> decode_backup(std::span<const uint8_t> archive, std::string& error) {
  platform::ZipReadLimits limits;
  // A valid archive holds seven part entries plus the manifest, eight at most; the limit of
  // sixteen bounds what is read of anything else.
  limits.max_entries = 16;
  auto entries = platform::read_zip_in_memory(archive, limits, error);
  if (!entries) return std::nullopt;
  std::map<std::string, std::vector<uint8_t>, std::less<>> files;
  for (auto& entry : *entries) {
    if (!files.emplace(entry.name, std::move(entry.bytes)).second) {
      error = "entry " + entry.name + " is there twice";
      return std::nullopt;
    }
  }
  const auto manifest_it = files.find(kBackupManifest);
  if (manifest_it == files.end()) {
    error = "no manifest.txt";
    return std::nullopt;
  }
  const std::string manifest(as_text(manifest_it->second));
  // Removed from the map so that, after the loop, the map holds only entries the manifest did not
  // name.
  files.erase(manifest_it);

  BackupContent content;
  size_t pos = 0;
  bool first = true;
  while (pos < manifest.size()) {
    size_t end = manifest.find('\n', pos);
    if (end == std::string::npos) end = manifest.size();
    const std::string line = manifest.substr(pos, end - pos);
    pos = end + 1;
    if (first) {
      first = false;
      int format = 0;
      char magic[32] = {};
      int used = 0;
      // %n does not count toward the result, and comparing it with the line's length rejects
      // trailing text, so the magic word followed by "1 x" fails.
      if (std::sscanf(line.c_str(), "%31s %d%n", magic, &format, &used) != 2 || kMagic != magic ||
          static_cast<size_t>(used) != line.size()) {
        error = "manifest.txt does not start with \"lumivale-backup VERSION\"";
        return std::nullopt;
      }
      if (format != kBackupFormat) {
        error = "archive format " + std::to_string(format) + " is not known (this program reads " +
                std::to_string(kBackupFormat) + ")";
        return std::nullopt;
      }
      continue;
    }
    if (line.empty()) continue;
    char name[64] = {};
    unsigned long long size = 0;
    unsigned crc = 0;
    int used = 0;
    // The name may hold up to 63 characters, the size is decimal and the CRC at most eight hex
    // digits; the whole line must be used and the name must belong to some part.
    if (std::sscanf(line.c_str(), "%63s %llu %8x%n", name, &size, &crc, &used) != 3 ||
        static_cast<size_t>(used) != line.size() || !known_entry(name)) {
      error = "manifest.txt: unreadable line \"" + line.substr(0, 80) + "\"";
      return std::nullopt;
    }
    // content holds the entries already taken, so a second manifest line for one name is caught
    // here.
    if (content.entries.contains(std::string_view(name))) {
      error = std::string("manifest.txt names ") + name + " twice";
      return std::nullopt;
    }
    const auto it = files.find(std::string_view(name));
    if (it == files.end()) {
      error = std::string("entry ") + name + " is missing";
      return std::nullopt;
    }
    // Both must match: a manifest saying 1234 bytes for an entry of 1233 fails even with a right
    // CRC.
    if (it->second.size() != size || platform::crc32_of(it->second) != crc) {
      error = std::string("entry ") + name + " does not match its checksum in manifest.txt";
      return std::nullopt;
    }
    // Moving the entry from files to content lets the later check find unnamed entries.
    content.entries.emplace(it->first, std::move(it->second));
    files.erase(it);
  }
  // Still true only when the manifest held no text at all.
  if (first) {
    error = "manifest.txt is empty";
    return std::nullopt;
  }
  if (!files.empty()) {
    error = "entry " + files.begin()->first + " is not in manifest.txt";
    return std::nullopt;
  }
  bool any = false;
  for (BackupPart part : kBackupParts) {
    size_t present = 0;
    // Counts the part's entries present: zero skips the part, a partial count fails, e.g.
    // contacts.vcf without contacts.ids.
    for (std::string_view name : backup_part_entries(part)) present += content.entries.contains(name) ? 1 : 0;
    if (present == 0) continue;
    if (present != backup_part_entries(part).size()) {
      error = "the " + std::string(backup_part_name(part)) + " part is incomplete";
      return std::nullopt;
    }
    if (std::string problem = part_problem(part, content); !problem.empty()) {
      error = std::move(problem);
      return std::nullopt;
    }
    any = true;
  }
  if (!any) {
    error = "the archive holds no part";
    return std::nullopt;
  }
  return content;
}

// An empty text gives an empty list; a trailing newline just ends the last line, but an empty line
// before the end, as in "5\n\n", fails.
std::optional<std::vector<uint32_t>> backup_contact_ids(std::string_view text) {
  std::vector<uint32_t> ids;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    uint32_t id = 0;
    const auto [at, error] = std::from_chars(line.data(), line.data() + line.size(), id);
    // Identifiers must lie between 1 and INT32_MAX; a carriage return or space on a line also
    // fails, since from_chars stops before it.
    if (line.empty() || error != std::errc() || at != line.data() + line.size() || id == 0 ||
        id > static_cast<uint32_t>(INT32_MAX))
      return std::nullopt;
    ids.push_back(id);
  }
  return ids;
}

std::string settings_text_problem(std::string_view text) {
  // Converted to UTF-8 so it can be compared with the text's bytes.
  const std::string key = platform::to_utf8(kBackupSettingsKey);
  size_t pos = 0;
  int line_no = 0;
  bool header = false;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line[0] == ';') continue;
    if (!header) {
      if (line != "REGEDIT4") return "settings.reg does not start with REGEDIT4";
      header = true;
      continue;
    }
    // Only key lines are checked; value lines between them are not examined.
    if (line[0] != '[') continue;
    std::string_view name = line.substr(1);
    // A leading '-' (a key to delete) is allowed and the key after it is checked like any other.
    if (!name.empty() && name[0] == '-') name.remove_prefix(1);
    if (name.empty() || name.back() != ']')
      return "settings.reg line " + std::to_string(line_no) + ": a bad key line";
    name.remove_suffix(1);
    // The key must equal kBackupSettingsKey, ignoring ASCII case, or continue it with a backslash:
    // the key followed by "X" is refused, the key followed by "\Sub" is kept.
    if (!starts_with_nocase(name, key) || (name.size() > key.size() && name[key.size()] != '\\'))
      return "settings.reg line " + std::to_string(line_no) + ": a key outside the launcher's settings";
  }
  if (!header) return "settings.reg is empty";
  return {};
}

}  // namespace lv
