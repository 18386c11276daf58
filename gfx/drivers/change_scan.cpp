#include "gfx/drivers/change_scan.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if LV_HAVE_AVX2_PATH
#include <immintrin.h>
#endif

namespace lv {
namespace {

constexpr uint32_t kAllWords = (1u << kScanBlockWords) - 1;

// Joins the differing words of consecutive blocks into runs.
class RunTracker {
 public:
  explicit RunTracker(ChangedRuns& out) : out_(out) {}

  // The block at word `first`; bit k of `differ` is set when word first + k
  // differs.
  void words(size_t first, uint32_t differ) {
    if (differ)
      block(first, differ);
    else
      same(first);
  }
  // A block without a change at word `first`.
  void same(size_t first) {
    if (open_) close(first);
  }

 private:
  void block(size_t first, uint32_t differ) {
    if (differ == kAllWords) {
      if (!open_) start(first);
      return;
    }
    unsigned k = 0;
    for (;;) {
      const uint32_t wanted = (open_ ? ~differ : differ) & (kAllWords << k) & kAllWords;
      if (!wanted) return;
      k = static_cast<unsigned>(std::countr_zero(wanted));
      if (open_)
        close(first + k);
      else
        start(first + k);
    }
  }
  void start(size_t word) {
    start_ = word;
    open_ = true;
  }
  void close(size_t end) {
    out_.changed(start_, end - start_);
    open_ = false;
  }

  ChangedRuns& out_;
  size_t start_ = 0;
  bool open_ = false;
};

void scan_portable(const uint32_t* now, const uint32_t* before, size_t first, size_t last, RunTracker& runs) {
  for (size_t b = first; b < last; ++b) {
    const size_t w0 = b * kScanBlockWords;
    uint32_t differ = 0;
    for (size_t k = 0; k < kScanBlockWords; ++k)
      differ |= static_cast<uint32_t>(now[w0 + k] != before[w0 + k]) << k;
    runs.words(w0, differ);
  }
}

#if defined(__SSE2__)
// Four bits per 16 bytes: the words that are equal.
inline uint32_t equal_words(const uint32_t* a, const uint32_t* b) {
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  return static_cast<uint32_t>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(x, y))));
}

void scan_sse2(const uint32_t* now, const uint32_t* before, size_t first, size_t last, RunTracker& runs) {
  for (size_t b = first; b < last; ++b) {
    const size_t w0 = b * kScanBlockWords;
    const uint32_t equal =
        equal_words(now + w0, before + w0) | equal_words(now + w0 + 4, before + w0 + 4) << 4 |
        equal_words(now + w0 + 8, before + w0 + 8) << 8 | equal_words(now + w0 + 12, before + w0 + 12) << 12;
    runs.words(w0, ~equal & kAllWords);
  }
}
#endif

#if LV_HAVE_AVX2_PATH
LV_TARGET_AVX2 inline __m256i differ_avx2(const uint32_t* a, const uint32_t* b) {
  return _mm256_xor_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(a)),
                          _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b)));
}

// Bit k: word k of the 8 differs.
LV_TARGET_AVX2 inline uint32_t differ_words(__m256i d) {
  const __m256i same = _mm256_cmpeq_epi32(d, _mm256_setzero_si256());
  return ~static_cast<uint32_t>(_mm256_movemask_ps(_mm256_castsi256_ps(same))) & 0xFF;
}

