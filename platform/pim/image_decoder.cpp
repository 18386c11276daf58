/*
 * Decodes JPEG pictures through libjpeg and PNG pictures through libpng straight from memory, and
 * scales them into RGB565 thumbnails. open picks the decoder by the file signature and keeps it
 * only if its header reads and the picture fits kMaxPixels, which leaves width_ and height_ set.
 * thumbnail then asks the subclass's decode_rgb for packed 8-bit RGB rows and box-averages them to
 * the target size. Both codecs report errors by a longjmp back into the call that ran setjmp,
 * which destroys the codec state and returns false.
 */
#include "platform/pim/image_decoder.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace platform::pim {
namespace {

// ---- JPEG (libjpeg) ----

struct JpegError {
  // Must stay the first member, because jpeg_fail turns the codec's pointer to it back into the
  // whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default error exit, which ends the process, with a jump back to the setjmp of
// the running call.
void jpeg_fail(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}
void jpeg_quiet(j_common_ptr, int) {}

class JpegDecoder final : public ImageDecoder {
 public:
  explicit JpegDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // Reads only the header and stores the full dimensions in width_ and height_. It returns false
  // for a damaged header, a zero side, or more than kMaxPixels pixels.
  bool read_header() {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_quiet;
    // A codec error arrives here as the second return of setjmp, and the decompressor is destroyed
    // before failing.
    if (setjmp(error.jump)) {
      jpeg_destroy_decompress(&info);
      return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
    jpeg_read_header(&info, TRUE);
    width_ = static_cast<int>(info.image_width);
    height_ = static_cast<int>(info.image_height);
    jpeg_destroy_decompress(&info);
    return width_ > 0 && height_ > 0 && uint64_t(width_) * uint64_t(height_) <= kMaxPixels;
  }

 protected:
  bool decode_rgb(int min_width, int min_height, std::vector<uint8_t>& rgb, int& width,
                  int& height) override {
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpeg_fail;
    error.manager.emit_message = jpeg_quiet;
    if (setjmp(error.jump)) {
      jpeg_destroy_decompress(&info);
      return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes_.data(), static_cast<unsigned long>(bytes_.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    // The DCT scales by n/8 for free: take the smallest that still covers the target.
    info.scale_denom = 8;
    info.scale_num = 8;
    // For a 4000 x 3000 picture and a 96 x 96 target, n = 1 already gives 500 x 375. When no n
    // below 8 covers the target, the picture stays at full size.
    for (unsigned n = 1; n < 8; ++n) {
      if (uint64_t(info.image_width) * n >= uint64_t(min_width) * 8 &&
          uint64_t(info.image_height) * n >= uint64_t(min_height) * 8) {
        info.scale_num = n;
        break;
      }
    }
    jpeg_start_decompress(&info);
    width = static_cast<int>(info.output_width);
    height = static_cast<int>(info.output_height);
    // Anything not delivered as three bytes per pixel is refused, because the buffer and thumbnail
    // both assume packed RGB.
    if (info.output_components != 3 || width <= 0 || height <= 0) {
      jpeg_destroy_decompress(&info);
      return false;
    }
    rgb.assign(size_t(width) * size_t(height) * 3, 0);
    while (info.output_scanline < info.output_height) {
      JSAMPROW row = rgb.data() + size_t(info.output_scanline) * size_t(width) * 3;
      jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
  }

 private:
  std::span<const uint8_t> bytes_;
};

// ---- PNG (libpng) ----

struct PngSource {
  std::span<const uint8_t> bytes;
  size_t position = 0;
};

// This is libpng's read callback over the span. A request past the end raises png_error, which
// jumps to run's setjmp instead of copying. position never exceeds the size, so the subtraction
// cannot wrap.
void png_read_memory(png_structp png, png_bytep out, png_size_t size) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (size > source->bytes.size() - source->position) png_error(png, "truncated");
  std::memcpy(out, source->bytes.data() + source->position, size);
  source->position += size;
}

void png_quiet(png_structp, png_const_charp) {}
// Damaged pictures are expected input: fail without a message.
[[noreturn]] void png_fail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}

class PngDecoder final : public ImageDecoder {
 public:
  explicit PngDecoder(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool read_header() {
    std::vector<uint8_t> rgb;
    return run(false, rgb);
  }

 protected:
  // PNG has no reduced-size decode, so the minimum sizes are ignored and the full picture is
  // returned.
  bool decode_rgb(int, int, std::vector<uint8_t>& rgb, int& width, int& height) override {
    if (!run(true, rgb)) return false;
    width = width_;
    height = height_;
    return true;
  }

 private:
  // Reads the header and, when asked, the pixels. Everything libpng
  // allocates is released on every path.
  bool run(bool pixels, std::vector<uint8_t>& rgb) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
      png_destroy_read_struct(&png, nullptr, nullptr);
      return false;
    }
    PngSource source{bytes_, 0};
    std::vector<png_bytep> rows;
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_read_struct(&png, &info, nullptr);
      return false;
    }
    png_set_read_fn(png, &source, png_read_memory);
    // libpng refuses either side above 65535 while it reads the header.
    png_set_user_limits(png, 65535, 65535);
    png_read_info(png, info);
    const auto w = png_get_image_width(png, info);
    const auto h = png_get_image_height(png, info);
    // A zero side or too many pixels fails through the same jump as a damaged file.
    if (w == 0 || h == 0 || uint64_t(w) * h > kMaxPixels) png_error(png, "too large");
    width_ = static_cast<int>(w);
    height_ = static_cast<int>(h);
    if (pixels) {
      const int type = png_get_color_type(png, info);
      // Palette and low-bit-depth data are widened to 8 bits, 16-bit samples are cut to 8, and
      // gray becomes RGB. The aim is three bytes per pixel, which the row-size check below
      // enforces.
      png_set_expand(png);
      png_set_strip_16(png);
      if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
      // Photos are opaque: transparent parts show white.
      png_color_16 white{0, 255, 255, 255, 0};
      png_set_background(png, &white, PNG_BACKGROUND_GAMMA_SCREEN, 0, 1.0);
      png_set_interlace_handling(png);
      png_read_update_info(png, info);
      // Any row layout other than exactly three bytes per pixel is refused rather than misread.
      if (png_get_rowbytes(png, info) != size_t(w) * 3) png_error(png, "unexpected row format");
      rgb.assign(size_t(w) * h * 3, 0);
      rows.resize(h);
      for (size_t y = 0; y < h; ++y) rows[y] = rgb.data() + y * size_t(w) * 3;
      png_read_image(png, rows.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
  }

  std::span<const uint8_t> bytes_;
};

}  // namespace

// Checks for the eight-byte PNG signature or the three-byte JPEG start. A matching type whose
// header fails, or any other bytes, gives null.
std::unique_ptr<ImageDecoder> ImageDecoder::open(std::span<const uint8_t> bytes) {
  static constexpr uint8_t kPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) {
    auto d = std::make_unique<PngDecoder>(bytes);
    if (d->read_header()) return d;
  } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    auto d = std::make_unique<JpegDecoder>(bytes);
    if (d->read_header()) return d;
  }
  return nullptr;
}

bool ImageDecoder::thumbnail(int width, int height, std::vector<uint16_t>& out) {
  if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxPixels) return false;
  std::vector<uint8_t> rgb;
  int sw = 0, sh = 0;
  if (!decode_rgb(width, height, rgb, sw, sh)) return false;
  out.assign(size_t(width) * size_t(height), 0);
  // Each target pixel averages the source pixels it covers (at least one).
  for (int y = 0; y < height; ++y) {
    // Target row y averages source rows y0 up to but not including y1, and the max keeps at least
    // one row when enlarging. With sh = 3 and height = 2, row 0 takes source row 0 and row 1 takes
    // rows 1 and 2.
    const int y0 = int(int64_t(y) * sh / height);
    const int y1 = std::max(y0 + 1, int(int64_t(y + 1) * sh / height));
    for (int x = 0; x < width; ++x) {
      const int x0 = int(int64_t(x) * sw / width);
      const int x1 = std::max(x0 + 1, int(int64_t(x + 1) * sw / width));
      uint64_t r = 0, g = 0, b = 0;
      for (int yy = y0; yy < y1; ++yy) {
        const uint8_t* p = rgb.data() + (size_t(yy) * size_t(sw) + size_t(x0)) * 3;
        for (int xx = x0; xx < x1; ++xx, p += 3) {
          r += p[0];
          g += p[1];
          b += p[2];
        }
      }
      const uint64_t n = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      r /= n;
      g /= n;
      b /= n;
      // Packs RGB565 from the top 5 bits of red, 6 of green and 5 of blue, so white 255,255,255
      // gives 0xFFFF.
      out[size_t(y) * size_t(width) + size_t(x)] =
          static_cast<uint16_t>(((r >> 3) << 11) | ((g & 0xFC) << 3) | (b >> 3));
    }
  }
  return true;
}

}  // namespace platform::pim
