// Pixel operations on a 480 x 640 surface, each beside the closest reference
// library operation and memcpy of the same bytes, with the ratio of medians.
//
//   gfx_bench [benchmark flags]                 all, 9 repetitions, ratio table
//   gfx_bench --callgrind-op NAME [COUNT]        runs one operation COUNT times
//                                               (for valgrind --tool=callgrind)
//   gfx_bench --list-ops                         the names --callgrind-op takes
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "bench/median_reporter.h"
#include "gfx/picture.h"
#include "gfx/render_surface.h"

namespace {

using namespace lv;

// Every surface, operation and comparison uses this size.
constexpr int kWidth = 480;
constexpr int kHeight = 640;

// The nine-patch buttons: 40 of them, two to a row, every one inside the
// surface at either height.
constexpr int kButtons = 40;
// Even buttons go at x 0 and odd ones at x 240, with rows 27 apart; for example, button 39 lands
// at (240, 513).
constexpr Point button_at(int i) {
  return {(i % 2) * 240, (i / 2) * 27};
}
// 513 + 96 = 609 <= 640, so even the tallest button stays inside the surface.
static_assert(button_at(kButtons - 1).y + 96 <= kHeight);

// All pictures and surfaces the operations use, made once.
struct Scene {
  // The destination gets raw random 16-bit values and is the surface every operation writes to.
  RenderSurface dst{Size{kWidth, kHeight}};
  RenderSurface src{Size{kWidth, kHeight}};            // opaque and translucent pixels, keys at random
  RenderSurface small{Size{kWidth / 2, kHeight / 2}};  // magnified 2x
  RenderSurface tiny{Size{kWidth / 4, kHeight / 4}};   // magnified 4x
  PictureView button;                                  // 60 x 24, borders of 8 pixels
  PictureView button_level1;                           // the same drawn at level 1
  std::vector<uint32_t> argb;                          // premultiplied a8r8g8b8 source
  std::vector<uint8_t> scratch_a, scratch_b;           // memcpy reference
  // The pixman images wrap the same pixel memory as the surfaces above; the constructor creates
  // them and the destructor unrefs them.
  pixman_image_t* p_dst = nullptr;
  pixman_image_t* p_src = nullptr;
  pixman_image_t* p_small = nullptr;
  pixman_image_t* p_tiny = nullptr;
  pixman_image_t* p_half_black = nullptr;  // solid black at half opacity
  pixman_image_t* p_argb = nullptr;
  pixman_image_t* p_button = nullptr;
  const RowOp* copy = &copy_op();
  const RowOp* key = &key_op();
  // Holds translucency ops for levels 0, 64, 128 and 192, indexed 0 to 3.
  const RowOp* level[4] = {&translucency_op(0), &translucency_op(64), &translucency_op(128),
                           &translucency_op(192)};
  // Brightness 128 is the op the half-black pixman composite is measured against.
  const InPlaceOp* dim = &brightness_op(128);

