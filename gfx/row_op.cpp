// The pixel operators. Each operator is a pixel rule (a function of source
// and destination pixel without branches, so that the compiler turns the row
// loops into vector code) run by one row template that provides the four row
// functions, with fast paths for rows magnified 2 and 4 times.
#include "gfx/row_op.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <utility>

namespace lv {

namespace {

// 32-bit stores into 16-bit pixel rows.
using Word [[gnu::may_alias]] = uint32_t;

struct CopyRule {
  static Pixel apply(Pixel s, Pixel) { return s; }
};

struct KeyRule {
  static Pixel apply(Pixel s, Pixel d) { return s == kKeyColor ? d : s; }
};

// Translucent source pixels are pre-weighted by their opacity; the
// destination is weighted by the rest.
template <int Level>
struct TranslucentRule {
  static Pixel weighted(Pixel d) {
    if constexpr (Level == 1) return quarter(d);
    if constexpr (Level == 2) return half(d);
    if constexpr (Level == 3) return static_cast<Pixel>(quarter(d) + half(d));
    return 0;
  }
  // Channel by channel, a sum beyond the channel's top stays at the top: a
  // carry would bleed into the next channel and leave coloured specks where
  // a soft edge meets a bright background.
  static Pixel add(Pixel a, Pixel b) {
    const unsigned r = std::min(31u, static_cast<unsigned>(a >> 11) + static_cast<unsigned>(b >> 11));
    const unsigned g = std::min(63u, ((a >> 5) & 63u) + ((b >> 5) & 63u));
    const unsigned bl = std::min(31u, (a & 31u) + (b & 31u));
    return static_cast<Pixel>(r << 11 | g << 5 | bl);
  }
  static Pixel apply(Pixel s, Pixel d) {
    const Pixel mixed = add(s, weighted(d));
    const Pixel r = (s & kOpaqueBit) ? s : mixed;
    return s == kKeyColor ? d : r;
  }
};

struct OpaqueOnlyRule {
  static Pixel apply(Pixel s, Pixel d) { return (s & kOpaqueBit) ? s : d; }
};

// The straight rows of the blending rules, compiled twice: for the baseline
// processor and for one with 256-bit vectors, picked at load time.
#define LV_STRAIGHT_ROW(name, Rule)                                                              \
  [[gnu::target_clones("avx2", "default")]] void name(Pixel* dst, int count, const Pixel* src) { \
    for (int i = 0; i < count; ++i) dst[i] = Rule::apply(src[i], dst[i]);                        \
  }
LV_STRAIGHT_ROW(straight_key, KeyRule)
LV_STRAIGHT_ROW(straight_level1, TranslucentRule<1>)
LV_STRAIGHT_ROW(straight_level2, TranslucentRule<2>)
LV_STRAIGHT_ROW(straight_level3, TranslucentRule<3>)
LV_STRAIGHT_ROW(straight_opaque_only, OpaqueOnlyRule)
#undef LV_STRAIGHT_ROW

template <class Rule>
inline void run_straight(Pixel* dst, int count, const Pixel* src) {
  if constexpr (std::is_same_v<Rule, CopyRule>) {
    std::memmove(dst, src, static_cast<size_t>(count) * sizeof(Pixel));
  } else if constexpr (std::is_same_v<Rule, KeyRule>) {
    straight_key(dst, count, src);
  } else if constexpr (std::is_same_v<Rule, TranslucentRule<1>>) {
    straight_level1(dst, count, src);
  } else if constexpr (std::is_same_v<Rule, TranslucentRule<2>>) {
    straight_level2(dst, count, src);
  } else if constexpr (std::is_same_v<Rule, TranslucentRule<3>>) {
    straight_level3(dst, count, src);
  } else {
    straight_opaque_only(dst, count, src);
  }
}

// Magnified and wrapped rows are first spelled out as plain source pixels in
// a small buffer (copies and repetitions only), then the rule runs once over
// the buffer as a straight row: the vector loop sees long runs instead of a
// call per repeated piece.
constexpr int kComposeChunk = 512;

// Every source pixel repeated 2 or 4 times.
[[gnu::target_clones("avx2", "default")]] void expand2(Pixel* out, const Pixel* src, int n) {
  for (int j = 0; j < n; ++j) {
    const uint32_t p = src[j];
    const uint32_t w = p | p << 16;  // shifts, not a multiply: vectors have no cheap one
    std::memcpy(out + 2 * j, &w, sizeof w);
  }
}

[[gnu::target_clones("avx2", "default")]] void expand4(Pixel* out, const Pixel* src, int n) {
  for (int j = 0; j < n; ++j) {
    const uint64_t p = src[j] | static_cast<uint32_t>(src[j]) << 16;
    const uint64_t w = p | p << 32;
    std::memcpy(out + 4 * j, &w, sizeof w);
  }
}

// out[i] = src[(start + i) >> shift] for i < count.
void compose_magnified(Pixel* out, int count, const Pixel* src, int start, int shift) {
  if (count <= 0) return;
  if (shift <= 0) {
    std::memcpy(out, src + start, static_cast<size_t>(count) * sizeof(Pixel));
    return;
  }
  const int rep = 1 << shift;
  // The pixels before the first whole repetition.
  const int lead = std::min(count, (rep - (start & (rep - 1))) & (rep - 1));
  const Pixel first = src[start >> shift];
  for (int i = 0; i < lead; ++i) out[i] = first;
  out += lead;
  count -= lead;
  if (count <= 0) return;
  const Pixel* from = src + ((start + lead) >> shift);
  if (shift == 1 || shift == 2) {
    const int whole = count >> shift;
    (shift == 1 ? expand2 : expand4)(out, from, whole);
    const Pixel last = from[whole];
    if (count & (rep - 1))
      for (int i = whole << shift; i < count; ++i) out[i] = last;
  } else {
    for (int i = 0; i < count; ++i) out[i] = from[i >> shift];
  }
}

// Composes `count` pixels of a wrapped row into out and moves `start` on.
// Returns how many were written: fewer, with `ended` set, where an empty
// cycle ends the row.
int compose_wrapped(Pixel* out, int count, const Pixel* src, int& start, int shift, int wrap_start,
                    int wrap_end, bool& ended) {
  int done = 0;
  while (done < count && !ended) {
    if (start >= wrap_end) {  // beyond the cycle: the rest never wraps
      compose_magnified(out + done, count - done, src, start, shift);
      start += count - done;
      return count;
    }
    const int n = std::min(count - done, wrap_end - start);
    compose_magnified(out + done, n, src, start, shift);
    done += n;
    start += n;
    if (start == wrap_end) {
      start = wrap_start;
      ended = wrap_start >= wrap_end;  // an empty cycle has nothing to repeat
    }
  }
  return done;
}

// Runs the rule over the source pixels that compose(out, n) spells out, a
// chunk at a time; compose writes n pixels, or fewer where the row ends.
// Copies are composed straight into the destination.
template <class Rule, class Compose>
inline void run_composed(Pixel* dst, int count, Compose compose) {
  if constexpr (std::is_same_v<Rule, CopyRule>) {
    compose(dst, count);
  } else {
    alignas(32) Pixel buffer[kComposeChunk];
    while (count > 0) {
      const int asked = std::min(count, kComposeChunk);
      const int n = compose(buffer, asked);
      run_straight<Rule>(dst, n, buffer);
      if (n < asked) return;
      dst += n;
      count -= n;
    }
  }
}

// Destination pixel i takes source pixel (start + i) >> shift.
template <class Rule>
inline void run_magnified(Pixel* dst, int count, const Pixel* src, int start, int shift) {
  if (count <= 0) return;
  if (shift <= 0) {
    run_straight<Rule>(dst, count, src + start);
    return;
  }
  run_composed<Rule>(dst, count, [&](Pixel* out, int n) {
    compose_magnified(out, n, src, start, shift);
    start += n;
    return n;
  });
}

// Destination pixel i takes source pixel start >> shift; start wraps from
// wrap_end back to wrap_start.
template <class Rule>
inline void run_magnified_wrapped(Pixel* dst, int count, const Pixel* src, int start, int shift,
                                  int wrap_start, int wrap_end) {
  bool ended = false;
  run_composed<Rule>(dst, count, [&](Pixel* out, int n) {
    return compose_wrapped(out, n, src, start, shift, wrap_start, wrap_end, ended);
  });
}

template <class Rule>
class RuleOp final : public RowOp {
 public:
  void straight(Pixel* dst, int count, const Pixel* src, int, int) const override {
    run_straight<Rule>(dst, count, src);
  }

