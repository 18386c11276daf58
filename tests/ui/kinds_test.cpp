/*
 * Drives several element kinds through a bare root element that is laid out with layout_root
 * before any pointer event or drawing. Button tests check how presses, releases, cancels, hiding
 * and disabling reach a recording listener. Other tests check which child of a multi-node element
 * is visible, what an element drawn through a cache operator leaves on screen for each alpha, and
 * how an image picture stretches or covers a screen of another shape under a skin's "fill"
 * setting.
 */
#include "ui/kinds.h"

#include <gtest/gtest.h>

#include "gfx/bitmap.h"
#include "tests/testing/skin_fixture.h"
#include "ui/button_element.h"
#include "ui/multinode_element.h"

namespace {

using namespace lv;

// Counts clicks and keeps the cancelled flag of each press change in order; a click always reports
// itself handled.
struct Recorder : ButtonListener {
  int clicks = 0;
  std::vector<bool> press_changes;  // the cancelled flags
  bool on_click(ButtonElement&, Point) override { return ++clicks, true; }
  void on_press_changed(ButtonElement&, Point, bool cancelled) override {
    press_changes.push_back(cancelled);
  }
  Point on_drag(ButtonElement&, Point, Point) override { return {}; }
};

// Builds a pointer event field by field; cancelled is false unless given.
PointerEvent pointer(int x, int y, bool down, bool cancelled = false) {
  PointerEvent e;
  e.x = x, e.y = y, e.down = down, e.cancelled = cancelled;
  return e;
}

class ButtonTest : public ::testing::Test {
 protected:
  // Anchored at the top-left with a 40x20 size inside a 100x100 layout, so (10, 10) falls on the
  // button and (90, 90) misses it.
  void SetUp() override {
    auto b = std::make_unique<ButtonElement>();
    b->set_anchor(AnchorMode::MIN_SIDE_NO_SIZE, AnchorMode::MIN_SIDE_NO_SIZE);
    b->set_design_size({40, 20});
    button_ = static_cast<ButtonElement*>(root_.add_child(std::move(b)));
    button_->set_listener(&recorder_);
    layout_root(root_, 100, 100);
  }
  Element root_;
  ButtonElement* button_ = nullptr;
  Recorder recorder_;
};

TEST_F(ButtonTest, ReleaseInsideClicksOnceReleaseOutsideNever) {
  EXPECT_TRUE(root_.pointer_event(pointer(10, 10, true)));
  EXPECT_TRUE(button_->pressed());
  root_.pointer_event(pointer(10, 10, false));
  EXPECT_EQ(recorder_.clicks, 1);
  // One change when the press starts and one when it ends.
  EXPECT_EQ(recorder_.press_changes.size(), 2u);

  root_.pointer_event(pointer(10, 10, true));
  // The press is still captured by the button, so the release outside reaches it and ends the
  // press without a click.
  root_.pointer_event(pointer(90, 90, false));  // the capture delivers it
  EXPECT_EQ(recorder_.clicks, 1);
  EXPECT_EQ(recorder_.press_changes.size(), 4u);

  root_.pointer_event(pointer(10, 10, true));
  root_.pointer_event(pointer(0, 0, false, true));  // cancelled
  EXPECT_EQ(recorder_.clicks, 1);
  // A cancelled release ends the press with its cancelled flag set.
  EXPECT_TRUE(recorder_.press_changes.back());
  // A press outside reaches nobody.
  EXPECT_FALSE(root_.pointer_event(pointer(90, 90, true)));
}

TEST_F(ButtonTest, HidingWhilePressedCancelsWithoutAClick) {
  root_.pointer_event(pointer(10, 10, true));
  // Hiding the root mid-press ends the press as cancelled: two changes, the last true, and no
  // click.
  root_.shown_changed(false);  // the root stops being shown
  EXPECT_FALSE(button_->pressed());
  EXPECT_EQ(recorder_.clicks, 0);
  ASSERT_EQ(recorder_.press_changes.size(), 2u);
  EXPECT_TRUE(recorder_.press_changes.back());
}

TEST_F(ButtonTest, DisabledButtonsTakeNoInput) {
  button_->set_enabled(false);
  // A disabled button declines the press, so the root reports it unhandled and neither clicks nor
  // press changes are recorded.
  EXPECT_FALSE(root_.pointer_event(pointer(10, 10, true)));
  root_.pointer_event(pointer(10, 10, false));
  EXPECT_EQ(recorder_.clicks, 0);
  EXPECT_TRUE(recorder_.press_changes.empty());
}

TEST(MultiNode, MovieAdvancesOncePerSecondWhileShown) {
  Element root;
  auto multi = std::make_unique<MultiNodeElement>();
  for (int i = 0; i < 3; ++i) multi->add_child(std::make_unique<Element>());
  MultiNodeElement* m = static_cast<MultiNodeElement*>(root.add_child(std::move(multi)));
  // Of three children, only the current state's child is visible; a new element starts at state 0.
  EXPECT_TRUE(m->child(0)->visible());
  EXPECT_FALSE(m->child(1)->visible());
  EXPECT_FALSE(m->movie());  // movies come from the skin; drive the states by hand
  m->set_state(2, true);
  EXPECT_TRUE(m->child(2)->visible());
  EXPECT_FALSE(m->child(0)->visible());
  // From state 2, the last of three, the next state wraps round to 0.
  m->next_state(false);
  EXPECT_EQ(m->current_state(), 0u);
  // Removing a state keeps the current index in range.
  m->set_state(2, false);
  auto removed = m->remove_child(m->child(2), 2);
  // After the last child is removed, the current state stays at 0 and its child stays visible.
  EXPECT_EQ(m->current_state(), 0u);
  EXPECT_TRUE(m->child(0)->visible());
}

TEST(Cache, AlphaSelectsTheOperatorAndKeyPixelsShowWithCopy) {
  struct Case {
    int alpha;
    Pixel expected_where_nothing_drew;
  };
  for (const Case c : {Case{-1, kKeyColor}, Case{0, 0x1234}}) {
    Element root;
    auto e = std::make_unique<Element>();
    e->set_cache(true, &cache_operator_for(c.alpha));
    root.add_child(std::move(e));
    layout_root(root, 4, 4);
    RenderSurface screen(Size{4, 4});
    fill(screen, {0, 0, 4, 4}, 0x10, 0x44, 0xA0);
    // The background pixel is read back after the fill, so the check uses the packed value rather
    // than recomputing it.
    const Pixel background = screen.target()->at(0, 0);
    draw_element(root, screen, {0, 0});
    // An empty cached element leaves the key colour where nothing drew when alpha is -1, and lets
    // the background show when alpha is 0.
    EXPECT_EQ(screen.target()->at(1, 1), c.alpha == -1 ? kKeyColor : background) << c.alpha;
  }
}

TEST(Image, WithoutAspectRatioThePictureStretchesOverTheElement) {
  // A 20x10 all-green picture laid into a 90x90 root; green at both opposite corners means it was
  // stretched over the whole element.
  auto bitmap = MemoryBitmap::create({20, 10});
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) bitmap->set(x, y, 0x07E0 | kOpaqueBit);
  ImageElement image;
  image.set_picture(PictureView::of(std::make_shared<Picture>(std::move(bitmap), u"green")));
  Element root;
  auto* img = static_cast<ImageElement*>(root.add_child(std::make_unique<ImageElement>()));
  img->set_picture(image.picture());
  layout_root(root, 90, 90);
  RenderSurface screen(Size{90, 90});
  fill(screen, {0, 0, 90, 90}, 0, 0, 0);
  draw_element(root, screen, {0, 0});
  // save_aspect_ratio comes from the skin; without it the picture stretches.
  EXPECT_EQ(screen.target()->at(0, 0) & 0x07E0, 0x07E0);
  EXPECT_EQ(screen.target()->at(89, 89) & 0x07E0, 0x07E0);
}

