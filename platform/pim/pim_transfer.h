// Address books and calendars moved in and out of the store whole: an import
// adds every item of a file in one batch (a failure leaves the store as it
// was), an export writes every item of a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/pim_store.h"
#include "platform/pim/vcard.h"

namespace platform::pim {

struct ImportReport {
  bool ok = false;    // false: nothing was added
  std::string error;  // why, when not ok
  std::vector<uint32_t> added;
  std::vector<ImportProblem> problems;  // what was skipped, by line
};

ImportReport import_vcards(Store& store, std::string_view text);
// `shift_days` moves every date of the file by whole days (the device
// image's sample calendar is written around a fixed week).
ImportReport import_icalendar(Store& store, std::string_view text, int64_t shift_days = 0);

// The whole folder replaced by the file's items in one batch: the store keeps
// either its old items or exactly the new ones (a restored backup).
ImportReport replace_contacts(Store& store, std::string_view vcards);
ImportReport replace_calendar(Store& store, std::string_view icalendar);

// Every contact as vCard 3.0, every appointment as one iCalendar; nullopt
// when the store cannot be read.
std::optional<std::string> export_vcards(Store& store);
std::optional<std::string> export_icalendar(Store& store);

// The appointment properties the store keeps and the export writes.
const std::vector<uint32_t>& appointment_prop_ids();
const std::vector<uint32_t>& contact_prop_ids();

// Lays the device image's sample address book and calendar
// (IMAGE/pim/contacts.vcf, IMAGE/pim/calendar.ics) into a new device's store.
// The calendar is written around the week of Monday 1 January 2024 and is
// moved by whole weeks to the current one, so weekdays stay.
void lay_out_samples(const std::filesystem::path& store_file, const std::filesystem::path& image);

}  // namespace platform::pim
