/*
 * Queries a control-panel library in a separate helper process and carries the answer back as
 * newline-terminated, tab-separated text records. On the helper side, serve_applet_query loads the
 * library and walk_applets drives its CPlApplet entry (init, count, one inquiry per index, exit);
 * each answer goes out as a record through write_all. On the caller side, ask_helper starts the
 * helper under a deadline and collects its output, and parse_answer_records rebuilds a
 * LibraryAnswer from it. Every stream starts with the hello line and closes with "end"; between
 * them come either a "fail" record or a "count" followed by "applet", "none" and "picture"
 * records. Text fields are escaped by record_text so they never contain a tab or a newline.
 */
#include "platform/applet_query.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include "platform/device.h"
#include "platform/library.h"
#include "platform/profile.h"
#include "platform/programs/program_start.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Both serve functions write this line first. ask_helper uses it to tell a helper that never
// started (not_asked) from a library that failed inside a running helper.
constexpr std::string_view kHello = "lumivale-cplquery 1";
// Sent only on the success path, after "end" is written. By then the caller may already have
// stopped waiting.
constexpr uint32_t kCplExit = 7;
// The inquiry record is the first of this many: a library that writes past
// its 468 bytes writes into the others, where it is seen.
constexpr size_t kGuardRecords = 16;

struct StatusName {
  LibraryStatus status;
  std::string_view name;
};
// Read in both directions. status_name falls back to "not-asked" for a value missing here, and
// status_of_name rejects unknown names.
constexpr StatusName kStatusNames[] = {
    {LibraryStatus::ok, "ok"},
    {LibraryStatus::not_loadable, "not-loadable"},
    {LibraryStatus::no_entry, "no-entry"},
    {LibraryStatus::init_failed, "init-failed"},
    {LibraryStatus::bad_answer, "bad-answer"},
    {LibraryStatus::crashed, "crashed"},
    {LibraryStatus::timed_out, "timed-out"},
    {LibraryStatus::not_asked, "not-asked"},
};

}  // namespace

std::string record_text(std::u16string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char16_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != u'\\') {
      out.push_back(static_cast<char>(c));
    } else {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(c >> shift) & 0xF]);
    }
  }
  return out;
}

namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Inverse of record_text. It also accepts uppercase hex digits, and rejects a raw control or
// non-ASCII byte, and a backslash that is not followed by 'u' and four hex digits.
std::optional<std::u16string> text_of_record(std::string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\') {
      if (c < 0x20 || c >= 0x7F) return std::nullopt;
      out.push_back(static_cast<char16_t>(c));
      continue;
    }
    // Needs six characters from the backslash on, so reads up to i+5 stay inside the text.
    if (text.size() - i < 6 || text[i + 1] != 'u') return std::nullopt;
    unsigned value = 0;
    for (size_t k = i + 2; k < i + 6; ++k) {
      const int d = hex_digit(text[k]);
      if (d < 0) return std::nullopt;
      value = value << 4 | static_cast<unsigned>(d);
    }
    out.push_back(static_cast<char16_t>(value));
    // Together with the loop's increment, this skips the whole six-character escape.
    i += 5;
  }
  return out;
}

namespace {

// The whole text must be a number. A sign '+' or a trailing byte fails, and so does a '-' for
// unsigned types.
template <typename T>
std::optional<T> number(std::string_view text) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Always returns at least one field: an empty line gives one empty field, and two tabs in a row
// give an empty field between them. So f[0] is always safe to read.
std::vector<std::string_view> split(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const size_t tab = line.find('\t');
    fields.push_back(line.substr(0, tab));
    if (tab == std::string_view::npos) return fields;
    line.remove_prefix(tab + 1);
  }
}

// Stops at the first NUL or at the array's end, so a field the library left unterminated is not
// read past.
template <size_t N>
std::u16string field_text(const char16_t (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n]) ++n;
  return std::u16string(field, n);
}

// Each pixel becomes eight hex digits, most significant nibble first. For example, 0xFF00FF00
// becomes "ff00ff00".
std::string picture_record(uint32_t icon, const IconPicture& picture) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string line = "picture\t" + std::to_string(icon) + "\t" + std::to_string(picture.width) + "\t" +
                     std::to_string(picture.height) + "\t";
  line.reserve(line.size() + picture.argb.size() * 8);
  for (const uint32_t p : picture.argb)
    for (int shift = 28; shift >= 0; shift -= 4) line.push_back(kHex[(p >> shift) & 0xF]);
  return line;
}

