// The device's input journal: while a recorder runs (lumivale-ctl record),
// every input that reaches the device (stylus, keys, characters typed on the
// input panel, the phone console's events) is appended as one line to the
// recorder's journal, ROOT/system/journal/<pid>.journal, stamped with the
// device's tick count. The journal file itself is the marker: injecting code
// writes only where one exists, so input costs a folder listing when nobody
// records.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Appends "TICK EVENT\n" to every live journal of the current device (a
// journal whose recorder died is removed). Returns how many took it.
int journal_input(std::string_view event);

// A word of an event line: as it is when it holds only printable characters
// other than space, '"' and '\\'; else quoted, with \\ \" \n \r \t and
// \xHH for the other control characters.
std::string journal_word(std::string_view utf8);

struct JournalLine {
  uint32_t tick = 0;
  std::string event;
};

// One recorder's journal, made on start and removed when the object goes.
class InputJournal {
 public:
  // Null with `error` when the device's journal folder cannot be written.
  static std::unique_ptr<InputJournal> start(std::string* error);
  ~InputJournal();
  InputJournal(const InputJournal&) = delete;
  InputJournal& operator=(const InputJournal&) = delete;

  // Every complete line written so far.
  std::vector<JournalLine> read() const;
  const std::filesystem::path& path() const { return path_; }

 private:
  explicit InputJournal(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

}  // namespace platform
