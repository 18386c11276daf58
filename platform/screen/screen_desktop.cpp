// The desktop backend: an SDL2 window that shows the device's screen, with
// the mouse as the stylus and the keyboard as the phone's keys. SDL runs on
// a thread of its own, so the program's message loop never waits for it;
// input travels the same way lumivale-ctl's does (device_input.h).
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/keys.h"
#include "platform/profile.h"
#include "platform/screen/desktop_keys.h"
#include "platform/screen/device_input.h"
#include "platform/screen/inspector_overlay.h"
#include "platform/screen/screen.h"
#include "platform/screen/sdl_library.h"
#include "platform/window/window.h"

namespace platform {
namespace {

constexpr uint32_t kNoKey = 0;

uint32_t virtual_key_for(const SDL_Keysym& key) {
  return desktop_phone_key(key.sym, (key.mod & KMOD_SHIFT) != 0);
}

class DesktopBackend : public ScreenBackend {
 public:
  DesktopBackend(const DeviceProfile& profile, int zoom)
      : width_(profile.screen_width),
        height_(profile.screen_height),
        zoom_(zoom > 0 ? zoom : (profile.screen_width < 320 ? 2 : 1)),
        title_("Lumivale device - " + profile.name),
        frame_(static_cast<size_t>(width_) * height_, 0) {}

  ~DesktopBackend() override {
    stop_.store(true);
    wake();
    if (thread_.joinable()) thread_.join();
  }

  bool start(std::string* error) {
    thread_ = std::thread([this] { run(); });
    std::unique_lock lock(mutex_);
    started_cv_.wait(lock, [this] { return started_; });
    if (!ok_) {
      if (error) *error = error_;
      lock.unlock();
      thread_.join();
      return false;
    }
    return true;
  }

  const char* name() const override { return "desktop"; }

  void show_overlay(InspectorOverlay overlay) override {
    {
      std::lock_guard lock(mutex_);
      if (!inspecting_) return;  // an answer to a hover from before the inspector was turned off
      overlay_ = std::move(overlay);
      dirty_ = true;
    }
    wake();
  }

  void show(const uint16_t* pixels, int width, int height, size_t stride) override {
    if (width <= 0 || height <= 0) return;
    {
      std::lock_guard lock(mutex_);
      if (width != width_ || height != height_) {
        // The phone turned its screen: the window turns with it.
        width_ = width;
        height_ = height;
        frame_.assign(static_cast<size_t>(width_) * height_, 0);
        resized_ = true;
      }
      for (int row = 0; row < height; ++row) {
        std::memcpy(&frame_[static_cast<size_t>(row) * width_],
                    reinterpret_cast<const uint8_t*>(pixels) + static_cast<size_t>(row) * stride,
                    static_cast<size_t>(width) * 2);
      }
      dirty_ = true;
    }
    wake();
  }

 private:
  void wake() {
    if (!event_type_) return;
    SDL_Event e{};
    e.type = event_type_;
    sdl_->PushEvent(&e);
  }

  void report(bool ok, std::string error) {
    std::lock_guard lock(mutex_);
    ok_ = ok;
    error_ = std::move(error);
    started_ = true;
    started_cv_.notify_all();
  }

  void run() {
    std::string load_error;
    sdl_ = open_sdl_library(&load_error);
    if (!sdl_) {
      report(false, "SDL cannot be loaded: " + load_error);
      return;
    }
    sdl_->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (sdl_->Init(SDL_INIT_VIDEO) != 0) {
      report(false, std::string("SDL cannot start: ") + sdl_->GetError());
      return;
    }
    const std::string title = title_ + " " + std::to_string(width_) + "x" + std::to_string(height_);
    SDL_Window* window = sdl_->CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                            width_ * zoom_, height_ * zoom_, 0);
    SDL_Renderer* renderer = window ? sdl_->CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture* texture = renderer ? sdl_->CreateTexture(renderer, SDL_PIXELFORMAT_RGB565,
                                                          SDL_TEXTUREACCESS_STREAMING, width_, height_)
                                    : nullptr;
    if (!texture) {
      const std::string why = std::string("SDL window: ") + sdl_->GetError();
      if (renderer) sdl_->DestroyRenderer(renderer);
      if (window) sdl_->DestroyWindow(window);
      sdl_->Quit();
      report(false, why);
      return;
    }
    event_type_ = sdl_->RegisterEvents(1);
    report(true, {});
    dirty_ = true;
    std::map<SDL_Scancode, uint32_t> held;  // the key each pressed host key produced
    bool pressed = false;
    uint32_t last_look = 0;
    bool showing_other = false;
    while (!stop_.load()) {
      SDL_Event e;
      if (sdl_->WaitEventTimeout(&e, 100)) {
        do {
          handle(e, held, pressed);
        } while (sdl_->PollEvent(&e));
      }
      // The device's screen shows the foreground program: while another
      // process's window is in front, its picture is fetched ten times a second.
      if (sdl_->GetTicks() - last_look >= 100) {
        last_look = sdl_->GetTicks();
        const WindowHandle front = get_foreground_window();
        ScreenPicture other;
        const bool other_in_front = front && static_cast<pid_t>(front >> 32) != ::getpid();
        if (other_in_front && capture_screen(other) && other.width == width_ && other.height == height_) {
          sdl_->UpdateTexture(texture, nullptr, other.pixels.data(), width_ * 2);
          sdl_->RenderClear(renderer);
          sdl_->RenderCopy(renderer, texture, nullptr, nullptr);
          sdl_->RenderPresent(renderer);
          showing_other = true;
          continue;
        }
        if (showing_other) {
          showing_other = false;
          std::lock_guard lock(mutex_);
          dirty_ = true;  // this program is in front again
        }
      }
      if (showing_other) continue;
      bool draw = false;
      {
        std::lock_guard lock(mutex_);
        if (resized_) {
          resized_ = false;
          sdl_->DestroyTexture(texture);
          texture = sdl_->CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, width_,
                                        height_);
          sdl_->SetWindowSize(window, width_ * zoom_, height_ * zoom_);
          sdl_->SetWindowTitle(
              window, (title_ + " " + std::to_string(width_) + "x" + std::to_string(height_)).c_str());
          if (!texture) break;
        }
        if (dirty_) {
          if (inspecting_) {
            // The overlay goes on a copy: the device's picture stays as the program drew it.
            shown_ = frame_;
            draw_inspector_overlay(overlay_, shown_.data(), width_, height_);
          }
          sdl_->UpdateTexture(texture, nullptr, inspecting_ ? shown_.data() : frame_.data(), width_ * 2);
          dirty_ = false;
          draw = true;
        }
      }
      if (draw) {
        sdl_->RenderClear(renderer);
        sdl_->RenderCopy(renderer, texture, nullptr, nullptr);
        sdl_->RenderPresent(renderer);
      }
    }
    event_type_ = 0;
    if (texture) sdl_->DestroyTexture(texture);
    sdl_->DestroyRenderer(renderer);
    sdl_->DestroyWindow(window);
    sdl_->Quit();
  }