// Each side must be between 1 and kMaxAnsweredIconSide, and the hex must be exactly width×height×8
// digits. For example, a 2×3 picture needs 48 digits. The cap on the sides keeps the product from
// overflowing.
std::optional<IconPicture> parse_picture(std::string_view w_text, std::string_view h_text,
                                         std::string_view hex) {
  const auto w = number<int>(w_text), h = number<int>(h_text);
  if (!w || !h || *w < 1 || *h < 1 || *w > kMaxAnsweredIconSide || *h > kMaxAnsweredIconSide)
    return std::nullopt;
  const size_t n = static_cast<size_t>(*w) * static_cast<size_t>(*h);
  if (hex.size() != n * 8) return std::nullopt;
  IconPicture picture{*w, *h, std::vector<uint32_t>(n)};
  for (size_t i = 0; i < n; ++i) {
    uint32_t p = 0;
    for (size_t k = 0; k < 8; ++k) {
      const int d = hex_digit(hex[i * 8 + k]);
      if (d < 0) return std::nullopt;
      p = p << 4 | static_cast<uint32_t>(d);
    }
    picture.argb[i] = p;
  }
  return picture;
}

std::string fail_record(LibraryStatus status, std::string_view why) {
  return "fail\t" + std::string(status_name(status)) + "\t" + record_text(from_utf8(why));
}

// Falls back when the variable is unset, empty, not a whole number, or zero.
uint32_t environment_ms(const char* name, uint32_t fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  const auto value = number<uint32_t>(text);
  return value && *value > 0 ? *value : fallback;
}

// Partial writes are continued and EINTR is retried. Any other error, or a zero-byte write, ends
// the write silently.
void write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<size_t>(n);
  }
}

// Why a helper that gave no complete answer ended.
std::string ending_of(int status) {
  if (WIFSIGNALED(status))
    return "crashed (signal " + std::to_string(WTERMSIG(status)) + ", " + strsignal(WTERMSIG(status)) + ")";
  return "ended before answering (exit code " + std::to_string(WEXITSTATUS(status)) + ")";
}

}  // namespace

// Starts from the struct's defaults and overrides only the values the environment gives validly.
AppletQueryLimits AppletQueryLimits::from_environment() {
  AppletQueryLimits limits;
  limits.library_ms = environment_ms("LUMIVALE_CPL_TIMEOUT_MS", limits.library_ms);
  limits.catalogue_ms = environment_ms("LUMIVALE_CPL_TOTAL_MS", limits.catalogue_ms);
  return limits;
}

std::string_view status_name(LibraryStatus status) {
  for (const StatusName& s : kStatusNames)
    if (s.status == status) return s.name;
  return "not-asked";
}

std::optional<LibraryStatus> status_of_name(std::string_view name) {
  for (const StatusName& s : kStatusNames)
    if (s.name == name) return s.status;
  return std::nullopt;
}

// Writes the same format that walk_applets emits, so parse_answer_records reads it back. A picture
// follows only the first applet that uses its icon. A failed answer gives just the "fail" and
// "end" records.
std::string answer_records(const LibraryAnswer& answer) {
  std::string text;
  const auto line = [&text](const std::string& l) { text += l + "\n"; };
  if (answer.status != LibraryStatus::ok) {
    line(fail_record(answer.status, answer.reason));
  } else {
    line("count\t" + std::to_string(answer.count));
    std::set<uint32_t> pictured;
    for (const AppletAnswer& applet : answer.applets) {
      line("applet\t" + std::to_string(applet.index) + "\t" + std::to_string(applet.icon) + "\t" +
           record_text(applet.name) + "\t" + record_text(applet.info));
      if (applet.picture && pictured.insert(applet.icon).second)
        line(picture_record(applet.icon, *applet.picture));
    }
  }
  line("end");
  return text;
}

