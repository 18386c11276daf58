// Zeroed memory that starts on a cache line, for the buffers the drivers
// copy and compare: 64-byte blocks and tile rows then cover whole lines
// instead of straddling two.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

namespace lv {

class AlignedBuffer {
 public:
  static constexpr size_t kAlignment = 64;

  AlignedBuffer() = default;
  // Empty when the allocation fails.
  explicit AlignedBuffer(size_t bytes)
      : data_(static_cast<uint8_t*>(::operator new[](bytes, std::align_val_t{kAlignment}, std::nothrow))) {
    if (data_) {
      size_ = bytes;
      std::memset(data_.get(), 0, bytes);
    }
  }

  uint8_t* data() { return data_.get(); }
  const uint8_t* data() const { return data_.get(); }
  size_t size() const { return size_; }

 private:
  struct Free {
    void operator()(uint8_t* p) const { ::operator delete[](p, std::align_val_t{kAlignment}); }
  };
  std::unique_ptr<uint8_t[], Free> data_;
  size_t size_ = 0;
};

}  // namespace lv