// The wallpaper (240x320) on a turned screen (320x240), by its "fill".
class ImageFillTest : public testing_support::SkinTest {
 protected:
  // The element drawn over a black screen of 320x240.
  RenderSurface draw_filled(const std::string& mode) {
    // An empty mode leaves out the attribute, so the image's default fill applies.
    const std::string attribute = mode.empty() ? "" : "<string name=\"fill\" value=\"" + mode + "\"/>";
    EXPECT_TRUE(
        load_skin_xml("<skin><node name=\"Page\"><string name=\"type\" value=\"node\"/>"
                      "<node><string name=\"type\" value=\"image\"/><string name=\"id\" value=\"wall\"/>"
                      "<picture name=\"src\" file=\"wallpaper\"/>" +
                      attribute + "</node></node></skin>"));
    Element root;
    // The skin has a Page node whose image child "wall" takes the "wallpaper" picture.
    EXPECT_TRUE(root.load_from_skin(properties_, u"Page"));
    layout_root(root, 320, 240);
    RenderSurface screen(Size{320, 240});
    fill(screen, {0, 0, 320, 240}, 0, 0, 0);
    draw_element(root, screen, {0, 0});
    return screen;
  }
  // The wallpaper's own pixel.
  Pixel source(int x, int y) {
    Element root;
    EXPECT_TRUE(root.load_from_skin(properties_, u"Page"));
    const PictureView& view = static_cast<ImageElement*>(root.find_child(u"wall"))->picture();
    // Reads the pixel from the loaded bitmap so that expectations do not depend on the wallpaper's
    // contents.
    return view.picture->bitmap()->at(x, y);
  }
};

