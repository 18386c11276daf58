// Where an icon writes its record when the pages are saved: the pages file
// fills this in with its own encoding. Each call answers whether the write
// went through; the first false ends the save.
#pragma once

#include <cstdint>
#include <string_view>

namespace lv {

class IconRecordWriter {
 public:
  virtual ~IconRecordWriter() = default;
  virtual bool write_int32(int32_t value) = 0;
  virtual bool write_string(std::u16string_view text) = 0;
};

}  // namespace lv
