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

enum class PointerAction { down, move, up };

// The kinds of a recording's lines as they are played; the last three are
// points of a recording that are no input.
enum class InputKind { pointer, key, type, phone, mark, screenshot, tree };

// One input as the device takes it (tap, drag and long are pointer events).
struct InputEvent {
  InputKind kind = InputKind::pointer;
  PointerAction action = PointerAction::down;
  int x = 0;
  int y = 0;
  uint32_t virtual_key = 0;
  bool down = true;
  std::string text;                // type: the text (UTF-8); mark, screenshot, tree: the name
  std::vector<std::string> words;  // phone: the console's words, verb first
  bool operator==(const InputEvent&) const = default;
};

// The event in the recording's syntax, without a delay: "down 10 20",
// "key SOFT_LEFT up" (a key without a name as "0xHH"), "type \"a b\"",
// "phone sms 3". The journal and the recording both write it so.
std::string format_input_event(const InputEvent& event);

// Appends "TICK EVENT\n" to every live journal of the current device (a
// journal whose recorder died is removed). Returns how many took it.
int journal_input(const InputEvent& event);
// The same with a line already in the recording's syntax.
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
