/*
 * Reports which vector levels this build and this processor can run. SSE2 is decided when
 * compiling, while AVX2 and AVX-512 are queried from the processor at run time. simd_level picks
 * the best level once and caches it.
 */
#include "gfx/drivers/simd_level.h"

namespace lv {

bool simd_supported(SimdLevel level) {
#if LV_HAVE_AVX2_PATH
  // Also right when asked from a static initialiser.
  __builtin_cpu_init();
#endif
  switch (level) {
    case SimdLevel::portable:
      return true;
    case SimdLevel::sse2:
#if defined(__SSE2__)
      return true;
#else
      return false;
#endif
    case SimdLevel::avx2:
#if LV_HAVE_AVX2_PATH
      return __builtin_cpu_supports("avx2");
#else
      return false;
#endif
    case SimdLevel::avx512:
#if LV_HAVE_AVX2_PATH
      // The AVX-512 level also requires AVX2, because reverse_span uses the AVX2 routine for the
      // AVX-512 level.
      return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
             __builtin_cpu_supports("avx512bw");
#else
      return false;
#endif
  }
  // Reached only for values outside the enum.
  return false;
}

SimdLevel simd_level() {
  // Levels are tried from the highest down. The function-local static is set on the first call
  // only.
  static const SimdLevel best = simd_supported(SimdLevel::avx512) ? SimdLevel::avx512
                                : simd_supported(SimdLevel::avx2) ? SimdLevel::avx2
                                : simd_supported(SimdLevel::sse2) ? SimdLevel::sse2
                                                                  : SimdLevel::portable;
  return best;
}

}  // namespace lv
