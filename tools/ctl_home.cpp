// lumivale-ctl lock-queue, tree and inspect: what the home screen tells
// other programs (the lock message queue) and what it shows (the element
// tree, the element at a point).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "base/tree_request.h"
#include "platform/files.h"
#include "platform/queue/message_queue.h"
#include "platform/unicode.h"
#include "platform/window/window.h"
#include "tools/ctl.h"
#include "tools/ctl_elements.h"

namespace ctl {
namespace {

using Args = std::vector<std::string>;

// The first character must be a digit, so signs and leading blanks are refused here, unlike
// whole_number. With at most nine digits the value stays under one billion, which also fits the
// uint32_t the queue read takes.
std::optional<long> milliseconds(const std::string& text) {
  if (text.empty() || text.size() > 9 || text[0] < '0' || text[0] > '9') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno || *end) return std::nullopt;
  return v;
}

// Opens "NELM/Lumivale" as a reader and prints each byte of each message, one
// a line, until no message came for MS milliseconds.
int run_lock_queue(const Args& args) {
  // --wait may repeat and the last one wins. "--wait" with no value after it is reported as an
  // unknown argument.
  long wait_ms = 1000;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--wait" && i + 1 < args.size()) {
      const auto v = milliseconds(args[++i]);
      if (!v) {
        std::fprintf(stderr, "lumivale-ctl lock-queue: --wait takes milliseconds, not '%s'\n",
                     args[i].c_str());
        return 2;
      }
      wait_ms = *v;
    } else {
      std::fprintf(stderr, "lumivale-ctl lock-queue: unknown argument '%s' (try --help)\n", args[i].c_str());
      return 2;
    }
  }
  platform::MsgQueueOptions options;
  options.read_access = true;
  // The queue is opened for reading only; a null result means this device offers no such queue.
  auto queue = platform::MessageQueue::create(u"NELM/Lumivale", options);
  if (!queue) {
    std::fputs("lumivale-ctl lock-queue: the queue cannot be opened on this device\n", stderr);
    return 1;
  }
  std::vector<uint8_t> message;
  // Each read waits up to wait_ms, and the first result other than ok, such as a timeout, ends the
  // loop. The command therefore ends wait_ms after the last message and exits 0 even if none came.
  // Output is flushed per message so a piped reader sees bytes at once.
  while (queue->read(message, static_cast<uint32_t>(wait_ms)) == platform::QueueResult::ok) {
    for (uint8_t b : message) std::printf("%u\n", b);
    std::fflush(stdout);
  }
  return 0;
}

int run_tree(const Args& args) {
  bool json = false, sources = false;
  for (const auto& a : args) {
    if (a == "--json") {
      json = true;
    } else if (a == "--source") {
      sources = true;
    } else {
      return usage("tree", "unknown argument '" + a + "'");
    }
  }
  std::string tree, error;
  // Lowercase t or j asks for the plain tree, uppercase T or J adds sources; t/T gives text and
  // j/J gives JSON.
  const char16_t* head = sources ? (json ? u"J" : u"T") : (json ? u"j" : u"t");
  if (!ask_program(head, tree, error)) return failed("tree", error);
  // The answer is written byte for byte, with no newline added.
  std::fwrite(tree.data(), 1, tree.size(), stdout);
  return 0;
}

int run_inspect(const Args& args) {
  bool json = false;
  Args rest;
  // --json may stand anywhere. Everything else must form exactly one point, since a leftover word
  // is reported as unknown below.
  for (const auto& a : args) {
    if (a == "--json")
      json = true;
    else
      rest.push_back(a);
  }
  size_t at = 0;
  ScreenPoint point;
  std::string error;
  if (const int code = take_point(rest, at, point, error); code != 0)
    return code == 2 ? usage("inspect", error) : failed("inspect", error);
  if (at != rest.size()) return usage("inspect", "unknown argument '" + rest[at] + "'");
  // The request is "i" or "I", then "X,Y|", e.g. "i120,45|", followed by the answer file path that
  // ask_program appends.
  const std::u16string head = (json ? u"I" : u"i") + platform::from_utf8(std::to_string(point.x) + "," +
                                                                         std::to_string(point.y) + "|");
  std::string answer;
  if (!ask_program(head, answer, error)) return failed("inspect", error);
  // An empty answer file means the program found nothing at that point.
  if (answer.empty())
    return failed("inspect", "nothing of the program's forms is at " + std::to_string(point.x) + "," +
                                 std::to_string(point.y));
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  return 0;
}

}  // namespace

bool fetch_tree(bool json, std::string& out, std::string& error) {
  // Uses the same head letters as run_tree without --source, so element_point and tree agree on
  // the format.
  return ask_program(json ? u"j" : u"t", out, error);
}

// The program is found by its window class. It is sent the head plus a per-process file path
// through a copy-data message tagged kTreeRequestTag, and then the file it writes at that path is
// read back. The process id in the name keeps concurrent runs from sharing a file. Deleting the
// file before the request keeps a stale answer from being read, and deleting it after leaves
// nothing behind.
bool ask_program(const std::u16string& head, std::string& out, std::string& error) {
  const platform::WindowHandle window = platform::find_window(u"SkinnerClass_Lumivale");
  if (!window) {
    error = "Lumivale is not running on this device";
    return false;
  }
  const std::u16string path =
      u"\\Temp\\lumivale-ctl-tree-" + platform::from_utf8(std::to_string(::getpid())) + u".txt";
  const std::u16string payload = head + path;
  platform::delete_file(path);
  platform::CopyData data;
  data.tag = lv::kTreeRequestTag;
  // The size is in bytes and carries no terminator: each UTF-16 unit counts two.
  data.size = static_cast<uint32_t>(payload.size() * sizeof(char16_t));
  data.data = payload.data();
  // The send waits up to 10000 ms and its result is not checked; an absent answer file is what
  // reports that the program did not answer.
  platform::send_message_timeout(window, platform::msg::copy_data, 0,
                                 reinterpret_cast<platform::LParam>(&data), 10000);
  const auto answer = platform::read_whole_file(path);
  platform::delete_file(path);
  if (!answer) {
    error = "the program did not answer";
    return false;
  }
  out.assign(answer->begin(), answer->end());
  return true;
}

bool is_home_command(const std::string& command) {
  return command == "lock-queue" || command == "tree" || command == "inspect";
}

int run_home_command(const std::string& command, const std::vector<std::string>& args) {
  if (command == "lock-queue") return run_lock_queue(args);
  if (command == "tree") return run_tree(args);
  if (command == "inspect") return run_inspect(args);
  // Unknown names return 2 here; callers test is_home_command first.
  return 2;
}

}  // namespace ctl