// Four blocks at a time: one test for the common case of no change at
// all, the word masks only for blocks with one.
LV_TARGET_AVX2 void scan_avx2(const uint32_t* now, const uint32_t* before, size_t first, size_t last,
                              RunTracker& runs) {
  size_t w = first * kScanBlockWords;
  const size_t end = last * kScanBlockWords;
  for (; w + 4 * kScanBlockWords <= end; w += 4 * kScanBlockWords) {
    __m256i d[8];
#pragma GCC unroll 8
    for (int k = 0; k < 8; ++k) d[k] = differ_avx2(now + w + 8 * k, before + w + 8 * k);
    const __m256i any =
        _mm256_or_si256(_mm256_or_si256(_mm256_or_si256(d[0], d[1]), _mm256_or_si256(d[2], d[3])),
                        _mm256_or_si256(_mm256_or_si256(d[4], d[5]), _mm256_or_si256(d[6], d[7])));
    if (_mm256_testz_si256(any, any)) {
      runs.same(w);
      continue;
    }
    // All four masks before the first call, so that no vector has to be
    // kept across it.
    uint32_t masks[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) masks[k] = differ_words(d[2 * k]) | differ_words(d[2 * k + 1]) << 8;
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) runs.words(w + k * kScanBlockWords, masks[k]);
  }
  for (; w < end; w += kScanBlockWords)
    runs.words(w, differ_words(differ_avx2(now + w, before + w)) |
                      differ_words(differ_avx2(now + w + 8, before + w + 8)) << 8);
}

// A block is one vector, and the compare yields its word mask directly;
// four blocks at a time are tested for any change first.
LV_TARGET_AVX512 void scan_avx512(const uint32_t* now, const uint32_t* before, size_t first, size_t last,
                                  RunTracker& runs) {
  size_t w = first * kScanBlockWords;
  const size_t end = last * kScanBlockWords;
  for (; w + 4 * kScanBlockWords <= end; w += 4 * kScanBlockWords) {
    const __m512i d0 = _mm512_xor_si512(_mm512_loadu_si512(now + w), _mm512_loadu_si512(before + w));
    const __m512i d1 =
        _mm512_xor_si512(_mm512_loadu_si512(now + w + 16), _mm512_loadu_si512(before + w + 16));
    const __m512i d2 =
        _mm512_xor_si512(_mm512_loadu_si512(now + w + 32), _mm512_loadu_si512(before + w + 32));
    const __m512i d3 =
        _mm512_xor_si512(_mm512_loadu_si512(now + w + 48), _mm512_loadu_si512(before + w + 48));
    const __m512i any = _mm512_or_si512(_mm512_or_si512(d0, d1), _mm512_or_si512(d2, d3));
    if (!_mm512_test_epi32_mask(any, any)) {
      runs.same(w);
      continue;
    }
    // All four masks before the first call, so that no vector has to be
    // kept across it.
    const uint32_t m0 = _mm512_test_epi32_mask(d0, d0), m1 = _mm512_test_epi32_mask(d1, d1);
    const uint32_t m2 = _mm512_test_epi32_mask(d2, d2), m3 = _mm512_test_epi32_mask(d3, d3);
    runs.words(w, m0);
    runs.words(w + 16, m1);
    runs.words(w + 32, m2);
    runs.words(w + 48, m3);
  }
  for (; w < end; w += kScanBlockWords) {
    const __m512i d = _mm512_xor_si512(_mm512_loadu_si512(now + w), _mm512_loadu_si512(before + w));
    runs.words(w, _mm512_test_epi32_mask(d, d));
  }
}
#endif

}  // namespace

void scan_changed_words(const uint32_t* now, const uint32_t* before, size_t first_block, size_t last_block,
                        ChangedRuns& runs) {
  scan_changed_words(now, before, first_block, last_block, runs, simd_level());
}

void scan_changed_words(const uint32_t* now, const uint32_t* before, size_t first_block, size_t last_block,
                        ChangedRuns& runs, SimdLevel level) {
  if (!simd_supported(level)) level = SimdLevel::portable;
  RunTracker tracker(runs);
  switch (level) {
#if LV_HAVE_AVX2_PATH
    case SimdLevel::avx512:
      scan_avx512(now, before, first_block, last_block, tracker);
      break;
    case SimdLevel::avx2:
      scan_avx2(now, before, first_block, last_block, tracker);
      break;
#endif
#if defined(__SSE2__)
    case SimdLevel::sse2:
      scan_sse2(now, before, first_block, last_block, tracker);
      break;
#endif
    default:
      scan_portable(now, before, first_block, last_block, tracker);
      break;
  }
  tracker.same(last_block * kScanBlockWords);
}

}  // namespace lv
