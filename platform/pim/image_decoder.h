// The phone's imaging service: decodes JPEG and PNG pictures (contact
// photos) from memory and hands out thumbnails of any size in RGB565.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace platform::pim {

class ImageDecoder {
 public:
  // Pictures with more pixels than this are refused rather than decoded.
  static constexpr uint64_t kMaxPixels = 16ull * 1024 * 1024;

  // Reads the picture's header; null when the bytes are neither JPEG nor PNG
  // or the header is damaged. The bytes must outlive the decoder.
  static std::unique_ptr<ImageDecoder> open(std::span<const uint8_t> bytes);
  virtual ~ImageDecoder() = default;

  int width() const { return width_; }
  int height() const { return height_; }

  // The picture scaled to width x height (each at least 1), rows top-down
  // without padding. JPEG pictures are decoded at the smallest of the
  // codec's own reduced sizes that still covers the target. False when the
  // data turns out to be damaged.
  bool thumbnail(int width, int height, std::vector<uint16_t>& out);

 protected:
  // The whole picture (or a codec-reduced version no smaller than
  // min_width x min_height) as 8-bit RGB.
  virtual bool decode_rgb(int min_width, int min_height, std::vector<uint8_t>& rgb, int& width,
                          int& height) = 0;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace platform::pim
