/*
 * Encodes screen frames of RGB565 pixels into an animated WebP or GIF held in memory. create picks
 * the writer for a format. The caller then calls add once per frame with increasing times and
 * calls finish once with the end time, which returns the whole file. The WebP writer converts each
 * frame to an RGBA canvas and hands it at once to libwebp's animation encoder. The GIF writer maps
 * pixels into a fixed palette and holds one frame back until the next time tells its delay, while
 * giflib writes through a callback into a string. Both writers clip frames to the canvas size
 * given at construction.
 */
#include "tools/animation_writer.h"

#include <gif_lib.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace ctl {
namespace {

// Scales a value of `bits` bits to 0..255, rounding to nearest by adding half the divisor. For 5
// bits, 31 gives 255 and 16 gives (4080+15)/31 = 132.
uint8_t expand(uint32_t value, int bits) {
  return static_cast<uint8_t>((value * 255 + ((1u << bits) - 1) / 2) / ((1u << bits) - 1));
}

class WebpWriter final : public AnimationWriter {
 public:
  WebpWriter(int width, int height) : AnimationWriter(width, height) {
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    // In libwebp a loop count of 0 plays the animation forever.
    options.anim_params.loop_count = 0;
    encoder_ = WebPAnimEncoderNew(width, height, &options);
    WebPConfigInit(&config_);
    config_.lossless = 1;
    config_.method = 1;    // fast: a frame is encoded while the next is due
    config_.quality = 25;  // lossless effort, not fidelity
  }
  ~WebpWriter() override { WebPAnimEncoderDelete(encoder_); }

  bool add(int width, int height, const std::vector<uint16_t>& rgb565, int64_t time_ms,
           std::string& error) override {
    // encoder_ is null when WebPAnimEncoderNew failed. The comma expression sets the error and
    // returns false.
    if (!encoder_) return error = "the WebP encoder could not be made", false;
    // The RGBA buffer always has the canvas size, so the picture is width_ by height_ with a
    // stride of width_*4, whatever size the frame had.
    const std::vector<uint8_t> rgba = canvas_rgba(width, height, rgb565);
    WebPPicture picture;
    if (!WebPPictureInit(&picture)) return error = "the WebP encoder is not usable", false;
    picture.use_argb = 1;
    picture.width = width_;
    picture.height = height_;
    bool ok = WebPPictureImportRGBA(&picture, rgba.data(), width_ * 4) &&
              WebPAnimEncoderAdd(encoder_, &picture, static_cast<int>(time_ms), &config_);
    WebPPictureFree(&picture);
    if (!ok) error = std::string("WebP: ") + WebPAnimEncoderGetError(encoder_);
    // Lossless frames of a phone screen are small; a rough count bounds the file.
    bytes_ += ok ? static_cast<size_t>(width_) * height_ / 8 : 0;
    return ok;
  }

  bool finish(int64_t end_ms, std::string& bytes, std::string& error) override {
    if (!encoder_) return error = "the WebP encoder could not be made", false;
    WebPData data;
    WebPDataInit(&data);
    // Adding a null frame at end_ms marks the end of the input, which gives the last frame its
    // duration; Assemble then builds the file.
    const bool ok = WebPAnimEncoderAdd(encoder_, nullptr, static_cast<int>(end_ms), nullptr) &&
                    WebPAnimEncoderAssemble(encoder_, &data);
    if (!ok) {
      error = std::string("WebP: ") + WebPAnimEncoderGetError(encoder_);
      return false;
    }
    // The bytes are copied out before WebPDataClear releases libwebp's buffer.
    bytes.assign(reinterpret_cast<const char*>(data.bytes), data.size);
    WebPDataClear(&data);
    return true;
  }

  size_t bytes_so_far() const override { return bytes_; }

 private:
  WebPAnimEncoder* encoder_ = nullptr;
  WebPConfig config_;
  size_t bytes_ = 0;
};

// Six levels of red, seven of green, six of blue.
constexpr int kReds = 6, kGreens = 7, kBlues = 6;

class GifWriter final : public AnimationWriter {
 public:
  GifWriter(int width, int height) : AnimationWriter(width, height) {
    int error = 0;
    // out_ is the user data and write is the sink, so giflib's output collects in out_. If the
    // open fails, gif_ stays null and ok_ stays false, and every later call reports an error.
    gif_ = EGifOpen(&out_, &GifWriter::write, &error);
    if (!gif_) return;
    EGifSetGifVersion(gif_, true);
    // Index (r*7+g)*6+b covers 6*7*6 = 252 entries, and the last four stay zero (black). A level
    // maps to 0..255 linearly: green 3 gives 3*255/6 = 127.
    std::array<GifColorType, 256> colours{};
    for (int r = 0; r < kReds; ++r)
      for (int g = 0; g < kGreens; ++g)
        for (int b = 0; b < kBlues; ++b)
          colours[static_cast<size_t>((r * kGreens + g) * kBlues + b)] = {
              static_cast<GifByteType>(r * 255 / (kReds - 1)),
              static_cast<GifByteType>(g * 255 / (kGreens - 1)),
              static_cast<GifByteType>(b * 255 / (kBlues - 1))};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    ok_ = map && EGifPutScreenDesc(gif_, width, height, 8, 0, map) == GIF_OK;
    GifFreeMapObject(map);
    // Played in a loop, as a screen recording is watched.
    static const GifByteType kLoop[] = {1, 0, 0};
    ok_ = ok_ && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
          EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_OK &&
          EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_OK && EGifPutExtensionTrailer(gif_) == GIF_OK;
  }
  ~GifWriter() override {
    if (gif_) EGifCloseFile(gif_, nullptr);
  }

