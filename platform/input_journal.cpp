/*
 * Writes each device input as a "TICK EVENT" line into every recorder's journal in the device's
 * journal folder, and lets a recorder read its own journal back. InputJournal::start creates
 * "<pid>.journal" and the destructor removes it. journal_input lists the folder, deletes journals
 * of dead processes and appends to the rest. format_input_event and journal_word build the event
 * text in the recording syntax. InputJournal::read splits the file back into tick and event.
 */
#include "platform/input_journal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/device.h"
#include "platform/keys.h"
#include "platform/unicode.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Without a current device the path is empty, which both journal_input and start treat as "no
// journal folder".
fs::path journal_dir() {
  Device* device = Device::current();
  return device ? device->system_dir() / "journal" : fs::path();
}

// "<pid>.journal" of a recorder that is gone: the process does not exist.
bool recorder_gone(const fs::path& file) {
  const std::string stem = file.stem().string();
  unsigned pid = 0;
  const auto [end, ec] = std::from_chars(stem.data(), stem.data() + stem.size(), pid);
  // The stem must be a whole nonzero decimal number; a file such as "12a.journal" counts as gone
  // and is deleted.
  if (ec != std::errc() || end != stem.data() + stem.size() || pid == 0) return true;
  // Signal 0 only probes whether the process exists. Only ESRCH counts as gone, so a live process
  // of another user (EPERM) keeps its journal.
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

int journal_input(std::string_view event) {
  const fs::path dir = journal_dir();
  std::error_code ec;
  // No folder means nobody records: the call returns 0 and does nothing else.
  if (dir.empty() || !fs::is_directory(dir, ec)) return 0;
  // For example, "1234 down 10 20\n"; the tick comes from the device clock.
  const std::string line = std::to_string(tick_count()) + " " + std::string(event) + "\n";
  int written = 0;
  // The first directory error ends the scan, and the journals already written still count.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path file = it->path();
    if (file.extension() != ".journal") continue;
    if (recorder_gone(file)) {
      fs::remove(file, ec);
      continue;
    }
    // One write of a whole line in append mode: lines of processes that
    // inject at once never interleave.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    // A journal removed between the listing and this open is skipped.
    if (fd < 0) continue;
    // A short write is not counted as taken.
    if (::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) ++written;
    ::close(fd);
  }
  return written;
}

int journal_input(const InputEvent& event) {
  return journal_input(format_input_event(event));
}

std::string format_input_event(const InputEvent& e) {
  switch (e.kind) {
    case InputKind::pointer: {
      // Any action other than down or move prints as "up".
      const char* name = e.action == PointerAction::down   ? "down"
                         : e.action == PointerAction::move ? "move"
                                                           : "up";
      return std::string(name) + " " + std::to_string(e.x) + " " + std::to_string(e.y);
    }
    case InputKind::key: {
      // Only the low byte is looked up. vk::escape (0x1B) has no row with a key, so it prints as
      // "key 0x1B down".
      const std::u16string_view name = name_for_virtual_key(e.virtual_key & 0xFF);
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", e.virtual_key & 0xFF);
      return "key " + (name.empty() ? std::string(hex) : journal_word(to_utf8(name))) +
             (e.down ? " down" : " up");
    }
    case InputKind::type:
      return "type " + journal_word(e.text);
    case InputKind::phone: {
      std::string line = "phone";
      for (const auto& w : e.words) line += " " + journal_word(w);
      return line;
    }
    case InputKind::mark:
      // Names of marks, screenshots and trees go in unquoted, not through journal_word.
      return "mark " + e.text;
    case InputKind::screenshot:
      return "screenshot " + e.text;
    case InputKind::tree:
      return "tree " + e.text;
  }
  // Only reached for a kind outside the enumerators.
  return {};
}

std::string journal_word(std::string_view utf8) {
  // An empty word is not plain, so it is written as "" and still takes a place on the line.
  bool plain = !utf8.empty();
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes 0x80 and above count as plain, so UTF-8 text outside ASCII passes unquoted.
    if (u <= 0x20 || u == 0x7F || c == '"' || c == '\\') plain = false;
  }
  if (plain) return std::string(utf8);
  std::string out = "\"";
  for (const char c : utf8) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F) {
      // The hex is lower case: byte 0x01 becomes \x01 and 0x7F becomes \x7f.
      static constexpr char kHex[] = "0123456789abcdef";
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::unique_ptr<InputJournal> InputJournal::start(std::string* error) {
  const fs::path dir = journal_dir();
  std::error_code ec;
  // create_directory returns false when the folder already exists, so is_directory decides. Parent
  // folders are not created.
  if (dir.empty() || (!fs::create_directory(dir, ec) && !fs::is_directory(dir, ec))) {
    if (error) *error = "the device's journal folder cannot be made";
    return nullptr;
  }
  const fs::path file = dir / (std::to_string(::getpid()) + ".journal");
  // O_TRUNC empties a file left by an earlier process with the same pid. The descriptor is closed
  // at once because writers open the file themselves.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (error) *error = "cannot write " + file.string();
    return nullptr;
  }
  ::close(fd);
  return std::unique_ptr<InputJournal>(new InputJournal(file));
}

InputJournal::~InputJournal() {
  std::error_code ec;
  // Errors are ignored; once the file is gone, journal_input writes nothing more for this
  // recorder.
  fs::remove(path_, ec);
}

std::vector<JournalLine> InputJournal::read() const {
  std::ifstream in(path_, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string all = text.str();
  std::vector<JournalLine> lines;
  size_t pos = 0;
  // Only lines ended by '\n' are taken, so a line still being written is left for a later read.
  for (size_t nl; (nl = all.find('\n', pos)) != std::string::npos; pos = nl + 1) {
    const std::string_view line(all.data() + pos, nl - pos);
    const size_t space = line.find(' ');
    JournalLine entry;
    if (space == std::string_view::npos) continue;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + space, entry.tick);
    // Lines with no space, or whose tick is not a whole number that fits in 32 bits, are skipped.
    if (ec != std::errc() || end != line.data() + space) continue;
    entry.event = std::string(line.substr(space + 1));
    lines.push_back(std::move(entry));
  }
  return lines;
}

}  // namespace platform
