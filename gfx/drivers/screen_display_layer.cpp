/*
 * Adapts a Display to the DisplayLayer interface. Size, orientation, frame start and present pass
 * straight to the display, and the back buffer is handed out as a 16-bit pixel pointer with its
 * width, height and pitch.
 */
#include "gfx/drivers/screen_display_layer.h"

#include "gfx/drivers/display.h"

namespace lv {
namespace {

class ScreenDisplayLayer final : public DisplayLayer {
 public:
  explicit ScreenDisplayLayer(std::unique_ptr<Display> display) : display_(std::move(display)) {}
  int width() const override { return display_->width(); }
  int height() const override { return display_->height(); }
  int orientation() const override { return display_->orientation(); }
  bool begin_frame() override { return display_->begin_frame(); }
  FrameTarget back_buffer() override {
    Bitmap* bitmap = display_->back_buffer();
    // When the display has no back buffer, an empty FrameTarget is returned.
    if (!bitmap) return {};
    // The pitch is passed on as it is, in bytes per row, not in pixels.
    return {reinterpret_cast<uint16_t*>(bitmap->pixels()), bitmap->width(), bitmap->height(),
            static_cast<size_t>(bitmap->pitch())};
  }
  void present() override { display_->present(); }
  // The device has no game-input library: the all-keys mode the display
  // switches on already brings every key.
  void set_game_input(bool) override {}

 private:
  std::unique_ptr<Display> display_;
};

}  // namespace

std::unique_ptr<DisplayLayer> open_screen_display_layer(platform::WindowHandle window,
                                                        DisplayParameters& parameters) {
  // A null from Display::Create is passed on, so the caller gets null when no display opened.
  std::unique_ptr<Display> display = Display::Create(window, parameters);
  if (!display) return nullptr;
  return std::make_unique<ScreenDisplayLayer>(std::move(display));
}

}  // namespace lv
