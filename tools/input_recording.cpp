/*
 * Parses the recording text format into events. `parse_recording` cuts the text into lines and
 * drops blank, comment and overlong lines. It passes each remaining line to `parse_line`, which
 * splits it with `split_words` and takes off a leading +delay. `parse_line` then turns tap, drag,
 * long and key without down/up into several events. Errors are collected as FILE:LINE messages,
 * capped at 20 plus a count, and a recording that grows past kMaxEvents loses all its events.
 * `format_event` writes an event back as one line.
 */
#include "tools/input_recording.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>

#include "platform/input_journal.h"
#include "platform/keys.h"
#include "platform/phone/phone_verbs.h"
#include "platform/unicode.h"

namespace rec {
namespace {

using platform::PointerAction;
// Only the first 20 errors are stored; the rest are counted in one closing line.
constexpr size_t kMaxReportedErrors = 20;

// Accepts only a word of at most 12 characters that from_chars reads completely and that lies in
// [low, high]. A leading '-' is read but a '+' is not, and "12x", "" or " 5" give nullopt.
std::optional<long long> integer(std::string_view word, long long low, long long high) {
  long long v = 0;
  if (word.empty() || word.size() > 12) return std::nullopt;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (ec != std::errc() || end != word.data() + word.size() || v < low || v > high) return std::nullopt;
  return v;
}

// Gives -1 for anything but a hex digit, so callers test >= 0.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Splits a line into words; quoted words lose their quotes and escapes.
bool split_words(std::string_view line, std::vector<std::string>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    // An unquoted word runs to the next blank or tab and may not contain a quotation mark.
    if (line[i] != '"') {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
        if (line[i] == '"') {
          error = "a quotation mark inside a word (quote the whole word)";
          return false;
        }
        word += line[i++];
      }
      words.push_back(std::move(word));
      continue;
    }
    ++i;
    bool closed = false;
    while (i < line.size()) {
      const char c = line[i++];
      if (c == '"') {
        closed = true;
        break;
      }
      if (c != '\\') {
        word += c;
        continue;
      }
      // A backslash as the line's last character stops the scan with `closed` still false, so the
      // error reported is "not closed".
      if (i >= line.size()) break;
      const char e = line[i++];
      if (e == '\\' || e == '"') {
        word += e;
      } else if (e == 'n') {
        word += '\n';
      } else if (e == 'r') {
        word += '\r';
      } else if (e == 't') {
        word += '\t';
      } else if (e == 'x' && i + 1 < line.size() && hex_digit(line[i]) >= 0 && hex_digit(line[i + 1]) >= 0) {
        word += static_cast<char>(hex_digit(line[i]) * 16 + hex_digit(line[i + 1]));
        i += 2;
      } else {
        error = std::string("unknown escape \\") + e + " (known: \\\\ \\\" \\n \\r \\t \\xHH)";
        return false;
      }
    }
    if (!closed) {
      error = "a quoted word is not closed";
      return false;
    }
    // A closing quote must be followed by a blank or the end of the line, so "ab"c is refused.
    if (i < line.size() && line[i] != ' ' && line[i] != '\t') {
      error = "a quoted word runs into the next";
      return false;
    }
    words.push_back(std::move(word));
  }
  return true;
}

// Checks that the words after the verb number from `count` to `count` + `optional_count`. The
// optional words, and drag's fifth, are read as durations from 0 to kMaxHoldMs; the others are
// read as 16-bit coordinates. Values are appended to `out`, and the result is the error message or
// nullopt.
std::optional<std::string> numbers(const std::vector<std::string>& w, size_t count, size_t optional_count,
                                   std::vector<int>& out, const char* usage) {
  const size_t n = w.size() - 1;
  if (n < count || n > count + optional_count) return std::string(w[0]) + " needs " + usage;
  for (size_t i = 1; i <= n; ++i) {
    const bool duration = i > count || (w[0] == "drag" && i == 5);
    const auto v = duration ? integer(w[i], 0, kMaxHoldMs) : integer(w[i], -32768, 32767);
    if (!v)
      return "'" + w[i] + "' is not " +
             (duration ? "a duration in ms from 0 to " + std::to_string(kMaxHoldMs)
                       : std::string("a coordinate from -32768 to 32767"));
    out.push_back(static_cast<int>(*v));
  }
  return std::nullopt;
}

