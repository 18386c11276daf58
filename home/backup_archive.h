// The user's data as one zip archive, readable by any zip tool: the pages
// files and the icon list file as they are on the device, the launcher's
// registry key as a registry text ("settings.reg"), the contacts as vCard
// with their identifiers on this device in the same order ("contacts.ids",
// one decimal a line: the pages' contact icons name them), the calendar as
// iCalendar, and "manifest.txt":
//
//   lumivale-backup 1
//   pages.db 1234 9a0b1c2d        one line an entry: name, size, CRC-32 (hex)
//
// An archive may hold only some parts (a part is all of its entries or
// none). Reading checks the whole archive before anything is used: every
// entry the manifest names is there with its size and checksum, nothing
// else is, each part is complete and parses.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

inline constexpr int kBackupFormat = 1;
inline constexpr std::string_view kBackupManifest = "manifest.txt";
// The key whose values and subkeys are the launcher's settings.
inline constexpr std::u16string_view kBackupSettingsKey = u"HKEY_CURRENT_USER\\Software\\NELM\\Lumivale";

enum class BackupPart { pages, settings, contacts, calendar };
inline constexpr std::array<BackupPart, 4> kBackupParts = {BackupPart::pages, BackupPart::settings,
                                                           BackupPart::contacts, BackupPart::calendar};

std::string_view backup_part_name(BackupPart part);
std::optional<BackupPart> backup_part_named(std::string_view name);
// The archive entries that make up a part.
std::span<const std::string_view> backup_part_entries(BackupPart part);

struct BackupContent {
  std::map<std::string, std::vector<uint8_t>, std::less<>> entries;  // by entry name
  bool has(BackupPart part) const;
  // The entry's bytes, empty when missing.
  std::span<const uint8_t> entry(std::string_view name) const;
};

// The archive with its manifest; nullopt when the zip cannot be made.
std::optional<std::vector<uint8_t>> encode_backup(const BackupContent& content);
// The archive checked whole; nullopt with `error` saying what is wrong.
std::optional<BackupContent> decode_backup(std::span<const uint8_t> archive, std::string& error);

// The identifiers of "contacts.ids"; nullopt when a line is not one.
std::optional<std::vector<uint32_t>> backup_contact_ids(std::string_view text);

// What is wrong with a settings part ("" when nothing): it must be a
// registry text whose keys all lie in kBackupSettingsKey.
std::string settings_text_problem(std::string_view text);

}  // namespace lv
