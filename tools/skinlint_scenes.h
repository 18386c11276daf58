// The program's screens as the skin lint and the skin gallery show them:
// each screen's form node built from the skin and filled with sample data
// that strains a skin (long names, big counters, many pages), without a
// running program or a phone behind it.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gfx/render_surface.h"
#include "platform/device.h"
#include "platform/profile.h"
#include "skin/element.h"

namespace lv {
class Properties;
}

namespace skinlint {

struct SceneSpec {
  std::string_view name;     // "home", "lock", "contacts", ... (the gallery's file names)
  std::u16string_view node;  // the form's skin node
  // The part the lint checks, by id; empty: the whole top form. The lock
  // panel covers the home screen, whose own screen checks it.
  std::u16string_view checked = {};
};

// A fresh device made from this build's image in a folder of its own under
// the host's temporary folder: the lint's and the gallery's, so that neither
// reads skins an older device was made with. Current while it lives; the
// folder goes with it.
class ScratchDevice {
 public:
  ScratchDevice() = default;
  ScratchDevice(const ScratchDevice&) = delete;
  ScratchDevice& operator=(const ScratchDevice&) = delete;
  ~ScratchDevice();
  // False with `error` set when the folder or the device cannot be made.
  bool open(std::string& error);
  platform::Device* device() const { return device_.get(); }

 private:
  std::filesystem::path root_;
  std::unique_ptr<platform::Device> device_;
};

// The icons' clock stands still at a sample time (30 September 2026, 08:50),
// so that pictures of the screens do not change with the day.
void use_sample_clock();

// The profiles named (every one for none or "all"), each distinct screen
// (size and density) once, under its first profile's name; false with
// `error` set for an unknown name.
bool select_profiles(const std::vector<std::string>& names, std::vector<platform::DeviceProfile>& out,
                     std::string& error);

// Every screen, in the gallery's order.
std::span<const SceneSpec> scene_specs();
const SceneSpec* find_scene(std::string_view name);
// The skin nodes the screen is built from: its form and its lists' rows.
std::vector<std::u16string_view> scene_nodes(const SceneSpec& spec);

// A screen laid out at a size: its roots are drawn in order (a menu over the
// home screen), each filling the screen.
class Scene {
 public:
  Scene() = default;
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::vector<std::unique_ptr<lv::Element>>& roots() const { return roots_; }
  void draw(lv::RenderSurface& surface) const;

 private:
  friend std::unique_ptr<Scene> build_scene(lv::Properties&, const SceneSpec&, int, int, int);
  // The lists point at their providers: these go after the roots.
  std::vector<std::shared_ptr<void>> kept_;
  std::vector<std::unique_ptr<lv::Element>> roots_;
  // What hooks into the roots (the alphabet ruler) goes before them.
  std::vector<std::shared_ptr<void>> hooks_;
};

// Builds and lays out the screen on a `width` x `height` screen turned by
// `orientation` quarter turns; null when the skin has no node for it.
// Throws what loading a skin node throws (a node a form requires missing).
std::unique_ptr<Scene> build_scene(lv::Properties& properties, const SceneSpec& spec, int width, int height,
                                   int orientation);

}  // namespace skinlint