Event pointer(uint32_t delay, PointerAction action, int x, int y, int line) {
  Event e;
  e.delay_ms = delay;
  e.kind = EventKind::pointer;
  e.action = action;
  e.x = x;
  e.y = y;
  e.line = line;
  return e;
}

// One line's events (tap, drag and long give several), or an error.
std::optional<std::string> parse_line(std::string_view text, int line, std::vector<Event>& out) {
  std::vector<std::string> w;
  std::string error;
  if (!split_words(text, w, error)) return error;
  if (w.empty()) return std::nullopt;
  uint32_t delay = 0;
  // A leading +N word is the delay. It is erased so that w[0] is the verb, and only the first
  // event of the line gets it.
  if (!w[0].empty() && w[0][0] == '+') {
    const auto v = integer(std::string_view(w[0]).substr(1), 0, kMaxDelayMs);
    if (!v) return "'" + w[0] + "' is not a delay (+0 to +" + std::to_string(kMaxDelayMs) + " ms)";
    delay = static_cast<uint32_t>(*v);
    w.erase(w.begin());
    if (w.empty()) return "a delay without an event";
  }
  const std::string& verb = w[0];
  std::vector<int> v;
  if (verb == "down" || verb == "move" || verb == "up" || verb == "tap") {
    if (auto e = numbers(w, 2, 0, v, "X Y")) return e;
    if (verb == "tap") {
      out.push_back(pointer(delay, PointerAction::down, v[0], v[1], line));
      // The release follows at once, with delay 0, at the same point.
      out.push_back(pointer(0, PointerAction::up, v[0], v[1], line));
    } else {
      const auto action = verb == "down"   ? PointerAction::down
                          : verb == "move" ? PointerAction::move
                                           : PointerAction::up;
      out.push_back(pointer(delay, action, v[0], v[1], line));
    }
    return std::nullopt;
  }
  if (verb == "drag") {
    if (auto e = numbers(w, 4, 1, v, "X1 Y1 X2 Y2 [MS]")) return e;
    // With MS 300 there are 300/16 = 18 moves. Delays at(i) − at(i−1) are 16 or 17 ms and sum to
    // exactly 300, and move i lies i/18 of the way, the last at X2 Y2. An MS under 16 still gives
    // one move.
    const int ms = v.size() == 5 ? v[4] : 300;
    out.push_back(pointer(delay, PointerAction::down, v[0], v[1], line));
    // As lumivale-ctl drag: a move every 16 ms, the last at the end.
    const int steps = std::max(1, ms / 16);
    for (int i = 1; i <= steps; ++i) {
      const auto at = [&](int k) { return ms * k / steps; };
      out.push_back(pointer(static_cast<uint32_t>(at(i) - at(i - 1)), PointerAction::move,
                            v[0] + (v[2] - v[0]) * i / steps, v[1] + (v[3] - v[1]) * i / steps, line));
    }
    // The release comes right after the last move, at the end point.
    out.push_back(pointer(0, PointerAction::up, v[2], v[3], line));
    return std::nullopt;
  }
  if (verb == "long") {
    if (auto e = numbers(w, 2, 1, v, "X Y [MS]")) return e;
    out.push_back(pointer(delay, PointerAction::down, v[0], v[1], line));
    // The hold is the release's delay: MS when given, else 1000.
    out.push_back(
        pointer(static_cast<uint32_t>(v.size() == 3 ? v[2] : 1000), PointerAction::up, v[0], v[1], line));
    return std::nullopt;
  }
  Event e;
  e.delay_ms = delay;
  e.line = line;
  if (verb == "key") {
    if (w.size() < 2 || w.size() > 3) return "key needs NAME [down|up]";
    std::optional<uint32_t> key = platform::virtual_key_for_name(platform::from_utf8(w[1]));
    // A name the platform does not know may be written as 0x with exactly two hex digits, taken as
    // the virtual key itself.
    if (!key && w[1].size() == 4 && w[1][0] == '0' && w[1][1] == 'x' && hex_digit(w[1][2]) >= 0 &&
        hex_digit(w[1][3]) >= 0)
      key = static_cast<uint32_t>(hex_digit(w[1][2]) * 16 + hex_digit(w[1][3]));
    if (!key) return "no device key has the name '" + w[1] + "' (SOFT_LEFT, Enter, 5, # ... or 0xHH)";
    e.kind = EventKind::key;
    e.virtual_key = *key;
    if (w.size() == 3) {
      if (w[2] != "down" && w[2] != "up")
        return "key " + w[1] + ": the third word is down or up, not '" + w[2] + "'";
      e.down = w[2] == "down";
      out.push_back(e);
      return std::nullopt;
    }
    // Without a third word the line yields two events, the second a release at delay 0.
    out.push_back(e);
    e.delay_ms = 0;
    e.down = false;
    out.push_back(e);
    return std::nullopt;
  }
  if (verb == "type") {
    if (w.size() != 2) return "type needs one TEXT (quote it when it has blanks)";
    // The limit counts UTF-8 bytes of the quoted text, not characters.
    if (w[1].size() > kMaxTextLength)
      return "type: the text is longer than " + std::to_string(kMaxTextLength) + " bytes";
    e.kind = EventKind::type;
    e.text = w[1];
    out.push_back(e);
    return std::nullopt;
  }
  if (verb == "phone") {
    e.kind = EventKind::phone;
    e.words.assign(w.begin() + 1, w.end());
    // Checked by the console's own table, so a line replays when the console took it.
    if (std::string problem = platform::phone::check_phone_words(e.words); !problem.empty()) return problem;
    out.push_back(e);
    return std::nullopt;
  }
  if (verb == "mark" || verb == "screenshot" || verb == "tree") {
    // Names are checked here so that they can be joined into file paths when the event is played.
    if (w.size() != 2 || !valid_output_name(w[1]))
      return verb + " needs a NAME of 1-64 letters, digits, '_', '.' or '-', not starting with '.'";
    e.kind = verb == "mark"         ? EventKind::mark
             : verb == "screenshot" ? EventKind::screenshot
                                    : EventKind::tree;
    e.text = w[1];
    out.push_back(e);
    return std::nullopt;
  }
  return "unknown event '" + verb +
         "' (down, move, up, tap, drag, long, key, type, phone, mark, screenshot, tree)";
}

