#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>
#include <vector>

#include "gfx/render_surface.h"
#include "tests/gfx/gfx_test_util.h"

namespace {

using namespace lv;

// Runs the operator's straight row function on one source and one
// destination pixel.
Pixel combine(const RowOp& op, Pixel s, Pixel d) {
  op.straight(&d, 1, &s, 0, 0);
  return d;
}

TEST(PixelOperators, FollowTheKeyAndOpacityRules) {
  const Pixel key = kKeyColor;
  const Pixel opaque = 0x8421 | kOpaqueBit;  // bit 5 set
  const Pixel translucent = 0x4208;          // bit 5 clear, pre-weighted colour
  const Pixel d = 0xF7DE;
  const Pixel q = quarter(d), h = half(d);
  struct Case {
    const char* name;
    const RowOp& op;
    Pixel on_key, on_opaque, on_translucent;
  };
  Case cases[] = {
      {"copy", copy_op(), key, opaque, translucent},
      {"key", key_op(), d, opaque, translucent},
      {"level 0", translucency_op(63), d, opaque, translucent},
      {"level -5", translucency_op(-5), d, opaque, translucent},
      {"level 1", translucency_op(64), d, opaque, static_cast<Pixel>(translucent + q)},
      {"level 2", translucency_op(128), d, opaque, static_cast<Pixel>(translucent + h)},
      {"level 3", translucency_op(255), d, opaque, static_cast<Pixel>(translucent + q + h)},
      {"level 4", translucency_op(256), d, opaque, d},
      {"level 4 (1000)", translucency_op(1000), d, opaque, d},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(combine(c.op, key, d), c.on_key) << c.name;
    EXPECT_EQ(combine(c.op, opaque, d), c.on_opaque) << c.name;
    EXPECT_EQ(combine(c.op, translucent, d), c.on_translucent) << c.name;
  }
  // Stateless operators are shared constants: a request for the same rule
  // gives the same operator, so holding one costs no allocation.
  EXPECT_EQ(&copy_op(), &copy_op());
  EXPECT_EQ(&key_op(), &translucency_op(0));
  EXPECT_EQ(&translucency_op(64), &translucency_op(127));
  EXPECT_NE(&translucency_op(64), &translucency_op(128));
  EXPECT_EQ(&brightness_op(120), &brightness_op(128));
  EXPECT_NE(&brightness_op(128), &brightness_op(144));
}

// A soft edge over a bright background: every channel's sum stops at its
// top instead of carrying into the next one (a carry turns a near-white
// edge red or green).
TEST(PixelOperators, TranslucentSumsStopAtEachChannelsTop) {
  struct Case {
    const char* name;
    int level;
    Pixel s, d, expected;
  };
  const Case cases[] = {
      {"all channels full", 128, 0xFFDF, 0xFFFF, 0xFFFF},
      {"blue full, no carry into green", 128, 0x001F, 0x001F, 0x001F},
      {"green full, no carry into red", 192, 0x07C0, 0x07E0, 0x07E0},
      {"red full, red stays", 64, 0xF800, 0xF800, 0xF800},
      {"near-white edge over white", 128, rgb565(230, 230, 230) & ~kOpaqueBit, 0xFFFF, 0xFFFF},
      {"no overflow: plain sum", 128, 0x4208, 0x8410, static_cast<Pixel>(0x4208 + half(0x8410))},
  };
  for (const Case& c : cases) {
    const Pixel got = combine(translucency_op(c.level), c.s, c.d);
    EXPECT_EQ(got, c.expected) << c.name;
    // No channel of the result is below the translucent source's own.
    EXPECT_GE(got >> 11, c.s >> 11) << c.name;
    EXPECT_GE((got >> 5) & 63, (c.s >> 5) & 63) << c.name;
    EXPECT_GE(got & 31, c.s & 31) << c.name;
  }
}

// All four row functions of every blending operator give the same pixels as
// the rule applied one pixel at a time, whatever the run length and phase
// (the vector loops and the 2x / 4x repetition paths included), and never
// write the key colour.
TEST(PixelOperators, EveryRowFunctionAgreesWithThePixelRule) {
  std::mt19937 rng(7);
  std::vector<Pixel> src(2048), dst0(2048);
  for (auto& p : src) p = rng() % 3 == 0 ? kKeyColor : static_cast<Pixel>(rng());
  for (auto& p : dst0) p = static_cast<Pixel>(rng());
  const RowOp* ops[] = {
      &copy_op(),           &key_op(), &translucency_op(64), &translucency_op(128), &translucency_op(192),
      &translucency_op(256)};
  for (const auto& op : ops) {
    // Long runs cross the chunks that magnified rows are composed in.
    for (int count : {1, 2, 3, 7, 8, 17, 33, 600, 1100}) {
      auto reference = [&](auto index_of) {
        std::vector<Pixel> d = dst0;
        for (int i = 0; i < count; ++i) d[i] = combine(*op, src[index_of(i)], d[i]);
        return d;
      };
      for (int shift : {0, 1, 2, 3})
        for (int start : {0, 1, 2, 3, 5}) {
          std::vector<Pixel> d = dst0;
          op->magnified(d.data(), count, src.data(), start, shift);
          EXPECT_EQ(d, reference([&](int i) { return (start + i) >> shift; }))
              << count << " " << shift << " " << start;
        }
      for (int step : {256, 512, 700, 1024, 1500})
        for (int fx : {0, 256, 512, 1000, 2048}) {
          std::vector<Pixel> d = dst0;
          op->stretched(d.data(), count, src.data(), fx, step);
          EXPECT_EQ(d, reference([&](int i) { return (fx + i * step) >> 10; }))
              << count << " " << step << " " << fx;
        }
      // Middle from device pixel 5 to 11 (exclusive), starting inside it,
      // before it, and beyond it (never wrapping).
      for (int shift : {0, 1, 2})
        for (int first : {8, 2, 12}) {
          std::vector<Pixel> d = dst0;
          op->magnified_wrapped(d.data(), count, src.data(), first, shift, 5, 11);
          int start = first;
          EXPECT_EQ(d, reference([&](int) {
                      const int index = start >> shift;
                      start = start + 1 == 11 ? 5 : start + 1;
                      return index;
                    }))
              << count << " " << shift << " " << first;
        }
      // An empty cycle ends the row where the run into it ends (at 5, and
      // at 512 exactly where a composed chunk ends); the rest is untouched.
      for (const auto& [first, end] : {std::pair{2, 5}, std::pair{0, 512}}) {
        std::vector<Pixel> d = dst0;
        op->magnified_wrapped(d.data(), count, src.data(), first, 0, end, end);
        std::vector<Pixel> expected = reference([first = first](int i) { return i + first; });
        const int drawn = std::min(count, end - first);
        std::copy(dst0.begin() + drawn, dst0.end(), expected.begin() + drawn);
        EXPECT_EQ(d, expected) << count << " " << end;
      }
      std::vector<Pixel> d = dst0;
      op->straight(d.data(), count, src.data() + 3, 3, 0);
      EXPECT_EQ(d, reference([](int i) { return i + 3; }));
    }
  }
  for (const RowOp* op : {&key_op(), &translucency_op(100), &translucency_op(300)}) {
    std::vector<Pixel> d(64, 0);
    op->straight(d.data(), 64, src.data(), 0, 0);
    for (Pixel p : d) ASSERT_NE(p, kKeyColor);
  }
  std::vector<Pixel> d(64, 0);
  translucency_op(256).straight(d.data(), 64, src.data(), 0, 0);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(d[i], (src[i] & kOpaqueBit) ? src[i] : 0) << i;
}

// Channel values of a pixel.
struct Channels {
  int r, g, b;
};
Channels channels(Pixel p) {
  return {p >> 11, (p >> 5) & 63, p & 31};
}

// The brightness steps written out term by term: every channel scaled by
// about k/16, each term masked per channel so that no carry crosses into
// the next channel; U is one unit in each channel.
Pixel brightness_step(int k, Pixel p) {
  const auto sixteenth = [](Pixel v) { return static_cast<Pixel>((v >> 4) & 0x0861); };
  const int u = 0x0861, s = sixteenth(p), e = eighth(p), q = quarter(p), h = half(p);
  const int table[17] = {0,     s,         e,     q - s,     q,         q + s + u,
                         h - e, h - s,     h,     h + s + u, h + e + u, h + e + s + u,
                         p - q, p - q + s, p - e, p - s,     p};
  return static_cast<Pixel>(table[k]);
}

TEST(Brightness, ScalesEveryChannelByKSixteenthsWithoutCarries) {
  const Pixel samples[] = {0xFFFF, 0x8410, 0xF800, 0x07E0, 0x001F, 0x1234, 0xABCD, 0x0861, 0x0000};
  std::vector<int> levels = {7, 8, 23, 24, 120, 135, 136, 200, 247, 248, 10000, -100};
  for (int k = 0; k <= 16; ++k) levels.push_back(k * 16);  // every step
  for (int level : levels) {
    const int k = std::clamp((level + 8) / 16, 0, 16);
    for (int offset : {0, 1}) {  // an odd start runs the single-pixel edge first
      RenderSurface row({10, 1});
      for (int i = 0; i < 9; ++i) row.target()->set(i + offset, 0, samples[i]);
      apply(row, {offset, 0, 9, 1}, brightness_op(level));
      for (int i = 0; i < 9; ++i) {
        const Pixel p = samples[i];
        const Pixel out = row.target()->at(i + offset, 0);
        const Channels a = channels(p), b = channels(out);
        // Truncating shifts lose up to a unit per term; the rounding term
        // 0x0861 added for some steps makes up for it (3 in green's six bits).
        auto near = [&](int in, int got, int slack) { return std::abs(got - in * k / 16) <= slack; };
        EXPECT_TRUE(near(a.r, b.r, 2) && near(a.g, b.g, 4) && near(a.b, b.b, 2))
            << "level " << level << " pixel " << std::hex << p << " -> " << out;
        EXPECT_EQ(out, brightness_step(k, p)) << "level " << level << " pixel " << std::hex << p;
        if (k == 8) {
          EXPECT_EQ(out, half(p));
        }
      }
    }
  }
}

TEST(Brightness, TwoPixelWordsMatchSinglePixels) {
  std::mt19937 rng(3);
  for (int level = 0; level <= 256; level += 16) {
    RenderSurface even({33, 1}), odd({34, 1});
    for (int x = 0; x < 33; ++x) {
      const Pixel p = static_cast<Pixel>(rng());
      even.target()->set(x, 0, p);
      odd.target()->set(x + 1, 0, p);
    }
    apply(even, {0, 0, 33, 1}, brightness_op(level));
    apply(odd, {1, 0, 33, 1}, brightness_op(level));
    for (int x = 0; x < 33; ++x) ASSERT_EQ(even.target()->at(x, 0), odd.target()->at(x + 1, 0)) << level;
  }
}

}  // namespace
