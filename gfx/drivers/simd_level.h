// Which vector instructions the pixel loops of the drivers use. The best
// level the processor has is found once; tests run every level it has so
// that each path is checked against the plain one.
#pragma once

namespace lv {

enum class SimdLevel {
  portable,  // plain C++, any processor
  sse2,      // 16-byte vectors, always there on x86-64
  avx2,      // 32-byte vectors, only when the processor reports them
  avx512,    // 64-byte vectors with 16-bit lanes and mask registers, likewise
};

// The best level this processor runs.
SimdLevel simd_level();
// Whether this processor (and this build) can run `level`.
bool simd_supported(SimdLevel level);

}  // namespace lv

// Functions that use AVX2 or AVX-512 are compiled for it one by one and only
// called after simd_supported says the processor has it.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LV_HAVE_AVX2_PATH 1
#define LV_TARGET_AVX2 __attribute__((target("avx2")))
#define LV_TARGET_AVX512 __attribute__((target("avx512f,avx512bw")))
#else
#define LV_HAVE_AVX2_PATH 0
#define LV_TARGET_AVX2
#define LV_TARGET_AVX512
#endif