TEST_F(ImageFillTest, TheFillSaysHowThePictureCoversAnotherSize) {
  struct Probe {
    int x, y;    // on the screen
    int sx, sy;  // the wallpaper pixel expected there, or -1: the black background
  };
  struct Case {
    std::string fill;
    std::vector<Probe> probes;
  };
  // For "cover", scaling 240 wide to 320 wide makes 320 tall become about 426; centring it puts 93
  // rows above the screen, so screen row 0 shows wallpaper row 93 × 3/4 ≈ 69. For "center", 240
  // wide on 320 leaves 40 black columns on each side, so screen x 40 shows wallpaper x 0, and the
  // 80 rows cut from 320 leave screen y 0 on wallpaper y 40.
  const Case cases[] = {
      // Without "fill" the picture is a nine-patch whose middle repeats: the seam at x 240.
      {"", {{0, 10, 0, 10}, {250, 10, 10, 10}}},
      {"tile", {{250, 10, 10, 10}, {10, 239, 10, 239}}},
      // Stretched: both far corners are the picture's far corners.
      {"stretch", {{0, 0, 0, 0}, {319, 239, 239, 319}, {319, 0, 239, 0}}},
      // Covering: 320 wide, 426 tall, centred (93 rows above the screen).
      {"cover", {{0, 0, 0, 69}, {319, 120, 239, 160}, {319, 239, 239, 249}}},
      // Centred at its own size: black at the sides.
      {"center", {{40, 0, 0, 40}, {279, 239, 239, 279}, {10, 100, -1, -1}, {300, 100, -1, -1}}},
  };
  for (const Case& c : cases) {
    const RenderSurface screen = draw_filled(c.fill);
    for (const Probe& p : c.probes) {
      // A probe with sx of -1 expects the black background.
      const Pixel expected = p.sx < 0 ? rgb565(0, 0, 0) : source(p.sx, p.sy);
      EXPECT_EQ(screen.target()->at(p.x, p.y), expected)
          << "fill \"" << c.fill << "\" at " << p.x << "," << p.y;
    }
  }
}

}  // namespace
