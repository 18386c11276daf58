// Nodes of the bundled default skin, drawn at 96 and 192 dpi.
#include "tests/testing/golden.h"

#include <gtest/gtest.h>

#include "platform/unicode.h"
#include "skin/element.h"
#include "tests/testing/skin_fixture.h"

namespace {

using namespace lv;

// Each case names a skin node and its size at 96 dpi; the test shifts both sides left by the dpi's
// scale shift, so one case covers both densities.
struct NodeCase {
  const char* node;
  int width, height;  // at 96 dpi
};

class DefaultSkinGolden : public testing_support::SkinTest,
                          public ::testing::WithParamInterface<std::tuple<NodeCase, int>> {};

TEST_P(DefaultSkinGolden, MatchesTheCheckedInPicture) {
  // Each parameter pair loads the bundled default skin at the dpi's shift, builds the named node
  // with text mixing Cyrillic and Latin, lays it out over a fixed background fill and compares the
  // drawing with a checked-in picture.
  const auto [c, dpi] = GetParam();
  const int shift = scale_shift_for_dpi(dpi);
  ASSERT_TRUE(load_bundled_skin("default", shift));
  Element root;
  ASSERT_TRUE(root.load_from_skin(properties_, platform::from_utf8(c.node)));
  root.set_text(u"#text", u"Открыть files");
  const Size size{c.width << shift, c.height << shift};
  layout_root(root, size.width, size.height);
  RenderSurface screen(size);
  fill(screen, {0, 0, size.width, size.height}, 30, 60, 90);
  draw_element(root, screen, {0, 0});
  // The picture's name joins node and dpi, such as "Panel-192.png", under the source tree's
  // tests/ui/golden.
  testing_support::expect_matches_golden(screen,
                                         std::filesystem::path(LUMIVALE_SOURCE_DIR) / "tests/ui/golden" /
                                             (std::string(c.node) + "-" + std::to_string(dpi) + ".png"));
}

// Combine gives three nodes at two dpi values, six tests in all.
INSTANTIATE_TEST_SUITE_P(Nodes, DefaultSkinGolden,
                         ::testing::Combine(::testing::Values(NodeCase{"Button", 96, 28},
                                                              NodeCase{"Panel", 80, 48},
                                                              NodeCase{"Divider", 60, 8}),
                                            ::testing::Values(96, 192)),
                         [](const auto& param_info) {
                           // The name generator joins node and dpi with an underscore, such as
                           // "Button_96", because gtest test names take only letters, digits and
                           // underscores.
                           return std::string(std::get<0>(param_info.param).node) + "_" +
                                  std::to_string(std::get<1>(param_info.param));
                         });

}  // namespace
