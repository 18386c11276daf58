// The vector paths of the drivers' pixel loops against plain references, on
// every level this processor has: the RotationDriver's tile turns and
// SlowFB's change scan, and SlowFB finding changes at the edges of rows.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "gfx/drivers/change_scan.h"
#include "gfx/drivers/display.h"
#include "gfx/drivers/slow_fb.h"
#include "gfx/drivers/tile_turn.h"
#include "gfx/drivers/video_detect.h"

namespace {

using namespace lv;

std::vector<SimdLevel> levels() {
  std::vector<SimdLevel> out;
  for (const SimdLevel l : {SimdLevel::portable, SimdLevel::sse2, SimdLevel::avx2, SimdLevel::avx512})
    if (simd_supported(l)) out.push_back(l);
  return out;
}

// Different in every pixel of a tile and in both bytes, so that a swapped
// row, column or byte shows.
Pixel pattern(int x, int y) {
  return static_cast<Pixel>((x * 0x9E37u + y * 0x7F4Bu) ^ (x * y) ^ (y << 9));
}

struct TurnCase {
  int width, height;  // the program's picture
  Rect rect;          // the part presented
};

// Each level turns a rectangle exactly as the pixel-by-pixel turn would and
// leaves the rest of the native picture alone: whole screens with odd tile
// counts (15 x 20 and 30 x 40 tiles), cut tiles at the edges, a part of the
// picture and rows whose length is no multiple of the vector width.
TEST(TileTurns, EveryLevelMatchesThePixelByPixelTurn) {
  const TurnCase cases[] = {
      {240, 320, {0, 0, 240, 320}}, {480, 640, {0, 0, 480, 640}}, {48, 40, {0, 0, 48, 40}},
      {96, 80, {16, 32, 48, 32}},   {50, 34, {3, 5, 41, 27}},     {16, 16, {0, 0, 16, 16}},
  };
  constexpr Pixel kUntouched = 0xA5A5;
  for (const TurnCase& c : cases) {
    auto from = MemoryBitmap::create({c.width, c.height});
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) from->set(x, y, pattern(x, y));
    for (int turns = 0; turns < 4; ++turns) {
      const bool odd = turns % 2 == 1;
      const Rect native = turned_rect(c.rect, turns, c.width, c.height);
      for (const SimdLevel level : levels()) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " turn " << turns << " level "
                                        << static_cast<int>(level));
        auto to = MemoryBitmap::create({odd ? c.height : c.width, odd ? c.width : c.height});
        for (int y = 0; y < to->height(); ++y)
          for (int x = 0; x < to->width(); ++x) to->set(x, y, kUntouched);
        copy_turned(*from, c.rect, turns, *to, level);
        size_t wrong = 0;
        for (int y = 0; y < to->height(); ++y)
          for (int x = 0; x < to->width(); ++x) {
            const bool inside =
                x >= native.x && x < native.x + native.width && y >= native.y && y < native.y + native.height;
            Point p{x, y};
            if (turns == 1) p = {c.width - 1 - y, x};
            if (turns == 2) p = {c.width - 1 - x, c.height - 1 - y};
            if (turns == 3) p = {y, c.height - 1 - x};
            wrong += to->at(x, y) != (inside ? from->at(p.x, p.y) : kUntouched);
          }
        EXPECT_EQ(wrong, 0u);
      }
    }
  }
}

// Collects the runs the scan reports.
struct Runs final : ChangedRuns {
  std::vector<std::pair<size_t, size_t>> list;
  void changed(size_t first, size_t count) override { list.emplace_back(first, count); }
};

// The runs of differing words, one word at a time.
std::vector<std::pair<size_t, size_t>> plain_runs(const std::vector<uint32_t>& a,
                                                  const std::vector<uint32_t>& b, size_t first, size_t end) {
  std::vector<std::pair<size_t, size_t>> out;
  for (size_t w = first; w < end;) {
    if (a[w] == b[w]) {
      ++w;
      continue;
    }
    size_t e = w;
    while (e < end && a[e] != b[e]) ++e;
    out.emplace_back(w, e - w);
    w = e;
  }
  return out;
}