// A line-by-line state machine. "count" is accepted once, only before any "fail". "applet", "none"
// and "picture" records need a count first. One "fail" may come before or after the count and
// drops the applets read so far. Any malformed or unexpected line rejects the whole answer.
std::optional<LibraryAnswer> parse_answer_records(std::string_view text, int max_applets) {
  LibraryAnswer answer;
  std::map<uint32_t, IconPicture> pictures;
  bool counted = false;
  bool failed = false;
  bool ended = false;
  std::set<int32_t> indices;
  // Stops at "end", so anything written after it is ignored. A last line without a newline counts
  // as cut off.
  while (!text.empty() && !ended) {
    const size_t newline = text.find('\n');
    if (newline == std::string_view::npos) return std::nullopt;  // cut off mid-line
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline + 1);
    const auto f = split(line);
    if (line == kHello) continue;
    if (f[0] == "end" && f.size() == 1) {
      ended = true;
    } else if (f[0] == "count" && f.size() == 2 && !counted && !failed) {
      const auto count = number<int32_t>(f[1]);
      if (!count) return std::nullopt;
      answer.count = *count;
      counted = true;
    } else if (f[0] == "applet" && f.size() == 5 && counted) {
      const auto index = number<int32_t>(f[1]);
      const auto icon = number<uint32_t>(f[2]);
      auto name = text_of_record(f[3]);
      auto info = text_of_record(f[4]);
      // An index must be below both max_applets and the announced count, and must not repeat. The
      // name may hold at most 32 UTF-16 units and the info at most 64.
      if (!index || !icon || !name || !info || *index < 0 || *index >= max_applets ||
          *index >= answer.count || !indices.insert(*index).second || name->size() > 32 || info->size() > 64)
        return std::nullopt;
      answer.applets.push_back({*index, std::move(*name), std::move(*info), *icon, std::nullopt});
    } else if (f[0] == "none" && f.size() == 2 && counted) {
      // "none" marks an index whose inquiry gave no answer. It is checked but adds nothing to the
      // result.
      const auto index = number<int32_t>(f[1]);
      if (!index || *index < 0 || *index >= max_applets) return std::nullopt;
    } else if (f[0] == "picture" && f.size() == 5 && counted) {
      const auto icon = number<uint32_t>(f[1]);
      auto picture = parse_picture(f[2], f[3], f[4]);
      // Icon 0 is refused, and the number of distinct pictures is capped at max_applets. A
      // repeated icon replaces the earlier picture without growing the map.
      if (!icon || *icon == 0 || !picture || pictures.size() >= static_cast<size_t>(max_applets))
        return std::nullopt;
      pictures.insert_or_assign(*icon, std::move(*picture));
    } else if (f[0] == "fail" && f.size() == 3 && !failed) {
      const auto status = status_of_name(f[1]);
      const auto why = text_of_record(f[2]);
      if (!status || *status == LibraryStatus::ok || !why) return std::nullopt;
      answer.status = *status;
      answer.reason = to_utf8(*why);
      answer.applets.clear();
      failed = true;
    } else {
      return std::nullopt;
    }
  }
  // An answer is complete only with "end" and with either a count or a fail record.
  if (!ended || (!counted && !failed)) return std::nullopt;
  if (failed) return answer;
  // Pictures are attached by icon, so every applet sharing an icon gets the same picture.
  for (AppletAnswer& applet : answer.applets) {
    const auto it = pictures.find(applet.icon);
    if (it != pictures.end()) applet.picture = it->second;
  }
  return answer;
}