  Scene() {
    // A fixed seed gives every run the same pixels, so medians from separate runs compare.
    std::mt19937 rng(42);
    auto random_pixel = [&] {
      const uint32_t r = rng();
      if (r % 4 == 0) return kKeyColor;  // a quarter of the pixels are keys, at random
      // Keys take r % 4 == 0 (a quarter of the pixels). Odd r (half the pixels) gives r's upper
      // bits with kOpaqueBit set. The remaining quarter (r % 4 == 2) gives those bits with
      // kOpaqueBit cleared and then masked.
      return static_cast<Pixel>(r % 2 ? (r >> 8) | kOpaqueBit : (r >> 8) & ~kOpaqueBit & 0x7BEF);
    };
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        src.target()->set(x, y, random_pixel());
        dst.target()->set(x, y, static_cast<Pixel>(rng()));
      }
    for (int y = 0; y < kHeight / 2; ++y)
      for (int x = 0; x < kWidth / 2; ++x) small.target()->set(x, y, static_cast<Pixel>(rng()));
    for (int y = 0; y < kHeight / 4; ++y)
      for (int x = 0; x < kWidth / 4; ++x) tiny.target()->set(x, y, static_cast<Pixel>(rng()));
    // The 60 x 24 button gets the same mix of keys, opaque and translucent pixels as src.
    auto picture = MemoryBitmap::create({60, 24});
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 60; ++x) picture->set(x, y, random_pixel());
    button = PictureView::of(std::make_shared<const Picture>(std::move(picture), u"button"));
    // p1 and p2 lie 8 pixels in from each edge: 60 - 8 = 52 and 24 - 8 = 16.
    button.p1 = {8, 8};
    button.p2 = {52, 16};
    // This copy shares the picture, and every coordinate is doubled: (8, 8) becomes (16, 16), (52,
    // 16) becomes (104, 32) and the 60 x 24 size becomes (120, 48).
    button_level1 = button;
    button_level1.level = 1;
    button_level1.p1 = {16, 16};
    button_level1.p2 = {104, 32};
    button_level1.p3 = {120, 48};
    // Each channel is multiplied by a / 255, so no channel exceeds alpha; for example, a = 128
    // turns a raw 255 into 128.
    argb.resize(static_cast<size_t>(kWidth) * kHeight);
    for (auto& p : argb) {
      const uint32_t a = rng() % 256;
      auto channel = [&] { return (rng() % 256) * a / 255; };
      p = a << 24 | channel() << 16 | channel() << 8 | channel();
    }
    // Holds as many bytes as a 16-bit surface (480 * 640 * 2 = 614400), and the two buffers get
    // different contents.
    scratch_a.assign(static_cast<size_t>(kWidth) * kHeight * 2, 1);
    scratch_b.assign(scratch_a.size(), 2);
    p_dst = wrap_565(*dst.target());
    p_src = wrap_565(*src.target());
    p_small = wrap_565(*small.target());
    p_button = wrap_565(*button.picture->bitmap());
    p_argb = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, argb.data(), kWidth * 4);
    p_tiny = wrap_565(*tiny.target());
    // A pixman transform maps destination coordinates to source ones, so scale 0.5 reads pixel x /
    // 2 and magnifies the 240 x 320 image to 480 x 640; 0.25 magnifies 4x.
    scale_nearest(p_small, 0.5);
    scale_nearest(p_tiny, 0.25);
    // OVER of black at half opacity leaves half of every destination
    // channel: the same work as our brightness 128.
    const pixman_color_t half_black{0, 0, 0, 0x8000};
    // pixman colour channels are 16 bits wide, so an alpha of 0x8000 is half opacity.
    p_half_black = pixman_image_create_solid_fill(&half_black);
  }
  ~Scene() {
    for (auto* image : {p_dst, p_src, p_small, p_tiny, p_argb, p_button, p_half_black})
      pixman_image_unref(image);
  }
  static void scale_nearest(pixman_image_t* image, double factor) {
    pixman_transform_t scale;
    pixman_transform_init_scale(&scale, pixman_double_to_fixed(factor), pixman_double_to_fixed(factor));
    pixman_image_set_transform(image, &scale);
    pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
  }
  // The pixel pointer is reinterpreted as uint32_t* because pixman_image_create_bits takes that
  // type; the pitch is passed in bytes.
  static pixman_image_t* wrap_565(Bitmap& b) {
    return pixman_image_create_bits(PIXMAN_r5g6b5, b.width(), b.height(),
                                    reinterpret_cast<uint32_t*>(b.pixels()), b.pitch());
  }
  // This overload casts away const so the button picture's bitmap can be wrapped as well.
  static pixman_image_t* wrap_565(const Bitmap& b) { return wrap_565(const_cast<Bitmap&>(b)); }
  // pixman_blt takes its pointers and strides in 32-bit units, so stride32 is the pitch / 4; a
  // pitch of 960 bytes gives 240.
  uint32_t* bits(RenderSurface& s) { return reinterpret_cast<uint32_t*>(s.target()->pixels()); }
  int stride32(RenderSurface& s) { return s.target()->pitch() / 4; }
  // Copies the top-left 240 x height block of src to each button position, at 16 bits per pixel on
  // both sides.
  void blt_button_areas(int height) {
    for (int i = 0; i < kButtons; ++i) {
      const Point at = button_at(i);
      pixman_blt(bits(src), bits(dst), stride32(src), stride32(dst), 16, 16, 0, 0, at.x, at.y, 240, height);
    }
  }
  // Does the same copy as blt_button_areas, row by row, 240 pixels at a time, as the memcpy
  // reference.
  void memcpy_button_areas(int height) {
    for (int i = 0; i < kButtons; ++i) {
      const Point at = button_at(i);
      for (int y = 0; y < height; ++y)
        std::memcpy(dst.target()->row(at.y + y) + at.x, src.target()->row(y), 240 * sizeof(Pixel));
    }
  }
};

