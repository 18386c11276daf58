// Points on the screen as the console's commands take them: "X Y" in screen
// pixels, or an element of the running program's tree by id or by text, whose
// centre is the point.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace ctl {

struct ScreenPoint {
  int x = 0;
  int y = 0;
};

// Reads one point from `args` at `at` and moves `at` past it:
//   X Y                 two whole numbers, checked against the screen's size
//   --id NAME[#N]       the element with that id (the Nth of several, from 1)
//   --text TEXT         the element showing exactly that text
// Only elements shown on the screen count, and only in the topmost form that
// has any. Returns 0, or with `error` naming the argument and what was wrong
// the exit code: 2 for a malformed or off-screen argument, 1 when the program
// could not be asked.
int take_point(const std::vector<std::string>& args, size_t& at, ScreenPoint& out, std::string& error);

// A whole number in [low, high]; nullopt otherwise.
std::optional<int> whole_number(const std::string& text, int low, int high);

}  // namespace ctl