  void stretched(Pixel* dst, int count, const Pixel* src, int fx, int step) const override {
    if (count <= 0) return;
    // Whole-number ratios of 1, 2 and 4 run as plain or repeated copies.
    if (step == 1024) {
      run_straight<Rule>(dst, count, src + (fx >> 10));
      return;
    }
    if ((step == 512 || step == 256) && (fx & (step - 1)) == 0) {
      const int shift = step == 512 ? 1 : 2;
      run_magnified<Rule>(dst, count, src, fx >> (10 - shift), shift);
      return;
    }
    for (int i = 0; i < count; ++i) {
      dst[i] = Rule::apply(src[fx >> 10], dst[i]);
      fx += step;
    }
  }

  void magnified(Pixel* dst, int count, const Pixel* src, int start, int shift) const override {
    run_magnified<Rule>(dst, count, src, start, shift);
  }

  void magnified_wrapped(Pixel* dst, int count, const Pixel* src, int start, int shift, int wrap_start,
                         int wrap_end) const override {
    run_magnified_wrapped<Rule>(dst, count, src, start, shift, wrap_start, wrap_end);
  }

  bool per_pixel() const override { return true; }
};

// The five shared translucency operators, by level / 64.
const RowOp& translucency_instance(int index) {
  static const RuleOp<KeyRule> level0;
  static const RuleOp<TranslucentRule<1>> level1;
  static const RuleOp<TranslucentRule<2>> level2;
  static const RuleOp<TranslucentRule<3>> level3;
  static const RuleOp<OpaqueOnlyRule> level4;
  static const std::array<const RowOp*, 5> all{&level0, &level1, &level2, &level3, &level4};
  return *all[static_cast<size_t>(index)];
}

// In place: an odd first pixel alone, then two pixels per 32-bit word, then
// an odd last pixel alone.
// The step comes by value: a reference into the operator could alias the
// row (the word type may alias anything) and would stop vectorisation.
template <class Step>
inline void run_in_place(Pixel* dst, int count, const Step step) {
  if (count <= 0) return;
  if (reinterpret_cast<uintptr_t>(dst) & 2) {
    *dst = step.one(*dst);
    ++dst;
    --count;
  }
  Word* words = reinterpret_cast<Word*>(dst);
  const int pairs = count / 2;
  for (int i = 0; i < pairs; ++i) words[i] = step.two(words[i]);
  if (count & 1) dst[count - 1] = step.one(dst[count - 1]);
}

[[gnu::target_clones("avx2", "default")]] void fill_words(Word* words, int count, Word value) {
  for (int i = 0; i < count; ++i) words[i] = value;
}

// Every channel scaled by K / 16, each term masked per channel so that no
// carry crosses into the next channel. T is one pixel (16 bits) or two (32).
template <int K, class T>
inline T scaled(T p) {
  constexpr T m2 = static_cast<T>(0x7BEF7BEFu);
  constexpr T m4 = static_cast<T>(0x39E739E7u);
  constexpr T m8 = static_cast<T>(0x18E318E3u);
  constexpr T m16 = static_cast<T>(0x08610861u);
  constexpr T unit = static_cast<T>(0x08610861u);
  const T h = static_cast<T>((p >> 1) & m2);
  const T q = static_cast<T>((p >> 2) & m4);
  const T e = static_cast<T>((p >> 3) & m8);
  const T s = static_cast<T>((p >> 4) & m16);
  if constexpr (K == 0) return 0;
  if constexpr (K == 1) return s;
  if constexpr (K == 2) return e;
  if constexpr (K == 3) return static_cast<T>(q - s);
  if constexpr (K == 4) return q;
  if constexpr (K == 5) return static_cast<T>(q + s + unit);
  if constexpr (K == 6) return static_cast<T>(h - e);
  if constexpr (K == 7) return static_cast<T>(h - s);
  if constexpr (K == 8) return h;
  if constexpr (K == 9) return static_cast<T>(h + s + unit);
  if constexpr (K == 10) return static_cast<T>(h + e + unit);
  if constexpr (K == 11) return static_cast<T>(h + e + s + unit);
  if constexpr (K == 12) return static_cast<T>(p - q);
  if constexpr (K == 13) return static_cast<T>(p - q + s);
  if constexpr (K == 14) return static_cast<T>(p - e);
  if constexpr (K == 15) return static_cast<T>(p - s);
  return p;
}

template <int K>
struct BrightnessStep {
  Pixel one(Pixel p) const { return scaled<K, Pixel>(p); }
  Word two(Word p) const { return scaled<K, Word>(p); }
};

template <int K>
class BrightnessOp final : public InPlaceOp {
 public:
  void row(Pixel* dst, int count) const override {
    if constexpr (K < 16) run_in_place(dst, count, BrightnessStep<K>{});
  }
};

// One shared operator per k, picked by index: k is already clamped to 0..16.
template <int... K>
const InPlaceOp& brightness_instance(int k, std::integer_sequence<int, K...>) {
  static const std::tuple<BrightnessOp<K>...> instances;
  static const std::array<const InPlaceOp*, sizeof...(K)> all{&std::get<K>(instances)...};
  return *all[static_cast<size_t>(k)];
}

}  // namespace

const RowOp& copy_op() {
  static const RuleOp<CopyRule> op;
  return op;
}

const RowOp& key_op() {
  return translucency_instance(0);
}

const RowOp& translucency_op(int level) {
  return translucency_instance(level < 0 ? 0 : level > 255 ? 4 : level / 64);
}

const InPlaceOp& brightness_op(int level) {
  // 64-bit: a level near the int limit must not overflow the rounding.
  const int k = static_cast<int>(std::clamp<int64_t>((static_cast<int64_t>(level) + 8) / 16, 0, 16));
  return brightness_instance(k, std::make_integer_sequence<int, 17>{});
}

FillOp::FillOp(Pixel colour) : colour_(colour), doubled_(static_cast<Word>(colour) * 0x10001u) {}

void FillOp::row(Pixel* dst, int count) const {
  if (count <= 0) return;
  if (reinterpret_cast<uintptr_t>(dst) & 2) {
    *dst++ = colour_;
    --count;
  }
  fill_words(reinterpret_cast<Word*>(dst), count / 2, doubled_);
  if (count & 1) dst[count - 1] = colour_;
}

}  // namespace lv
