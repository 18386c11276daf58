// One frame of a 480 x 640 screen showing the default skin's menu over the
// dimmed picture of the form beneath (the form stack's tick and render:
// copying the snapshot, dimming it, drawing the menu's panel and items),
// beside the least such a frame costs: a copy of the snapshot and a
// brightness pass over the whole screen. Prints the ratio of the medians.
//
// The skin comes from the device image the build assembles; the benchmark
// lays out a scratch device of its own in the temporary folder.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "bench/wallpaper.h"
#include "gfx/bitmap.h"
#include "gfx/picture.h"
#include "skin/properties.h"
#include "tests/testing/scratch_device.h"
#include "ui/element_form_stack.h"
#include "ui/form.h"
#include "ui/kinds.h"
#include "ui/menu.h"

namespace {

using namespace lv;

constexpr Size kScreen{480, 640};
constexpr double kFrame = 0.016;
constexpr int kScaleShift = 1;  // 480 x 640 phones run at 192 dpi

// A menu of eight items with a check mark, a disabled item and the button
// row, as the home screen's menu looks.
class Provider : public MenuProvider {
 public:
  void on_select(int, const std::u16string& key, const std::u16string&,
                 std::vector<MenuItemDesc>& items) override {
    if (key.empty()) return;
    items.push_back({u"Sound", u"Sound on", u"", u"", true, false, true});
    items.push_back({u"Locked", u"Locked item", u"", u"", false, false, false});
    for (const char16_t* text : {u"Applications", u"Contacts", u"Calendar", u"Find", u"Favorites"})
      items.push_back({text, text, u"", u"", true, false, false});
    items.push_back({u"Settings", u"Settings", u"", u"", true, true, false});
    items.push_back(
        {std::u16string(MenuItemElement::kButtonRowKey), u"", u"", u"MenuButtons", true, false, false});
  }
};

void BM_MenuOverDimmedSnapshot(benchmark::State& state) {
  Properties properties;
  if (!properties.load_skin(u"%app_path%/skins/bin/default.skin", kScaleShift) ||
      !properties.language().load(u"%app_path%/english.lng")) {
    state.SkipWithError("the default skin or language did not load");
    return;
  }
  ElementFormStack stack;
  stack.set_screen_size(kScreen);
  ScreenRoot main;
  auto* background = static_cast<ImageElement*>(main.add_child(std::make_unique<ImageElement>()));
  background->set_picture(bench::wallpaper(kScreen));
  stack.show_form(main, false, false);
  Provider provider;
  MenuForm menu(provider, 0, properties, stack, u"Menu", u"MenuElement");
  menu.open(u"Main", u"");
  RenderSurface screen(kScreen);
  for (int i = 0; i < 40; ++i) {  // the panel's animation and the dimming are over
    stack.tick(kFrame);
    stack.render(screen);
  }
  if (stack.dim_level() != ElementFormStack::kOverlayDim) {
    state.SkipWithError("the menu did not settle");
    return;
  }
  for (auto _ : state) {
    stack.set_redraw();
    stack.tick(kFrame);
    stack.render(screen);
    benchmark::DoNotOptimize(screen.target()->at(240, 320));
  }
  state.SetLabel("tick and render");
}

// The reference: the snapshot copied to the screen and dimmed, nothing drawn
// over it.
void BM_ReferenceCopyAndDim(benchmark::State& state) {
  const PictureView picture = bench::wallpaper(kScreen);
  RenderSurface screen(kScreen);
  const RowOp& copy = copy_op();
  const InPlaceOp& dim = brightness_op(ElementFormStack::kOverlayDim);
  for (auto _ : state) {
    picture.draw(screen, {0, 0}, kScreen, copy);
    apply(screen, {0, 0, kScreen.width, kScreen.height}, dim);
    benchmark::DoNotOptimize(screen.target()->at(240, 320));
  }
  state.SetLabel("copy and dim");
}

BENCHMARK(BM_MenuOverDimmedSnapshot)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReferenceCopyAndDim)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // A scratch device laid out from the build's device image, removed at exit.
  std::unique_ptr<testing_support::TempDevice> device;
  try {
    device = std::make_unique<testing_support::TempDevice>("lumivale-bench-");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "menu_bench: %s\n", e.what());
    return 1;
  }
  register_toolkit_kinds();
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  unregister_toolkit_kinds();
  const auto reference = reporter.medians.find("BM_ReferenceCopyAndDim");
  const auto ours = reporter.medians.find("BM_MenuOverDimmedSnapshot");
  if (reference == reporter.medians.end() || ours == reporter.medians.end() || reference->second <= 0)
    return 0;
  std::printf("\nmenu frame / copy and dim: %6.2f (%.1f us / %.1f us)\n", ours->second / reference->second,
              ours->second, reference->second);
  return 0;
}
