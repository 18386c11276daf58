// The change scan of SlowFB: which 32-bit words of a frame differ from the
// frame before, compared in 64-byte blocks. Blocks without a change cost a
// few wide compares; inside a changed block each word is looked at, so that
// only the words that differ are written to the slow memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gfx/drivers/simd_level.h"

namespace lv {

inline constexpr size_t kScanBlockBytes = 64;
inline constexpr size_t kScanBlockWords = kScanBlockBytes / sizeof(uint32_t);

// Hears the runs of differing words in ascending order. A run may go on
// across blocks; two runs are always apart by at least one equal word.
class ChangedRuns {
 public:
  virtual ~ChangedRuns() = default;
  virtual void changed(size_t first_word, size_t count) = 0;
};

// Compares the blocks first_block to last_block (exclusive) of two frames.
void scan_changed_words(const uint32_t* now, const uint32_t* before, size_t first_block, size_t last_block,
                        ChangedRuns& runs);
// The same with the vector instructions of `level`; every level reports the
// same runs.
void scan_changed_words(const uint32_t* now, const uint32_t* before, size_t first_block, size_t last_block,
                        ChangedRuns& runs, SimdLevel level);

}  // namespace lv