// A function-local static is built on its first call and then shared by every operation until
// exit.
Scene& scene() {
  static Scene s;
  return s;
}

const Rect kAll{0, 0, kWidth, kHeight};

// Every operation by name; the groups pair ours with its references.
struct Operation {
  // The name is what --callgrind-op matches, the benchmark's registered name and the key that
  // kComparisons looks up.
  std::string name;
  std::function<void()> run;
};

// Each call builds a fresh list, but the lambdas capture the static Scene by reference, so they
// stay valid.
std::vector<Operation> operations() {
  Scene& s = scene();
  std::vector<Operation> ops = {
      {"lv/fill", [&s] { fill(s.dst, kAll, 0x12, 0x34, 0x56); }},
      {"pixman/fill",
       [&s] { pixman_fill(s.bits(s.dst), s.stride32(s.dst), 16, 0, 0, kWidth, kHeight, 0x1234); }},
      {"lv/copy",
       [&s] {
         blit(s.src, s.dst, {0, 0}, *s.copy);
       }},
      {"pixman/blt",
       [&s] {
         pixman_blt(s.bits(s.src), s.bits(s.dst), s.stride32(s.src), s.stride32(s.dst), 16, 16, 0, 0, 0, 0,
                    kWidth, kHeight);
       }},
      {"memcpy",
       [&s] {
         // Copies 614400 bytes; ClobberMemory keeps the copy from being discarded.
         std::memcpy(s.scratch_b.data(), s.scratch_a.data(), s.scratch_a.size());
         benchmark::ClobberMemory();
       }},
      {"lv/key",
       [&s] {
         blit(s.src, s.dst, {0, 0}, *s.key);
       }},
      {"lv/translucency1",
       [&s] {
         blit(s.src, s.dst, {0, 0}, *s.level[1]);
       }},
      {"lv/translucency2",
       [&s] {
         blit(s.src, s.dst, {0, 0}, *s.level[2]);
       }},
      {"lv/translucency3",
       [&s] {
         blit(s.src, s.dst, {0, 0}, *s.level[3]);
       }},
      {"lv/translucency4",
       [&s] {
         // Unlike levels 1 to 3, the level-256 op is fetched on every call.
         blit(s.src, s.dst, {0, 0}, translucency_op(256));
       }},
      {"pixman/over_8888_0565",
       [&s] {
         // Composites the premultiplied a8r8g8b8 source OVER the 565 destination.
         pixman_image_composite32(PIXMAN_OP_OVER, s.p_argb, nullptr, s.p_dst, 0, 0, 0, 0, 0, 0, kWidth,
                                  kHeight);
       }},
      {"lv/brightness128", [&s] { apply(s.dst, kAll, *s.dim); }},
      {"pixman/over_half_black",
       [&s] {
         pixman_image_composite32(PIXMAN_OP_OVER, s.p_half_black, nullptr, s.p_dst, 0, 0, 0, 0, 0, 0, kWidth,
                                  kHeight);
       }},
      {"lv/scaled_2x",
       [&s] {
         // The destination is the whole surface and the source is small's full 240 x 320, so each
         // source pixel covers 2 x 2.
         blit_scaled(s.small, s.dst, kAll, {0, 0, kWidth / 2, kHeight / 2}, *s.copy);
       }},
      {"pixman/scaled_nearest_src",
       [&s] {
         pixman_image_composite32(PIXMAN_OP_SRC, s.p_small, nullptr, s.p_dst, 0, 0, 0, 0, 0, 0, kWidth,
                                  kHeight);
       }},
      {"lv/scaled_4x",
       [&s] {
         blit_scaled(s.tiny, s.dst, kAll, {0, 0, kWidth / 4, kHeight / 4}, *s.copy);
       }},
      {"pixman/scaled_nearest_src_4x",
       [&s] {
         pixman_image_composite32(PIXMAN_OP_SRC, s.p_tiny, nullptr, s.p_dst, 0, 0, 0, 0, 0, 0, kWidth,
                                  kHeight);
       }},
      // The button stretched to 240 x 48 (level 0) and to 240 x 96 from its
      // doubled form (level 1), 40 times over the surface; the references
      // copy the same areas.
      {"lv/ninepatch_level0",
       [&s] {
         // Draws the button 40 times at 240 x 48 with the key op; level 1 draws at 240 x 96.
         for (int i = 0; i < kButtons; ++i) s.button.draw(s.dst, button_at(i), {240, 48}, *s.key);
       }},
      {"lv/ninepatch_level1",
       [&s] {
         for (int i = 0; i < kButtons; ++i) s.button_level1.draw(s.dst, button_at(i), {240, 96}, *s.key);
       }},
      {"pixman/blt_button_area", [&s] { s.blt_button_areas(48); }},
      {"pixman/blt_button_area_96", [&s] { s.blt_button_areas(96); }},
      {"memcpy/button_area", [&s] { s.memcpy_button_areas(48); }},
      {"memcpy/button_area_96", [&s] { s.memcpy_button_areas(96); }},
  };
  return ops;
}