  bool add(int width, int height, const std::vector<uint16_t>& rgb565, int64_t time_ms,
           std::string& error) override {
    // A frame's delay is known when the next one comes: each waits for it.
    if (!pending_.empty() && !put_pending(time_ms, error)) return false;
    // The frame is held as palette indices on a canvas that starts at index 0, black, so rows
    // beyond a smaller frame stay black.
    pending_.assign(static_cast<size_t>(width_) * height_, 0);
    const int w = std::min(width, width_), h = std::min(height, height_);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint16_t p = rgb565[static_cast<size_t>(y) * width + x];
        // Each channel is rounded to its palette level: red 31 gives (155+15)/31 = 5, and red 16
        // gives (80+15)/31 = 3. Green uses its 6 bits against 7 levels.
        const int r = ((p >> 11) * (kReds - 1) + 15) / 31;
        const int g = (((p >> 5) & 63) * (kGreens - 1) + 31) / 63;
        const int b = ((p & 31) * (kBlues - 1) + 15) / 31;
        pending_[static_cast<size_t>(y) * width_ + x] =
            static_cast<GifByteType>((r * kGreens + g) * kBlues + b);
      }
    pending_ms_ = time_ms;
    return true;
  }

  bool finish(int64_t end_ms, std::string& bytes, std::string& error) override {
    if (!pending_.empty() && !put_pending(end_ms, error)) return false;
    int code = 0;
    // gif_ is cleared so the destructor does not close it a second time. A failure anywhere
    // before, kept in ok_, also fails finish.
    const bool closed = gif_ && EGifCloseFile(gif_, &code) == GIF_OK;
    gif_ = nullptr;
    if (!closed || !ok_) return error = "the GIF could not be written", false;
    bytes = std::move(out_);
    return true;
  }

  size_t bytes_so_far() const override { return out_.size(); }

 private:
  // Appends giflib's output to the string passed as user data. Returning size tells giflib that
  // all of it was taken.
  static int write(GifFileType* gif, const GifByteType* data, int size) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
    return size;
  }

  // Writes the held frame, shown from pending_ms_ until until_ms, and empties pending_ whether or
  // not it succeeds.
  bool put_pending(int64_t until_ms, std::string& error) {
    if (!gif_ || !ok_) return error = "the GIF could not be started", false;
    GraphicsControlBlock control{};
    control.DisposalMode = DISPOSE_DO_NOT;
    control.TransparentColor = NO_TRANSPARENT_COLOR;
    // GIF delays are hundredths of a second; the rest is carried to the next frame.
    const int64_t shown = until_ms - pending_ms_ + carried_ms_;
    control.DelayTime = static_cast<int>(std::clamp<int64_t>(shown / 10, 1, 65535));
    carried_ms_ = shown - control.DelayTime * 10;
    GifByteType extension[4];
    EGifGCBToExtension(&control, extension);
    bool ok = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, 0, 0, width_, height_, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < height_; ++y)
      ok = EGifPutLine(gif_, pending_.data() + static_cast<size_t>(y) * width_, width_) == GIF_OK;
    pending_.clear();
    if (!ok) error = "the GIF encoder refused a frame";
    // ok_ stays false once any frame fails, so finish fails even if later frames were written.
    ok_ = ok_ && ok;
    return ok;
  }

  std::string out_;
  GifFileType* gif_ = nullptr;
  bool ok_ = false;
  std::vector<GifByteType> pending_;
  int64_t pending_ms_ = 0;
  // The milliseconds that the whole-hundredth delays have not yet shown; this value can be
  // negative.
  int64_t carried_ms_ = 0;
};

}  // namespace

std::optional<AnimationFormat> animation_format_for(const std::filesystem::path& file) {
  // The extension is lowercased, so Movie.GIF gives gif. A name without .webp or .gif, or with no
  // extension, gives nullopt.
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".webp") return AnimationFormat::webp;
  if (ext == ".gif") return AnimationFormat::gif;
  return std::nullopt;
}

// Any format other than webp gets the GIF writer.
std::unique_ptr<AnimationWriter> AnimationWriter::create(AnimationFormat format, int width, int height) {
  if (format == AnimationFormat::webp) return std::make_unique<WebpWriter>(width, height);
  return std::make_unique<GifWriter>(width, height);
}

std::vector<uint8_t> AnimationWriter::canvas_rgba(int width, int height,
                                                  const std::vector<uint16_t>& rgb565) const {
  // The canvas starts opaque black. The frame's rows are read with the frame's own width as stride
  // and written with the canvas width, so only the top-left overlap is copied.
  std::vector<uint8_t> rgba(static_cast<size_t>(width_) * height_ * 4, 0);
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  const int w = std::min(width, width_), h = std::min(height, height_);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint16_t p = rgb565[static_cast<size_t>(y) * width + x];
      uint8_t* out = &rgba[(static_cast<size_t>(y) * width_ + x) * 4];
      out[0] = expand(p >> 11, 5);
      out[1] = expand((p >> 5) & 63, 6);
      out[2] = expand(p & 31, 5);
    }
  return rgba;
}

}  // namespace ctl