// Every level reports the same runs as the word-by-word compare: changes at
// the first and the last word, runs across block boundaries, single words in
// otherwise equal blocks, every other word, nothing, and scattered changes.
TEST(ChangeScan, EveryLevelFindsExactlyTheDifferingWords) {
  constexpr size_t kBlocks = 12, kWords = kBlocks * kScanBlockWords;
  struct Case {
    const char* name;
    std::vector<size_t> changed;
  };
  std::vector<Case> cases = {
      {"nothing", {}},
      {"first word", {0}},
      {"last word", {kWords - 1}},
      {"across a block boundary", {14, 15, 16, 17}},
      {"a whole block and the next", {}},
      {"one word in a block", {37}},
      {"every other word", {}},
  };
  for (size_t w = 32; w < 80; ++w) cases[4].changed.push_back(w);
  for (size_t w = 0; w < kWords; w += 2) cases[6].changed.push_back(w);
  std::mt19937 random(25);
  for (int i = 0; i < 20; ++i) {
    Case c{"scattered", {}};
    for (int k = 0; k < i; ++k) c.changed.push_back(random() % kWords);
    cases.push_back(c);
  }
  std::vector<uint32_t> before(kWords);
  for (size_t w = 0; w < kWords; ++w) before[w] = static_cast<uint32_t>(w * 2654435761u);
  for (const Case& c : cases) {
    std::vector<uint32_t> now = before;
    // A change in one half of a word only: the scan compares whole words.
    for (const size_t w : c.changed) now[w] ^= (w % 3 == 0) ? 0x00010000u : 0x00000020u;
    for (const SimdLevel level : levels()) {
      SCOPED_TRACE(testing::Message() << c.name << " level " << static_cast<int>(level));
      Runs whole, part;
      scan_changed_words(now.data(), before.data(), 0, kBlocks, whole, level);
      EXPECT_EQ(whole.list, plain_runs(now, before, 0, kWords));
      // Starting and ending inside the frame, with an odd number of blocks.
      scan_changed_words(now.data(), before.data(), 1, kBlocks - 2, part, level);
      EXPECT_EQ(part.list, plain_runs(now, before, kScanBlockWords, (kBlocks - 2) * kScanBlockWords));
    }
  }
}

// A 240 x 320 framebuffer in memory that counts the words SlowFB writes.
class CountingScreen final : public VideoDriver {
 public:
  bool initialize(platform::WindowHandle, const DisplayParameters&, const VideoInfo&) override {
    bitmap = MemoryBitmap::create({240, 320});
    describe(240, 320, bitmap->pitch(), 0, BufferKind::direct);
    return true;
  }
  Bitmap* lock() override { return bitmap.get(); }
  void unlock_and_present(int) override {}
  void write_words(uint32_t* at, const uint32_t* from, size_t count) override {
    words += count;
    VideoDriver::write_words(at, from, count);
  }
  std::unique_ptr<MemoryBitmap> bitmap;
  size_t words = 0;
};

// SlowFB on a whole screen finds a change in the first row, the last row,
// the last pixel of a row and a whole row, writes just those words, and the
// screen shows the frame, with kept and with flipped buffers.
TEST(SlowFBTest, ChangesAtTheEdgesOfRowsAndOfTheScreenReachTheScreen) {
  struct Change {
    const char* name;
    Rect pixels;
    size_t words;
  };
  const Change changes[] = {
      {"first pixel of the first row", {0, 0, 1, 1}, 1},
      {"last pixel of the last row", {239, 319, 1, 1}, 1},
      {"last pixel of a row", {239, 100, 1, 1}, 1},
      {"first pixel of the next row", {0, 101, 1, 1}, 1},
      {"the whole first row", {0, 0, 240, 1}, 120},
      {"the whole last row", {0, 319, 240, 1}, 120},
      {"two pixels across the end of a row", {239, 7, 1, 2}, 2},
  };
  for (const int swap : {kSwapDiscard, kSwapCopy}) {
    auto owned = std::make_unique<CountingScreen>();
    CountingScreen* screen = owned.get();
    SlowFB fb(std::move(owned));
    DisplayParameters requested;
    requested.swap_effect = swap;
    ASSERT_TRUE(fb.initialize(0, requested, VideoInfo{}));
    ASSERT_TRUE(fb.buffered());
    int frame = 0;
    // Every present draws the whole frame, as a flipped buffer needs.
    auto draw = [&](const Rect& changed) {
      Bitmap* b = fb.lock();
      for (int y = 0; y < b->height(); ++y)
        for (int x = 0; x < b->width(); ++x) {
          const bool in = x >= changed.x && x < changed.x + changed.width && y >= changed.y &&
                          y < changed.y + changed.height;
          b->set(x, y, in ? static_cast<Pixel>(pattern(x, y) ^ (0x8000 | frame)) : pattern(x, y));
        }
    };
    draw({});
    fb.unlock_and_present(0);
    for (const Change& c : changes) {
      SCOPED_TRACE(testing::Message() << c.name << " swap " << swap);
      ++frame;
      draw(c.pixels);
      const size_t before = screen->words;
      fb.unlock_and_present(0);
      EXPECT_EQ(screen->words - before, c.words);
      draw({});
      fb.unlock_and_present(0);
      EXPECT_EQ(screen->words - before, 2 * c.words) << "back to the plain frame";
      size_t wrong = 0;
      for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 240; ++x) wrong += screen->bitmap->at(x, y) != pattern(x, y);
      EXPECT_EQ(wrong, 0u);
    }
  }
}

}  // namespace