// Ours against the reference it is measured by, with the target ratio.
struct Comparison {
  // Both names must match operation names; main skips any pair whose median is missing.
  const char* ours;
  const char* reference;
  // A ratio passes when it is at or below this target.
  double target;  // 0: no target, shown for information
};
// Some operations appear in several pairs, so they are compared against more than one reference.
const Comparison kComparisons[] = {
    {"lv/fill", "pixman/fill", 1.2},
    {"lv/copy", "pixman/blt", 1.2},
    {"lv/key", "pixman/blt", 3.0},
    {"lv/translucency1", "pixman/blt", 3.0},
    {"lv/translucency2", "pixman/blt", 3.0},
    {"lv/translucency3", "pixman/blt", 3.0},
    {"lv/translucency4", "pixman/blt", 0},
    {"lv/translucency2", "pixman/over_8888_0565", 0},
    {"lv/brightness128", "pixman/over_half_black", 0},
    {"lv/scaled_2x", "pixman/scaled_nearest_src", 1.0},
    {"lv/scaled_4x", "pixman/scaled_nearest_src_4x", 1.0},
    {"lv/ninepatch_level0", "pixman/blt_button_area", 0},
    {"lv/ninepatch_level1", "pixman/blt_button_area_96", 0},
    // Every operation beside memcpy of the same bytes.
    {"lv/fill", "memcpy", 0},
    {"lv/copy", "memcpy", 0},
    {"lv/key", "memcpy", 0},
    {"lv/translucency1", "memcpy", 0},
    {"lv/translucency2", "memcpy", 0},
    {"lv/translucency3", "memcpy", 0},
    {"lv/translucency4", "memcpy", 0},
    {"lv/brightness128", "memcpy", 0},
    {"lv/scaled_2x", "memcpy", 0},
    {"lv/scaled_4x", "memcpy", 0},
    {"lv/ninepatch_level0", "memcpy/button_area", 0},
    {"lv/ninepatch_level1", "memcpy/button_area_96", 0},
};

