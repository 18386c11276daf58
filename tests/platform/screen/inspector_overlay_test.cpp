// The inspector's overlay is drawn on a copy of the frame, kept inside it,
// and never reaches the device's screen.
#include "platform/screen/inspector_overlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/screen/screen.h"

namespace {

using namespace platform;

// The frame is 40 by 30 pixels, and background and label use different colours. label_at can then
// find the label by colour alone, and any pixel the overlay did not touch still holds kGround.
constexpr int kW = 40, kH = 30;
constexpr uint16_t kGround = 0x1234, kLabel = 0x0F0F;

// The label is filled with kLabel and given exactly label_w times label_h pixels, so its pixel
// count matches its declared size unless a caller resizes it afterwards.
InspectorOverlay overlay(Rect outline, int label_w, int label_h) {
  InspectorOverlay o;
  o.outline = outline;
  o.label_width = label_w;
  o.label_height = label_h;
  o.label.assign(static_cast<size_t>(label_w) * label_h, kLabel);
  return o;
}

// The top-left corner of the label in the frame, or {-1, -1}.
Point label_at(const std::vector<uint16_t>& frame) {
  // Scans row by row, left to right, so the first kLabel pixel met is the top-left corner of a
  // drawn rectangle.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (frame[static_cast<size_t>(y) * kW + x] == kLabel) return {x, y};
  return {-1, -1};
}

TEST(InspectorOverlay, OutlinesTheElementAndPutsTheLabelWhereItFits) {
  struct Case {
    const char* what;
    Rect outline;
    int label_w, label_h;
    Point label;
  };
  // The expected corners are worked from the outline. Below starts one row past the bottom (10
  // gives 11). Above ends one row before the top (20 − 4 − 1 = 15). On the right the label is
  // shifted to end at the frame edge (40 − 20 = 20). When neither side has room it sits on the
  // last rows (30 − 6 = 24).
  const Case cases[] = {
      {"below the element", {5, 5, 15, 10}, 10, 4, {5, 11}},
      {"above when below has no room", {5, 20, 15, 28}, 10, 4, {5, 15}},
      {"kept inside on the right", {30, 5, 40, 10}, 20, 4, {20, 11}},
      {"at the bottom when neither fits", {0, 2, 40, 28}, 10, 6, {0, 24}},
      {"outline partly off the frame", {-5, -5, 10, 10}, 4, 2, {0, 11}},
      {"a label wider than the frame is cut", {0, 0, 5, 5}, 60, 3, {0, 6}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> frame(kW * kH, kGround);
    draw_inspector_overlay(overlay(c.outline, c.label_w, c.label_h), frame.data(), kW, kH);
    EXPECT_EQ(label_at(frame), c.label) << c.what;
    const Rect& r = c.outline;
    // Only outlines starting inside the frame are probed along the diagonal: light on the edge,
    // dark one pixel in, background two pixels in.
    if (r.left >= 0 && r.top >= 0) {
      EXPECT_EQ(frame[static_cast<size_t>(r.top) * kW + r.left], kInspectorLight) << c.what;
      EXPECT_EQ(frame[static_cast<size_t>(r.top + 1) * kW + r.left + 1], kInspectorDark) << c.what;
      EXPECT_EQ(frame[static_cast<size_t>(r.top + 2) * kW + r.left + 2], kGround) << c.what;
    }
  }
  // A label whose pixels do not match its size is not drawn.
  std::vector<uint16_t> frame(kW * kH, kGround);
  // Seven pixels for a 10 by 4 label; the whole frame is compared, so neither the label nor the
  // outline from the default Rect may be drawn.
  InspectorOverlay broken = overlay({}, 10, 4);
  broken.label.resize(7);
  draw_inspector_overlay(broken, frame.data(), kW, kH);
  EXPECT_EQ(frame, std::vector<uint16_t>(kW * kH, kGround));
}

TEST(InspectorOverlay, TheDeviceScreenNeverShowsIt) {
  // The screen's pixels are copied before the overlay is shown, and after present they must be
  // identical.
  Screen& screen = Screen::instance();
  std::vector<uint16_t> before(screen.pixels(), screen.pixels() + screen.width() * screen.height());
  screen.show_inspector_overlay(overlay({0, 0, 20, 20}, 10, 4));
  screen.present();
  EXPECT_TRUE(std::equal(before.begin(), before.end(), screen.pixels()));
}

}  // namespace