// Control characters and DEL become '?', so file names and messages cannot put line breaks or
// terminal controls into the error lines.
std::string plain_text(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    out += u < 0x20 || u == 0x7F ? '?' : c;
  }
  return out;
}

}  // namespace

bool valid_output_name(std::string_view name) {
  // A leading '.' is refused, so neither "." nor ".." can be a name.
  if (name.empty() || name.size() > kMaxNameLength || name[0] == '.') return false;
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '.' || c == '-';
    if (!ok) return false;
  }
  return true;
}

Recording parse_recording(std::string_view text, std::string_view file_name) {
  Recording result;
  size_t error_count = 0;
  // Every error raises the count, but only the first kMaxReportedErrors are stored.
  const auto report = [&](int line, const std::string& message) {
    if (++error_count <= kMaxReportedErrors)
      result.errors.push_back(plain_text(file_name) + ":" + std::to_string(line) +
                              ": error: " + plain_text(message));
  };
  size_t pos = 0;
  int line_number = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // `pos` steps past the newline. After a last line without one, `pos` becomes size + 1 and the
    // loop ends, so a trailing newline adds no empty line.
    pos = end + 1;
    ++line_number;
    // Drops the '\r' of CRLF line ends before any check.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // An overlong line is reported and not parsed.
    if (line.size() > kMaxLineLength) {
      report(line_number, "the line is longer than " + std::to_string(kMaxLineLength) + " bytes");
      continue;
    }
    const size_t first = line.find_first_not_of(" \t");
    // Blank lines and lines whose first non-blank character is '#' are skipped.
    if (first == std::string_view::npos || line[first] == '#') continue;
    if (auto problem = parse_line(line, line_number, result.events)) report(line_number, *problem);
    // The check runs after each line, so the count can pass kMaxEvents by one line's events before
    // all events are dropped and reading stops.
    if (result.events.size() > kMaxEvents) {
      report(line_number, "more than " + std::to_string(kMaxEvents) + " events");
      result.events.clear();
      break;
    }
  }
  // With 25 errors the result holds 20 error lines and then "FILE: 5 more errors".
  if (error_count > kMaxReportedErrors)
    result.errors.push_back(plain_text(file_name) + ": " + std::to_string(error_count - kMaxReportedErrors) +
                            " more errors");
  return result;
}

std::string format_event(const Event& e) {
  return "+" + std::to_string(e.delay_ms) + " " + platform::format_input_event(e);
}

}  // namespace rec