  void toggle_inspector() {
    bool on = false;
    {
      std::lock_guard lock(mutex_);
      inspecting_ = !inspecting_;
      on = inspecting_;
      overlay_ = InspectorOverlay{};
      dirty_ = true;
    }
    if (!on) {
      post_inspector_event(InspectorEvent::off, 0, 0);
      return;
    }
    int x = 0, y = 0;
    sdl_->GetMouseState(&x, &y);
    post_inspector_event(InspectorEvent::hover, x / zoom_, y / zoom_);
  }

  bool inspecting() {
    std::lock_guard lock(mutex_);
    return inspecting_;
  }

  void handle(const SDL_Event& e, std::map<SDL_Scancode, uint32_t>& held, bool& pressed) {
    // While the inspector is on the mouse points at elements: a click picks
    // one and never reaches the program as a tap.
    if (inspecting() && !pressed) {
      if (e.type == SDL_MOUSEMOTION) {
        post_inspector_event(InspectorEvent::hover, e.motion.x / zoom_, e.motion.y / zoom_);
        return;
      }
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (e.button.button == SDL_BUTTON_LEFT)
          post_inspector_event(InspectorEvent::pick, e.button.x / zoom_, e.button.y / zoom_);
        return;
      }
      if (e.type == SDL_MOUSEBUTTONUP) return;
    }
    switch (e.type) {
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.button == SDL_BUTTON_LEFT) {
          pressed = true;
          inject_pointer(PointerAction::down, e.button.x / zoom_, e.button.y / zoom_);
        }
        break;
      case SDL_MOUSEMOTION:
        if (pressed) inject_pointer(PointerAction::move, e.motion.x / zoom_, e.motion.y / zoom_);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && pressed) {
          pressed = false;
          inject_pointer(PointerAction::up, e.button.x / zoom_, e.button.y / zoom_);
        }
        break;
      case SDL_KEYDOWN: {
        if (e.key.keysym.sym == SDLK_F12) {
          if (!e.key.repeat) toggle_inspector();
          break;
        }
        uint32_t key = kNoKey;
        if (auto it = held.find(e.key.keysym.scancode); it != held.end()) {
          key = it->second;  // auto-repeat keeps the key of the first press
        } else {
          key = virtual_key_for(e.key.keysym);
          if (key != kNoKey) held[e.key.keysym.scancode] = key;
        }
        if (key != kNoKey) inject_key(key, true);
        break;
      }
      case SDL_KEYUP:
        if (auto it = held.find(e.key.keysym.scancode); it != held.end()) {
          inject_key(it->second, false);
          held.erase(it);
        }
        break;
      case SDL_QUIT:
        // The device is being switched off: ask this process's windows to close.
        for (const auto& w : top_level_windows()) {
          if (w.visible && w.process_id == static_cast<uint32_t>(::getpid()))
            post_message(w.window, msg::close);
        }
        break;
      case SDL_WINDOWEVENT: {
        std::lock_guard lock(mutex_);
        dirty_ = true;  // exposed or resized: draw again
        break;
      }
      default:
        break;
    }
  }

  int width_;  // as the screen is turned; under mutex_
  int height_;
  bool resized_ = false;
  const int zoom_;
  const std::string title_;
  std::mutex mutex_;
  std::condition_variable started_cv_;
  bool started_ = false;
  bool ok_ = false;
  std::string error_;
  std::vector<uint16_t> frame_;
  bool dirty_ = false;
  bool inspecting_ = false;          // under mutex_
  InspectorOverlay overlay_;         // under mutex_
  std::vector<uint16_t> shown_;      // the frame with the overlay, on the SDL thread
  const SdlLibrary* sdl_ = nullptr;  // set before event_type_, which wake() looks at first
  std::atomic<uint32_t> event_type_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

std::unique_ptr<ScreenBackend> make_desktop_backend(const DeviceProfile& profile, int zoom,
                                                    std::string* error) {
  // A video driver named outright ("kmsdrm", or "dummy" for tests) needs
  // no display server.
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if ((!display || !*display) && (!wayland || !*wayland) && (!driver || !*driver)) {
    if (error) *error = "no DISPLAY";
    return nullptr;
  }
  auto backend = std::make_unique<DesktopBackend>(profile, zoom);
  if (!backend->start(error)) return nullptr;
  return backend;
}

}  // namespace platform
