/*
 * Turns skin anchor names into AnchorMode values and does the integer layout arithmetic along one
 * axis. place computes a child's position and size from its mode, the parent's extent, its two
 * margins and its preferred extent, then clamps the size at zero. share_table_extent divides a
 * table's extent among its cells in one of two ways. When the minimums fit, it grows cells from
 * minimum toward preferred in even rounds and hands out any surplus by ratio; otherwise it scales
 * the minimums down proportionally. Running-sum rounding makes the pieces add up exactly.
 */
#include "skin/anchor.h"

#include <algorithm>
#include <array>
#include <string>

namespace lv {

std::optional<AnchorMode> parse_anchor_mode(std::u16string_view name) {
  // The array order must match the enum's numbering, since the index found is cast straight to
  // AnchorMode.
  static constexpr std::array<std::u16string_view, 9> kNames = {
      u"MIN_SIDE",         u"BOTH_SIDE",        u"MAX_SIDE",          u"RATIO",         u"CENTER",
      u"MIN_SIDE_NO_SIZE", u"MAX_SIDE_NO_SIZE", u"BOTH_SIDE_NO_SIZE", u"CENTER_NO_SIZE"};
  for (size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<AnchorMode>(i);
  return std::nullopt;
}

bool is_no_size(AnchorMode mode) {
  // Relies on the four _NO_SIZE values being numbered 5 to 8, after every sized mode.
  return static_cast<int>(mode) >= 5;
}

Placement place(AnchorMode mode, int32_t parent, int32_t bmin, int32_t bmax, int32_t preferred) {
  Placement p;
  switch (mode) {
    case AnchorMode::MIN_SIDE:
      // bmax is ignored here. With parent 100, bmin 10 and preferred 120, the size is min(120, 90)
      // = 90 at position 10.
      p.size = std::min(preferred, parent - bmin);
      p.pos = bmin;
      break;
    case AnchorMode::BOTH_SIDE:
    case AnchorMode::BOTH_SIDE_NO_SIZE:
      // Both edges are fixed, so preferred is ignored. A negative result is clamped to 0 after the
      // switch.
      p.size = parent - bmin - bmax;
      p.pos = bmin;
      break;
    case AnchorMode::MAX_SIDE:
      p.size = std::max(0, std::min(preferred, parent - bmax));
      // With parent 100, bmax 10 and preferred 30, the size is 30 and pos is 100 - 30 - 10 = 60.
      // The position never goes below 0.
      p.pos = std::max(0, parent - p.size - bmax);
      break;
    case AnchorMode::RATIO:
      p.size = std::min(preferred, parent - bmin - bmax);
      p.pos = bmin;
      break;
    case AnchorMode::CENTER:
      p.size = std::max(0, std::min(preferred, parent - bmin - bmax));
      // Centers the element between the margins. Parent 100, bmin 10, bmax 10 and preferred 40
      // give size 40 and pos 10 + (80 - 40) / 2 = 30. Integer division leaves an odd pixel on the
      // far side.
      p.pos = bmin + std::max(0, (parent - bmin - p.size - bmax) / 2);
      break;
    case AnchorMode::MIN_SIDE_NO_SIZE:
      // The NO_SIZE variants are not shrunk to fit the parent; the size is the preferred extent,
      // limited only at zero.
      p.size = preferred;
      p.pos = bmin;
      break;
    case AnchorMode::MAX_SIDE_NO_SIZE:
      p.size = std::max(0, preferred);
      p.pos = std::max(0, parent - p.size - bmax);
      break;
    case AnchorMode::CENTER_NO_SIZE:
      p.size = std::max(0, preferred);
      p.pos = bmin + std::max(0, (parent - bmin - p.size - bmax) / 2);
      break;
  }
  p.size = std::max(0, p.size);
  return p;
}

std::vector<int32_t> share_table_extent(const std::vector<TableCell>& cells, int32_t extent) {
  const size_t n = cells.size();
  std::vector<int32_t> widths(n, 0);
  int64_t margins = 0, sum_pref = 0, sum_min = 0;
  int64_t ratio_total = 0;
  for (const auto& c : cells) {
    margins += c.margins;
    sum_pref += c.preferred;
    sum_min += c.minimum;
    if (c.ratio > 0) ratio_total += c.ratio;  // shares add up to the spare extent
  }
  // The margins come off first, and the widths returned exclude them.
  const int64_t available = extent - margins;
  if (available < 1) return widths;  // every cell collapses

  if (sum_min < available) {
    // The minimums fit: grow every cell from its minimum towards its
    // preferred extent, sharing the growth evenly in rounds, and hand out
    // what is left beyond the preferred extents by ratio.
    int64_t grow, spare;
    // When even the preferred extents fit, cells grow all the way and the rest becomes spare.
    // Otherwise growth is limited to what remains above the minimums, and nothing is spare.
    if (sum_pref < available) {
      grow = sum_pref - sum_min;
      spare = available - sum_pref;
    } else {
      grow = available - sum_min;
      spare = 0;
    }
    std::vector<int64_t> s(n);
    int64_t growing = 0;
    for (size_t i = 0; i < n; ++i) {
      s[i] = cells[i].minimum;
      if (cells[i].preferred != cells[i].minimum) ++growing;
    }
    while (grow != 0 && growing != 0) {
      int64_t running = 0, excess = 0, still_growing = 0;
      for (size_t i = 0; i < n; ++i) {
        if (s[i] >= cells[i].preferred) continue;
        running += grow;
        // running accumulates grow once per growing cell, so each cell takes the difference of
        // successive floor(running / growing), and a round's increments add up to grow exactly.
        // Sharing grow 10 among 3 cells gives 3, 3 and 4.
        const int64_t increment = running / growing - (running - grow) / growing;
        const int64_t room = cells[i].preferred - s[i];
        if (increment < room) {
          s[i] += increment;
          ++still_growing;
        } else {
          // A cell that reaches its preferred extent gives back the unused part as excess, which
          // the next round shares among the cells still growing.
          excess += increment - room;
          s[i] = cells[i].preferred;
        }
      }
      growing = still_growing;
      grow = excess;
    }
    int64_t k = 0;
    for (size_t i = 0; i < n; ++i) {
      int64_t w = s[i];
      if (cells[i].ratio > 0) {
        // The same running-sum rounding gives the cells with a ratio exactly spare between them.
        // Cells without a ratio get none of it.
        w += (k + cells[i].ratio) * spare / ratio_total - k * spare / ratio_total;
        k += cells[i].ratio;
      }
      widths[i] = static_cast<int32_t>(w);
    }
    return widths;
  }

  // The minimums do not fit: every cell gets its minimum's share of the
  // extent, rounded so that the shares add up exactly.
  int64_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    // With available 40 and minimums 20 and 30 (sum 50), the first cell gets 20*40/50 = 16 and the
    // second 50*40/50 - 16 = 24, adding up to 40.
    const int64_t w =
        sum_min == 0 ? 0 : (k + cells[i].minimum) * available / sum_min - k * available / sum_min;
    k += cells[i].minimum;
    widths[i] = static_cast<int32_t>(w);
  }
  return widths;
}

}  // namespace lv
