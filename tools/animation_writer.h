// Animated pictures of the device's screen (lumivale-ctl screenrecord): frames
// of RGB565 pixels with their times, written as an animated WebP (libwebp's
// animation encoder, lossless: a phone's screen is flat colour and text) or an
// animated GIF (giflib, a fixed 252-colour palette so frames need no
// per-frame quantising).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ctl {

enum class AnimationFormat { webp, gif };

// The format a file name asks for (".webp" or ".gif", any case), or nullopt.
std::optional<AnimationFormat> animation_format_for(const std::filesystem::path& file);

class AnimationWriter {
 public:
  // The canvas is width x height; a frame of another size (after a turn) is
  // drawn at the top left and clipped, the rest black.
  static std::unique_ptr<AnimationWriter> create(AnimationFormat format, int width, int height);
  virtual ~AnimationWriter() = default;

  // A frame shown from `time_ms` (counted from the first frame, increasing).
  virtual bool add(int width, int height, const std::vector<uint16_t>& rgb565, int64_t time_ms,
                   std::string& error) = 0;
  // The whole file, the last frame shown until `end_ms`.
  virtual bool finish(int64_t end_ms, std::string& bytes, std::string& error) = 0;
  // The size of what is encoded so far (an estimate where the encoder keeps it).
  virtual size_t bytes_so_far() const = 0;

 protected:
  AnimationWriter(int width, int height) : width_(width), height_(height) {}
  // The frame on the canvas as 8-bit RGBA.
  std::vector<uint8_t> canvas_rgba(int width, int height, const std::vector<uint16_t>& rgb565) const;
  int width_;
  int height_;
};

}  // namespace ctl
