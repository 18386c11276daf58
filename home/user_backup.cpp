#include "home/user_backup.h"

#include <charconv>
#include <cstdio>
#include <map>

#include "base/log.h"
#include "base/paths.h"
#include "base/whole_file.h"
#include "home/page_grid_file.h"
#include "home/pages_file.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/pim/pim_store.h"
#include "platform/pim/pim_transfer.h"
#include "platform/pim/vcard.h"
#include "platform/registry.h"
#include "platform/unicode.h"

namespace lv {
namespace {

constexpr platform::RegRoot kSettingsRoot = platform::RegRoot::current_user;
constexpr std::u16string_view kSettingsSubkey = u"Software\\NELM\\Lumivale";

std::u16string in_folder(std::u16string_view folder, std::string_view name) {
  std::u16string path(folder);
  if (!path.empty() && path.back() != u'\\' && path.back() != u'/') path += u'\\';
  return path + platform::from_utf8(name);
}

std::string reg_quoted(std::u16string_view text) {
  std::string out = "\"";
  for (char c : platform::to_utf8(text)) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A string value is written as text only when the text gives back exactly
// its bytes; anything else (no terminator, control characters) as hex.
std::string value_text(const platform::RegValue& value) {
  char buffer[32];
  if (value.type == platform::RegType::dword && value.data.size() == 4) {
    std::snprintf(buffer, sizeof buffer, "dword:%08x", *value.as_dword());
    return buffer;
  }
  if (value.type == platform::RegType::string) {
    const std::u16string text = value.as_string();
    bool plain = platform::RegValue::string(text).data == value.data;
    for (char16_t c : text) plain = plain && c >= 0x20;
    if (plain) return reg_quoted(text);
  }
  std::string out;
  if (value.type == platform::RegType::binary) {
    out = "hex:";
  } else {
    std::snprintf(buffer, sizeof buffer, "hex(%x):", static_cast<unsigned>(value.type));
    out = buffer;
  }
  for (size_t i = 0; i < value.data.size(); ++i) {
    std::snprintf(buffer, sizeof buffer, i ? ",%02x" : "%02x", value.data[i]);
    out += buffer;
  }
  return out;
}

// The key with its values and, below it, every subkey.
bool export_key(platform::Registry& registry, const std::u16string& subkey, std::string& out) {
  const auto values = registry.values(kSettingsRoot, subkey);
  const auto subkeys = registry.subkeys(kSettingsRoot, subkey);
  if (!values || !subkeys) return false;
  out += "\r\n[HKEY_CURRENT_USER\\" + platform::to_utf8(subkey) + "]\r\n";
  for (const auto& named : *values)
    out += (named.name.empty() ? std::string("@") : reg_quoted(named.name)) + "=" + value_text(named.value) +
           "\r\n";
  for (const auto& name : *subkeys)
    if (!export_key(registry, subkey + u"\\" + name, out)) return false;
  return true;
}

// The launcher's key as a registry text that replaces the key whole when
// imported (here or with any registry editor).
std::optional<std::string> export_settings() {
  platform::Device* device = platform::Device::current();
  if (!device) return std::nullopt;
  platform::Registry& registry = device->registry();
  std::string out = "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\" + platform::to_utf8(kSettingsSubkey) + "]\r\n";
  if (!registry.key_exists(kSettingsRoot, kSettingsSubkey)) return out;
  if (!export_key(registry, std::u16string(kSettingsSubkey), out)) return std::nullopt;
  return out;
}

std::vector<uint8_t> bytes_of(std::string_view text) {
  return {text.begin(), text.end()};
}

std::string_view text_of(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Old contact identifiers (the archive's) to the ones the restore gave them.
using ContactMap = std::map<uint32_t, uint32_t>;

// The pages' contact icons follow their contacts to their new identifiers;
// an identifier the map lacks stays, or, when `others_gone` (every contact
// was replaced), names no contact rather than whoever gets it next. The
// grid file is written again for the pages.db it now goes with.
void follow_contacts(std::vector<uint8_t>& pages, std::vector<uint8_t>& grid, const ContactMap& contacts,
                     bool others_gone) {
  if (pages.empty()) return;
  PagesContent content = decode_pages(pages);
  bool changed = false;
  for (PageRecord& record : content.records) {
    if (record.type != u"contact") continue;
    const std::string id = platform::to_utf8(record.param);
    uint32_t old_id = 0;
    const auto [end, failure] = std::from_chars(id.data(), id.data() + id.size(), old_id);
    if (failure != std::errc() || end != id.data() + id.size()) continue;
    const auto it = contacts.find(old_id);
    const uint32_t new_id = it != contacts.end() ? it->second : others_gone ? 0 : old_id;
    if (new_id == old_id) continue;
    record.param = platform::from_utf8(std::to_string(new_id));
    changed = true;
  }
  if (!changed) return;
  const std::vector<uint8_t> moved = encode_pages(content.records);
  if (const auto capacity = decode_arranged_grid(grid, pages)) grid = encode_arranged_grid(*capacity, moved);
  pages = moved;
}

// Every contact of the store as the backup writes it: identifier and vCard.
std::optional<std::vector<std::pair<uint32_t, std::string>>> contact_cards(platform::pim::Store& store) {
  const auto oids = store.oids(platform::pim::kFolderContacts);
  if (!oids) return std::nullopt;
  std::vector<std::pair<uint32_t, std::string>> cards;
  for (uint32_t oid : *oids) {
    const auto props = store.read(oid, platform::pim::contact_prop_ids());
    if (!props) continue;  // removed meanwhile
    const auto photo = store.open_stream(oid, platform::pim::prop::picture);
    std::vector<uint8_t> picture;
    if (photo) picture.assign(photo->bytes().begin(), photo->bytes().end());
    std::string card = platform::pim::write_vcard(*props, picture);
    // A contact no reader would take back (nothing but blanks) is left out,
    // so that the archive reads whole.
    const auto back = platform::pim::read_vcards(card);
    if (back.contacts.size() != 1 || !back.problems.empty()) {
      log() << u"backup: contact " << static_cast<long long>(oid) << u" has nothing to keep, left out\n";
      continue;
    }
    cards.emplace_back(oid, std::move(card));
  }
  return cards;
}

// The cards of a vCard file as the backup wrote them, one text each.
std::vector<std::string_view> split_cards(std::string_view text) {
  std::vector<std::string_view> cards;
  size_t start = 0;
  while (start < text.size()) {
    size_t next = text.find("\nBEGIN:VCARD", start);
    next = next == std::string_view::npos ? text.size() : next + 1;
    cards.push_back(text.substr(start, next - start));
    start = next;
  }
  return cards;
}

// The device's contacts (identifier to the archive's identifier of the same
// card) matched with the archive's; a contact the archive lacks maps to 0.
std::optional<ContactMap> device_to_archive(const BackupContent& archive, std::string& error) {
  platform::Device* device = platform::Device::current();
  auto store = device ? platform::pim::Store::open(*device) : nullptr;
  const auto current = store ? contact_cards(*store) : std::nullopt;
  if (!current) {
    error = "the contacts cannot be read";
    return std::nullopt;
  }
  const auto cards = split_cards(text_of(archive.entry("contacts.vcf")));
  const auto ids = backup_contact_ids(text_of(archive.entry("contacts.ids")));
  ContactMap map;
  std::set<size_t> taken;
  for (const auto& [oid, card] : *current) {
    map[oid] = 0;
    for (size_t i = 0; ids && i < cards.size() && i < ids->size(); ++i) {
      if (cards[i] != card || taken.contains(i)) continue;
      map[oid] = (*ids)[i];
      taken.insert(i);
      break;
    }
  }
  return map;
}

// Pages whose contact icons name contacts by one side's identifiers renamed
// to the other side's (an icon whose contact is not there names none).
void rename_contacts(BackupContent& pages, const ContactMap& map) {
  follow_contacts(pages.entries["pages.db"], pages.entries["pages_grid.db"], map, true);
}

// One part put in place in a step that lands whole. Each may be repeated.
bool apply_part(std::u16string_view folder, BackupPart part, const BackupContent& content,
                ContactMap& contacts, std::string& error) {
  switch (part) {
    case BackupPart::pages: {
      std::vector<uint8_t> pages(content.entry("pages.db").begin(), content.entry("pages.db").end());
      std::vector<uint8_t> grid(content.entry("pages_grid.db").begin(), content.entry("pages_grid.db").end());
      follow_contacts(pages, grid, contacts, content.has(BackupPart::contacts));
      // pages.db first: the grid file names the pages.db it belongs to, and
      // one that does not match is ignored by its reader.
      for (std::string_view name : backup_part_entries(part)) {
        const auto bytes = name == "pages.db"        ? std::span<const uint8_t>(pages)
                           : name == "pages_grid.db" ? std::span<const uint8_t>(grid)
                                                     : content.entry(name);
        const std::u16string path = in_folder(folder, name);
        // An empty entry: the device had no such file.
        const bool ok = bytes.empty() ? (platform::delete_file(path) || !platform::file_exists(path))
                                      : write_file_whole(path, bytes);
        if (!ok) {
          error = "cannot write " + platform::to_utf8(path);
          return false;
        }
      }
      return true;
    }
    case BackupPart::settings: {
      platform::Device* device = platform::Device::current();
      std::vector<std::string> problems;
      if (!device) {
        error = "no device";
        return false;
      }
      platform::import_reg_text(device->registry(), text_of(content.entry("settings.reg")), &problems);
      if (!problems.empty()) {
        error = "settings.reg " + problems.front();
        return false;
      }
      return true;
    }
    case BackupPart::contacts:
    case BackupPart::calendar: {
      platform::Device* device = platform::Device::current();
      auto store = device ? platform::pim::Store::open(*device) : nullptr;
      if (!store) {
        error = "the contacts and calendar store cannot be opened";
        return false;
      }
      const auto report =
          part == BackupPart::contacts
              ? platform::pim::replace_contacts(*store, text_of(content.entry("contacts.vcf")))
              : platform::pim::replace_calendar(*store, text_of(content.entry("calendar.ics")));
      if (!report.ok) {
        error = report.error;
        return false;
      }
      if (part == BackupPart::contacts) {
        const auto old_ids = backup_contact_ids(text_of(content.entry("contacts.ids")));
        for (size_t i = 0; old_ids && i < old_ids->size() && i < report.added.size(); ++i)
          contacts[(*old_ids)[i]] = report.added[i];
      }
      return true;
    }
  }
  return false;
}

// The contacts before the pages, which follow their new identifiers.
bool apply_all(std::u16string_view folder, const BackupContent& content, std::string& error) {
  ContactMap contacts;
  for (BackupPart part :
       {BackupPart::contacts, BackupPart::calendar, BackupPart::pages, BackupPart::settings})
    if (content.has(part) && !apply_part(folder, part, content, contacts, error)) return false;
  return true;
}

}  // namespace

std::u16string launcher_folder() {
  return expand_path(u"%app_path%");
}

std::u16string restore_journal_path(std::u16string_view folder) {
  return in_folder(folder, "restore.pending");
}

std::optional<BackupContent> collect_backup(std::u16string_view folder, const std::set<BackupPart>& parts,
                                            std::string& error) {
  BackupContent content;
  if (parts.contains(BackupPart::pages)) {
    for (std::string_view name : backup_part_entries(BackupPart::pages)) {
      // A missing file is kept as an empty entry.
      auto bytes = platform::read_whole_file(in_folder(folder, name));
      content.entries[std::string(name)] = bytes ? std::move(*bytes) : std::vector<uint8_t>();
    }
  }
  if (parts.contains(BackupPart::settings)) {
    const auto text = export_settings();
    if (!text) {
      error = "the registry cannot be read";
      return std::nullopt;
    }
    content.entries["settings.reg"] = bytes_of(*text);
  }
  if (parts.contains(BackupPart::contacts) || parts.contains(BackupPart::calendar)) {
    platform::Device* device = platform::Device::current();
    auto store = device ? platform::pim::Store::open(*device) : nullptr;
    if (!store) {
      error = "the contacts and calendar store cannot be opened";
      return std::nullopt;
    }
    if (parts.contains(BackupPart::contacts)) {
      const auto contacts = contact_cards(*store);
      if (!contacts) {
        error = "the contacts cannot be read";
        return std::nullopt;
      }
      std::string cards, ids;
      for (const auto& [oid, card] : *contacts) {
        cards += card;
        ids += std::to_string(oid) + "\n";
      }
      content.entries["contacts.vcf"] = bytes_of(cards);
      content.entries["contacts.ids"] = bytes_of(ids);
    }
    if (parts.contains(BackupPart::calendar)) {
      const auto text = platform::pim::export_icalendar(*store);
      if (!text) {
        error = "the calendar cannot be read";
        return std::nullopt;
      }
      content.entries["calendar.ics"] = bytes_of(*text);
    }
  }
  return content;
}

bool restore_backup(std::u16string_view folder, const BackupContent& archive,
                    const std::set<BackupPart>& parts, std::string& error) {
  BackupContent whole;
  for (BackupPart part : parts)
    if (archive.has(part))
      for (std::string_view name : backup_part_entries(part)) {
        const auto bytes = archive.entry(name);
        whole.entries[std::string(name)].assign(bytes.begin(), bytes.end());
      }
  const bool pages = whole.has(BackupPart::pages), contacts = whole.has(BackupPart::contacts);
  if (pages && !contacts && archive.has(BackupPart::contacts)) {
    // The restored pages' contact icons name the device's contacts with the
    // same cards.
    const auto map = device_to_archive(archive, error);
    if (!map) return false;
    ContactMap back;
    for (const auto& [device_id, archive_id] : *map)
      if (archive_id) back[archive_id] = device_id;
    rename_contacts(whole, back);
  }
  if (contacts && !pages) {
    // The pages shown now follow the restored contacts: the journal keeps
    // them in the archive's identifiers, so a repeated step starts from the
    // same pages.
    auto current = collect_backup(folder, {BackupPart::pages}, error);
    const auto map = current ? device_to_archive(archive, error) : std::nullopt;
    if (!map) return false;
    rename_contacts(*current, *map);
    // Damaged pages the journal could not be read back with stay as they are.
    const auto encoded = encode_backup(*current);
    std::string damage;
    if (encoded && decode_backup(*encoded, damage)) whole.entries.merge(current->entries);
  }
  const auto journal = encode_backup(whole);
  const std::u16string journal_path = restore_journal_path(folder);
  if (!journal || !write_file_whole(journal_path, *journal)) {
    error = "cannot write the journal " + platform::to_utf8(journal_path) + "; nothing was changed";
    return false;
  }
  if (!apply_all(folder, whole, error)) {
    error += " (the restore is finished at the next start or restore)";
    return false;
  }
  platform::delete_file(journal_path);
  return true;
}

bool finish_pending_restore(std::u16string_view folder) {
  const std::u16string journal_path = restore_journal_path(folder);
  const auto bytes = platform::read_whole_file(journal_path);
  if (!bytes) return false;
  std::string error;
  const auto content = decode_backup(*bytes, error);
  if (!content) {
    log() << u"restore journal damaged, removed: " << platform::from_utf8(error) << u"\n";
    platform::delete_file(journal_path);
    return false;
  }
  if (!apply_all(folder, *content, error)) {
    log() << u"restore journal not finished: " << platform::from_utf8(error) << u"\n";
    return false;
  }
  platform::delete_file(journal_path);
  log() << u"restore journal finished\n";
  return true;
}

}  // namespace lv