// Runs the first operation whose name matches count times; a count of 0 or less runs nothing and
// still returns 0.
int run_one(const std::string& name, long count) {
  for (const Operation& op : operations())
    if (op.name == name) {
      for (long i = 0; i < count; ++i) op.run();
      return 0;
    }
  std::fprintf(stderr, "gfx_bench: no operation named %s (see --list-ops)\n", name.c_str());
  // Exit code 2 means an unknown name, as with a missing name for --callgrind-op.
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments are scanned before benchmark::Initialize, and the first of --help, --list-ops or
  // --callgrind-op returns straight away.
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help") {
      std::puts(
          "Usage: gfx_bench [benchmark flags]\n"
          "       gfx_bench --callgrind-op NAME [COUNT]   run one operation COUNT (default 10) times\n"
          "       gfx_bench --list-ops\n"
          "Measures the pixel operations on a 480 x 640 surface beside the reference library and\n"
          "memcpy, 9 repetitions each, and prints the ratios of the medians; exits with 1 when\n"
          "a ratio misses its target.");
      return 0;
    }
    if (arg == "--list-ops") {
      for (const Operation& op : operations()) std::puts(op.name.c_str());
      return 0;
    }
    if (arg == "--callgrind-op") {
      if (i + 1 >= argc) {
        std::fputs("gfx_bench: --callgrind-op needs an operation name\n", stderr);
        return 2;
      }
      // COUNT defaults to 10; atol gives 0 for non-numeric text, which runs nothing.
      return run_one(argv[i + 1], i + 2 < argc ? std::atol(argv[i + 2]) : 10);
    }
  }
  for (const Operation& op : operations()) {
    // The std::function is copied into the benchmark lambda because the vector returned by
    // operations() is a temporary.
    auto run = op.run;
    benchmark::RegisterBenchmark(op.name.c_str(),
                                 [run](benchmark::State& state) {
                                   for (auto _ : state) {
                                     run();
                                     // ClobberMemory after each run keeps the writes to the
                                     // surfaces from being optimised away.
                                     benchmark::ClobberMemory();
                                   }
                                 })
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMicrosecond);
  }
  // Initialize runs after registration, so benchmark flags such as filters apply to the operations
  // registered above.
  benchmark::Initialize(&argc, argv);
  bench::MedianReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\n%-22s %-28s %10s %10s %8s %8s\n", "ours", "reference", "ours us", "ref us", "ratio",
              "target");
  int missed = 0;
  for (const Comparison& c : kComparisons) {
    const auto a = reporter.medians.find(c.ours), b = reporter.medians.find(c.reference);
    if (a == reporter.medians.end() || b == reporter.medians.end()) continue;
    // Above 1 means ours is slower; for example, 120 us against 100 us gives 1.2, which still
    // meets a target of 1.2.
    const double ratio = a->second / b->second;
    // A target of 0 always passes.
    const bool ok = c.target == 0 || ratio <= c.target;
    missed += !ok;
    // The column shows "-" for comparisons that have no target.
    char target[16] = "-";
    if (c.target > 0) std::snprintf(target, sizeof target, "%.1f", c.target);
    std::printf("%-22s %-28s %10.1f %10.1f %8.2f %8s%s\n", c.ours, c.reference, a->second, b->second, ratio,
                target, ok ? "" : "  MISSED");
  }
  benchmark::Shutdown();
  if (missed) std::printf("\n%d ratio(s) missed their target\n", missed);
  // Exits with 1 if any ratio missed its target, else 0.
  return missed ? 1 : 0;
}
