/*
 * Writes and reads PNG files through libpng. The RGB565 writer drives the low-level write API
 * itself, with a setjmp error handler, and converts and sends one row at a time. The RGBA writer
 * and both readers use libpng's simplified png_image API, which handles every input format and
 * converts it to 8-bit RGBA. The readers check the pixel count before allocating anything. Every
 * function returns false on failure and passes its text through set_error.
 */
#include "platform/png.h"

#include <png.h>

#include <cstdio>
#include <memory>

namespace platform {
namespace {

// Closes the file whenever a FilePtr goes out of scope, so each early return in write_png_rgb565
// also closes it, including the return after a longjmp.
struct FileCloser {
  void operator()(FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// A null `error` means the caller wants no text. Callers use it in a `return set_error(...),
// false` comma expression.
void set_error(std::string* error, const std::string& text) {
  if (error) *error = text;
}

}  // namespace

bool write_png_rgb565(const std::filesystem::path& file, const uint16_t* pixels, int width, int height,
                      size_t stride, std::string* error) {
  if (width <= 0 || height <= 0 || !pixels) return set_error(error, "empty picture"), false;
  FilePtr f(std::fopen(file.c_str(), "wb"));
  if (!f) return set_error(error, "cannot create " + file.string()), false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // If png could not be created, info stays null, so the single check below covers both
  // allocations.
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return set_error(error, "out of memory"), false;
  }
  // One output row of 8-bit RGB, 3 bytes per pixel, reused for every row.
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  // libpng jumps back here on any write error raised after this point. The structs are freed here,
  // and FilePtr closes the file.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return set_error(error, "cannot write " + file.string()), false;
  }
  png_init_io(png, f.get());
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    // `stride` counts bytes and may include padding past width * 2, so the row start is computed
    // on a byte pointer.
    const auto* src =
        reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(pixels) + y * stride);
    for (int x = 0; x < width; ++x) {
      const uint16_t p = src[x];
      // Replicate the top bits into the low ones so white stays 255.
      const unsigned r = (p >> 11) & 0x1F, g = (p >> 5) & 0x3F, b = p & 0x1F;
      // For example, r = 31 gives 248 | 7 = 255, and r = 16 gives 128 | 4 = 132. Green uses 6
      // bits: g = 63 gives 252 | 3 = 255.
      row[x * 3 + 0] = static_cast<uint8_t>((r << 3) | (r >> 2));
      row[x * 3 + 1] = static_cast<uint8_t>((g << 2) | (g >> 4));
      row[x * 3 + 2] = static_cast<uint8_t>((b << 3) | (b >> 2));
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing surfaces write errors still sitting in the stdio buffer before the file is closed.
  if (std::fflush(f.get()) != 0) return set_error(error, "cannot write " + file.string()), false;
  return true;
}

bool write_png_rgba(const std::filesystem::path& file, const RgbaImage& image, std::string* error) {
  // The buffer must be exactly width * height * 4 bytes. The product is taken in size_t so large
  // sides cannot overflow int.
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
    return set_error(error, "empty picture"), false;
  png_image out{};
  out.version = PNG_IMAGE_VERSION;
  out.width = static_cast<png_uint_32>(image.width);
  out.height = static_cast<png_uint_32>(image.height);
  out.format = PNG_FORMAT_RGBA;
  // A row stride of 0 tells libpng the rows are packed at width * 4 bytes.
  if (!png_image_write_to_file(&out, file.c_str(), 0, image.rgba.data(), 0, nullptr))
    return set_error(error, "cannot write " + file.string() + ": " + out.message), false;
  return true;
}

bool read_png_rgba(const std::filesystem::path& file, RgbaImage& out, std::string* error,
                   uint64_t max_pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file.c_str()))
    return set_error(error, file.string() + ": " + image.message), false;
  // The product is taken in 64 bits, so sides like 70000 x 70000 cannot wrap. This is checked
  // before any pixel buffer is allocated.
  if (static_cast<uint64_t>(image.width) * image.height > max_pixels) {
    png_image_free(&image);
    return set_error(error, file.string() + ": picture too large"), false;
  }
  image.format = PNG_FORMAT_RGBA;
  // Because the format was just set to RGBA, this size is width * height * 4.
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    // The message is copied out before png_image_free releases the image.
    const std::string message = image.message;
    png_image_free(&image);
    return set_error(error, file.string() + ": " + message), false;
  }
  // `out` changes only on success.
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(buffer);
  return true;
}

// Empty input is refused before libpng sees it. Error texts carry no file name here.
bool read_png_rgba(std::span<const uint8_t> bytes, RgbaImage& out, std::string* error, uint64_t max_pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (bytes.empty() || !png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
    return set_error(error, bytes.empty() ? "no data" : image.message), false;
  if (static_cast<uint64_t>(image.width) * image.height > max_pixels) {
    png_image_free(&image);
    return set_error(error, "picture too large"), false;
  }
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> buffer(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    const std::string message = image.message;
    png_image_free(&image);
    return set_error(error, message), false;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba = std::move(buffer);
  return true;
}

}  // namespace platform