// Every path emits "end". The exit message is sent only after a full walk; the fail paths return
// without it.
void walk_applets(CplAppletProc proc, int max_applets, const IconReader& icon_of, const RecordSink& emit) {
  if (proc(0, kCplInit, 0, 0) == 0) {
    emit(fail_record(LibraryStatus::init_failed, "initialisation failed"));
    emit("end");
    return;
  }
  const int32_t count = proc(0, kCplGetCount, 0, 0);
  if (count < 0) {
    emit(fail_record(LibraryStatus::bad_answer, "it counts " + std::to_string(count) + " applets"));
    emit("end");
    return;
  }
  emit("count\t" + std::to_string(count));
  // make_unique for an array value-initialises, so all guard records start as zero bytes. Only
  // record 0 is handed to the library, so any non-zero byte after it means the library wrote past
  // its record.
  const auto records = std::make_unique<NewCplInfo[]>(kGuardRecords);
  const auto guard_clean = [&records] {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&records[1]);
    return std::all_of(bytes, bytes + sizeof(NewCplInfo) * (kGuardRecords - 1),
                       [](unsigned char b) { return b == 0; });
  };
  std::set<uint32_t> pictured;
  // For example, with a count of 40 and a maximum of 32, indices 0 to 31 are asked. The count
  // record still says 40.
  const int32_t asked = std::min(count, max_applets);
  for (int32_t i = 0; i < asked; ++i) {
    // Reset before each inquiry so that text from the previous applet cannot leak into an answer
    // the library left partly unfilled.
    records[0] = NewCplInfo{};
    records[0].size = kNewCplInfoSize;
    const int32_t result = proc(0, kCplNewInquire, i, reinterpret_cast<intptr_t>(&records[0]));
    // Checked before the result, because overwritten memory makes any result untrustworthy.
    if (!guard_clean()) {
      emit(fail_record(LibraryStatus::bad_answer,
                       "it wrote past the inquiry record of applet " + std::to_string(i)));
      emit("end");
      return;
    }
    if (result != 0) {
      emit("none\t" + std::to_string(i));
      continue;
    }
    const NewCplInfo& info = records[0];
    emit("applet\t" + std::to_string(i) + "\t" + std::to_string(info.icon) + "\t" +
         record_text(field_text(info.name)) + "\t" + record_text(field_text(info.info)));
    // Icon 0 and icons already pictured get no picture record. An oversized picture is dropped
    // without a record.
    if (info.icon == 0 || !pictured.insert(info.icon).second) continue;
    if (const auto picture = icon_of(info.icon))
      if (picture->width <= kMaxAnsweredIconSide && picture->height <= kMaxAnsweredIconSide)
        emit(picture_record(info.icon, *picture));
  }
  emit("end");
  proc(0, kCplExit, 0, 0);
}

// Runs in the helper process and always returns 0. Failures travel only as "fail" records, never
// as the exit code.
int serve_applet_query(std::u16string_view library, int max_applets, int icon_size, int out_fd) {
  const auto emit = [out_fd](const std::string& line) { write_all(out_fd, line + "\n"); };
  emit(std::string(kHello));
  std::string error;
  // Loading runs the library's own start-up code: from here on anything may happen.
  const auto loaded = Library::load(library, &error);
  if (!loaded) {
    emit(fail_record(LibraryStatus::not_loadable, "not loadable: " + error));
    emit("end");
    return 0;
  }
  const auto proc = reinterpret_cast<CplAppletProc>(loaded->find("CPlApplet"));
  if (!proc) {
    emit(fail_record(LibraryStatus::no_entry, "no CPlApplet"));
    emit("end");
    return 0;
  }
  const std::u16string path(library);
  walk_applets(
      proc, max_applets, [&](uint32_t icon) { return module_icon(path, icon, icon_size); }, emit);
  return 0;
}

// Answers with one picture record under icon 0. When the icon cannot be read, or is too large,
// only the hello line and "end" are written.
int serve_icon_query(std::u16string_view library, uint32_t icon, int size, int out_fd) {
  const auto emit = [out_fd](const std::string& line) { write_all(out_fd, line + "\n"); };
  emit(std::string(kHello));
  if (const auto picture = module_icon(library, icon, size))
    if (picture->width <= kMaxAnsweredIconSide && picture->height <= kMaxAnsweredIconSide)
      emit(picture_record(0, *picture));
  emit("end");
  return 0;
}

