// "icon": the holder of a program's system icon. The shell's icons are
// pictures with a mask that the system draws into a bitmap; the holder
// copies what lies under it into its own bitmap, lets the icon draw there and
// copies the result back, marking every pixel the icon changed as opaque so
// that none of them can turn into the transparent key colour.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "gfx/bitmap.h"
#include "gfx/render_surface.h"
#include "skin/element.h"

namespace lv {

// An icon as the shell hands it out: colours and a mask of the same size.
// The document's icon list owns them; elements only point at them.
class ShellIcon {
 public:
  // `mask`: nonzero where the icon covers what is under it.
  ShellIcon(Size size, std::vector<Pixel> pixels, std::vector<uint8_t> mask);
  Size size() const { return size_; }
  // The system's normal drawing: covered pixels replaced, the rest kept.
  void draw(RenderSurface& surface, Point at) const;

 private:
  Size size_;
  std::vector<Pixel> pixels_;
  std::vector<uint8_t> mask_;
};
using IconHandle = const ShellIcon*;

// The size of a system icon from the metrics the system reports; a width or
// height of 0 gives 32 x 32.
Size system_icon_size(int metric_width, int metric_height);

class SystemIconElement : public Element {
 public:
  SystemIconElement();
  // Shows the icon (not owned). `reset_size` returns the element to the size
  // the skin gave it; otherwise it keeps the system icon size.
  void set_hicon(IconHandle icon, bool reset_size);
  IconHandle hicon() const { return icon_; }
  Size icon_size() const { return size_; }

  void load(Properties& properties, NodeRecord record) override;
  void draw(RenderSurface& surface, Point origin) override;
  void measure_width(Measure& range) override;
  void measure_height(Measure& range) override;

 private:
  IconHandle icon_ = nullptr;
  Size size_;
  Size skin_size_;
  RenderSurface scratch_;
};

}  // namespace lv
