// Backing up and restoring the user's data on the device: the pages files
// and the icon list file of the launcher's folder, its registry key, the
// contacts and the calendar (home/backup_archive.h is the archive).
//
// A restore is made safe against being killed by a journal: the parts to
// restore are first written whole, as an archive, to "restore.pending" in
// the launcher's folder (beside, flushed, renamed: that rename is the
// moment the restore happens). Each part is then put in place in a step
// that lands whole or not at all (a file renamed over the old one, one
// registry transaction, one store batch), every step can be repeated, and
// the journal is removed last. A restore cut short is finished from the
// journal by the next restore, backup or start of the program, so readers
// after that see all the old data or all the new.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "home/backup_archive.h"

namespace lv {

// The launcher's folder of the running program ("%app_path%", expanded).
std::u16string launcher_folder();
// The journal of a restore under way in `folder`.
std::u16string restore_journal_path(std::u16string_view folder);

// The device's current data, the parts asked for; nullopt with `error`
// when a part cannot be read (the store or the registry unusable).
std::optional<BackupContent> collect_backup(std::u16string_view folder, const std::set<BackupPart>& parts,
                                            std::string& error);

// Writes the journal for the `parts` of a checked archive, then puts them in
// place. The pages' contact icons keep naming the same contacts (matched by
// their cards) whichever of the two parts is restored. False with `error`
// when the journal could not be written (nothing changed) or a part could
// not be put in place (the journal stays, so the next attempt finishes it).
bool restore_backup(std::u16string_view folder, const BackupContent& archive,
                    const std::set<BackupPart>& parts, std::string& error);

// Finishes a restore that was cut short. Nothing when no journal is there;
// true when one was finished; a damaged journal (which a whole-file write
// never leaves) is removed and logged.
bool finish_pending_restore(std::u16string_view folder);

}  // namespace lv
