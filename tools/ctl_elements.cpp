/*
 * Turns the console's point arguments into screen pixels. take_point either reads two numbers,
 * bounded by the size of a freshly captured screen (or by 32767 when none can be captured), or,
 * for --id and --text, passes the value to element_point. element_point fetches the running
 * program's element tree as JSON through fetch_tree and searches the forms from last to first for
 * shown elements with that field. It then returns the centre of the single match, or of the Nth
 * when "NAME#N" chose one. whole_number is the strict integer parser shared by coordinates, #N and
 * the device commands' durations.
 */
#include "tools/ctl_elements.h"

#include <cerrno>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/screen/device_input.h"
#include "tools/ctl.h"

namespace ctl {
namespace {

using nlohmann::json;

// Match holds the fields copied from one matching JSON element; only its rectangle decides the
// point.
struct Match {
  std::string id, text;
  int x = 0, y = 0, width = 0, height = 0;
};

// Every shown element of one form root whose field `key` equals `wanted`.
void collect(const json& node, const char* key, const std::string& wanted, std::vector<Match>& out) {
  // A hidden element, or one with no "visible" field, ends the search of its whole subtree, since
  // this return comes before its children are visited.
  if (!node.is_object() || !node.value("visible", false)) return;
  const std::string value = node.value(key, "");
  // An element lacking the field reads as "". An empty `wanted` never arrives: take_point refuses
  // empty values, and the #N split keeps at least one character before the #.
  if (value == wanted) {
    // A match's own parts (a button's text) are the same thing, not another.
    out.push_back({node.value("id", ""), node.value("text", ""), node.value("x", 0), node.value("y", 0),
                   node.value("width", 0), node.value("height", 0)});
    return;
  }
  if (const auto children = node.find("children"); children != node.end() && children->is_array())
    for (const json& child : *children) collect(child, key, wanted, out);
}

int element_point(const char* key, std::string wanted, ScreenPoint& out, std::string& error) {
  // The message prefix is built from the argument as given, before any "#N" is cut off.
  const std::string what = std::string(key == std::string("id") ? "--id " : "--text ") + wanted;
  // "NAME#N": the Nth element of that id.
  size_t nth = 0;
  if (key == std::string("id")) {
    // Only the last # counts, and only for --id; --text "#1" is searched literally. "ok#2" becomes
    // wanted "ok", nth 2. An id like "a#b" is refused with code 2, not searched.
    if (const size_t hash = wanted.rfind('#'); hash != std::string::npos && hash > 0) {
      const auto n = whole_number(wanted.substr(hash + 1), 1, 100000);
      if (!n) {
        error = what + ": the number after # counts from 1";
        return 2;
      }
      nth = static_cast<size_t>(*n);
      wanted.resize(hash);
    }
  }
  std::string tree;
  if (!fetch_tree(true, tree, error)) return 1;
  // The JSON is parsed without exceptions. Unreadable text gives a discarded value, which is not
  // an array and so gets the error below.
  const json forms = json::parse(tree, nullptr, false);
  if (!forms.is_array()) {
    error = "the program's element tree could not be read";
    return 1;
  }
  std::vector<Match> matches;
  // The last form is the topmost. The loop stops after the first form that yields any match, so
  // identical elements in forms beneath it are never considered.
  for (auto form = forms.rbegin(); form != forms.rend() && matches.empty(); ++form)
    collect(*form, key, wanted, matches);
  if (matches.empty()) {
    error = what + ": no element on the screen has it (lumivale-ctl tree lists them)";
    return 1;
  }
  // Several matches without #N is an error rather than a silent choice of the first. For --text
  // the NAME#N hint is replaced, since the suffix is read only for ids.
  if (nth == 0 && matches.size() > 1) {
    error = what + ": " + std::to_string(matches.size()) + " elements have it; name one as NAME#1 to NAME#" +
            std::to_string(matches.size());
    if (key != std::string("id")) error = what + ": " + std::to_string(matches.size()) + " elements show it";
    return 1;
  }
  // Asking for "ok#3" when two elements have id ok ends here.
  if (nth > matches.size()) {
    error = what + ": only " + std::to_string(matches.size()) + " element(s) have it";
    return 1;
  }
  const Match& m = matches[nth == 0 ? 0 : nth - 1];
  // The centre uses integer halves: x 10 with width 41 gives 30.
  out = {m.x + m.width / 2, m.y + m.height / 2};
  return 0;
}

}  // namespace

// Twelve characters are allowed at most. strtol still accepts leading blanks and a sign, so " 7"
// and "+7" pass. ERANGE, any trailing character and values outside [low, high] are refused. The
// range check runs on the long, so the narrowing to int keeps the value.
std::optional<int> whole_number(const std::string& text, int low, int high) {
  if (text.empty() || text.size() > 12) return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (errno || *end || v < low || v > high) return std::nullopt;
  return static_cast<int>(v);
}

int take_point(const std::vector<std::string>& args, size_t& at, ScreenPoint& out, std::string& error) {
  if (at >= args.size()) {
    error = "needs a point: X Y, --id NAME[#N] or --text TEXT";
    return 2;
  }
  if (args[at] == "--id" || args[at] == "--text") {
    // `at` moves past both the flag and its value before element_point runs, so args[at - 1] is
    // the value.
    if (at + 1 >= args.size() || args[at + 1].empty()) {
      error = args[at] + " needs a value";
      return 2;
    }
    const char* key = args[at] == "--id" ? "id" : "text";
    at += 2;
    return element_point(key, args[at - 1], out, error);
  }
  // One coordinate alone, e.g. a trailing "120", is a malformed argument.
  if (at + 1 >= args.size()) {
    error = "needs X and Y, not only '" + args[at] + "'";
    return 2;
  }
  // The screen of the program in front says how far a point may lie; with no
  // program to ask, the input itself reports that.
  platform::ScreenPicture screen;
  std::string ignored;
  // The screen is captured only to learn its size; the capture's error text is discarded.
  const bool known = platform::capture_screen(screen, &ignored);
  const char* names[2] = {"X", "Y"};
  // A 240x320 screen allows X from 0 to 239 and Y from 0 to 319.
  const int limits[2] = {known ? screen.width - 1 : 32767, known ? screen.height - 1 : 32767};
  int values[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const std::string& text = args[at + i];
    const auto v = whole_number(text, 0, limits[i]);
    if (!v) {
      error = std::string(names[i]) + " '" + text + "' is not a whole number from 0 to " +
              std::to_string(limits[i]);
      if (known)
        error +=
            " (the screen is " + std::to_string(screen.width) + "x" + std::to_string(screen.height) + ")";
      return 2;
    }
    values[i] = *v;
  }
  // `at` advances only once both numbers parsed, leaving it unchanged on every error.
  at += 2;
  out = {values[0], values[1]};
  return 0;
}

}  // namespace ctl