namespace {

// Runs the helper with `arguments` and collects its answer: the records
// after the hello line when they end with "end", else nullopt with `why`
// (not_asked when the helper itself, not the library, failed).
std::optional<std::string> ask_helper(const std::vector<std::string>& arguments, uint32_t timeout_ms,
                                      LibraryAnswer& why) {
  const auto give_up = [&why](LibraryStatus status, std::string text) -> std::optional<std::string> {
    why.status = status;
    why.reason = std::move(text);
    return std::nullopt;
  };
  Device* device = Device::current();
  if (!device) return give_up(LibraryStatus::not_asked, "no device");
  const std::filesystem::path helper = helper_program("lumivale-cplquery", "LUMIVALE_CPLQUERY");
  if (helper.empty()) return give_up(LibraryStatus::not_asked, "the helper lumivale-cplquery is not there");
  // The device root is passed first; the caller's own arguments follow it.
  std::vector<std::string> argv = {helper.string(), "--device", device->root().string()};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string error;
  auto child = ChildProcess::start(argv, &error);
  if (!child) return give_up(LibraryStatus::not_asked, error);
  // A single deadline covers the start, the whole answer and the wait for the helper to end.
  const auto deadline = ChildProcess::Clock::now() + std::chrono::milliseconds(timeout_ms);
  std::string out;
  for (;;) {
    const ChildProcess::Read read = child->read_output(out, deadline);
    // Checked after every read, so a helper that floods its output is killed as soon as it crosses
    // the limit.
    if (out.size() > kMaxAnswerBytes) {
      child->kill();
      return give_up(LibraryStatus::bad_answer,
                     "it answered more than " + std::to_string(kMaxAnswerBytes) + " bytes");
    }
    if (read == ChildProcess::Read::ended) break;
    // Once the answer is complete, what the library does next is not waited for.
    if (read == ChildProcess::Read::data && out.ends_with("\nend\n")) break;
    if (read == ChildProcess::Read::timeout) {
      child->kill();
      // With no hello line before the timeout, the helper itself never ran; blame falls on it, not
      // on the library.
      if (!out.starts_with(kHello))
        return give_up(LibraryStatus::not_asked, "the helper did not start in time");
      return give_up(LibraryStatus::timed_out, "no answer within " + std::to_string(timeout_ms) + " ms");
    }
  }
  const bool complete = out.ends_with("\nend\n");
  // A complete answer gets a 200 ms grace period to be reaped. An incomplete one is waited on
  // until the deadline, and a helper that still has not ended is killed.
  std::optional<int> status =
      child->wait(complete ? ChildProcess::Clock::now() + std::chrono::milliseconds(200) : deadline);
  if (!status) status = child->kill();
  const std::string hello = std::string(kHello) + "\n";
  if (!out.starts_with(hello)) return give_up(LibraryStatus::not_asked, "the helper " + ending_of(*status));
  if (!complete) return give_up(LibraryStatus::crashed, ending_of(*status));
  // The hello line is stripped; callers parse only the records after it.
  return out.substr(hello.size());
}

}  // namespace

// Accepts exactly one "picture" record with icon 0 followed by "end". A helper that found no icon
// sends only "end\n"; the first newline is then at position 3, the rest is just "\n", and the
// result is nullopt.
std::optional<IconPicture> query_library_icon(std::u16string_view library, uint32_t icon, int size,
                                              uint32_t timeout_ms) {
  LibraryAnswer why;
  const auto records = ask_helper(
      {"--icon", std::to_string(icon), "--icon-size", std::to_string(size), "--", to_utf8(library)},
      timeout_ms, why);
  if (!records) return std::nullopt;
  const size_t newline = records->find('\n');
  if (newline == std::string::npos || records->substr(newline) != "\nend\n") return std::nullopt;
  const auto f = split(std::string_view(*records).substr(0, newline));
  if (f.size() != 5 || f[0] != "picture" || f[1] != "0") return std::nullopt;
  return parse_picture(f[2], f[3], f[4]);
}

// The icon size comes from the limits, or else from the system metric, and is clamped to between 1
// and kMaxAnsweredIconSide. A negative max_applets is treated as 0. Only library_ms bounds this
// call.
LibraryAnswer query_library(std::u16string_view library, const AppletQueryLimits& limits) {
  const int icon_size = std::clamp(
      limits.icon_size > 0 ? limits.icon_size : system_metric(Metric::icon_width), 1, kMaxAnsweredIconSide);
  LibraryAnswer answer;
  const auto records = ask_helper({"--max-applets", std::to_string(std::max(limits.max_applets, 0)),
                                   "--icon-size", std::to_string(icon_size), "--", to_utf8(library)},
                                  limits.library_ms, answer);
  // On a helper failure, ask_helper has already filled in the status and the reason.
  if (!records) return answer;
  auto parsed = parse_answer_records(*records, std::max(limits.max_applets, 0));
  if (!parsed) {
    answer.status = LibraryStatus::bad_answer;
    answer.reason = "its answer could not be read";
    return answer;
  }
  return std::move(*parsed);
}

}  // namespace platform
