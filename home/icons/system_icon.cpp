/*
 * Draws shell icons. ShellIcon copies its masked pixels onto a surface. SystemIconElement sizes
 * itself from the system's icon metrics and paints its icon through a scratch surface, so that the
 * pixels the icon changed can be marked opaque. size_ starts at the metric size; only set_hicon
 * with reset_size switches it to skin_size_, which load takes from the skin's design size.
 */
#include "home/icons/system_icon.h"

#include <algorithm>

#include "base/log.h"
#include "platform/profile.h"

namespace lv {

ShellIcon::ShellIcon(Size size, std::vector<Pixel> pixels, std::vector<uint8_t> mask)
    : size_(size), pixels_(std::move(pixels)), mask_(std::move(mask)) {
  // Negative sides count as 0. Both vectors are padded or cut to width times height (a 2 x 3 icon
  // keeps 6 entries), so draw can index them directly.
  const size_t n =
      static_cast<size_t>(std::max(0, size_.width)) * static_cast<size_t>(std::max(0, size_.height));
  pixels_.resize(n, 0);
  mask_.resize(n, 0);
}

void ShellIcon::draw(RenderSurface& surface, Point at) const {
  Bitmap* target = surface.target();
  if (!target) return;
  const Rect clip = surface.drawable();
  for (int y = 0; y < size_.height; ++y) {
    const int ty = at.y + y;
    // Rows and columns outside the drawable rect are skipped, so an icon partly off the surface is
    // clipped.
    if (ty < clip.y || ty >= clip.bottom()) continue;
    Pixel* row = target->row(ty);
    for (int x = 0; x < size_.width; ++x) {
      const int tx = at.x + x;
      const size_t i = static_cast<size_t>(y) * size_.width + x;
      if (tx >= clip.x && tx < clip.right() && mask_[i]) row[tx] = pixels_[i];
    }
  }
}

Size system_icon_size(int metric_width, int metric_height) {
  // Either metric alone being 0 is enough: 0 x 16 gives 32 x 32, not 32 x 16.
  if (metric_width == 0 || metric_height == 0) return {32, 32};
  return {metric_width, metric_height};
}

SystemIconElement::SystemIconElement() {
  const int w = platform::system_metric(platform::Metric::icon_width);
  const int h = platform::system_metric(platform::Metric::icon_height);
  log() << u"Icon GetSystemMetrics :" << w << u" " << h << u"\n";
  size_ = skin_size_ = system_icon_size(w, h);
  scratch_ = RenderSurface(size_);
  set_design_size({size_.width, size_.height});
}

void SystemIconElement::load(Properties& properties, NodeRecord record) {
  Element::load(properties, record);
  const Point design = design_size();
  // The skin's size is only remembered, and only when both sides are positive.
  if (design.x > 0 && design.y > 0) skin_size_ = {design.x, design.y};
  // Until an icon arrives the element keeps the system icon size.
  set_design_size({size_.width, size_.height});
}

void SystemIconElement::set_hicon(IconHandle icon, bool reset_size) {
  // Setting the same handle again neither resizes the element nor marks it dirty.
  if (icon == icon_) return;
  if (reset_size) size_ = skin_size_;
  icon_ = icon;
  set_design_size({size_.width, size_.height});
  invalidate_layout();
  mark_dirty();
  log() << u"make_dirty set_hicon\n";
}

void SystemIconElement::measure_width(Measure& range) {
  Element::measure_width(range);
  range.preferred = std::max(range.preferred, size_.width);
}

void SystemIconElement::measure_height(Measure& range) {
  Element::measure_height(range);
  range.preferred = std::max(range.preferred, size_.height);
}

void SystemIconElement::draw(RenderSurface& surface, Point origin) {
  Bitmap* target = surface.target();
  // Paints the smaller of the element's and the icon's sizes.
  const int w = std::min(width(), size_.width), h = std::min(height(), size_.height);
  if (!target || !icon_ || w <= 0 || h <= 0) return;
  scratch_.recreate(size_);
  Bitmap* own = scratch_.target();
  if (!own) return;
  // Only the part inside the clip and the target is read and written back.
  const Rect area = surface.drawable().intersected({origin.x, origin.y, w, h});
  if (area.empty()) return;
  const int x0 = area.x, x1 = static_cast<int>(area.right());
  const int y0 = area.y, y1 = static_cast<int>(area.bottom());
  // Copies what lies under the icon into the scratch bitmap at icon-relative positions, so the
  // icon draws over the real background.
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) own->set(x - origin.x, y - origin.y, target->at(x, y));
  icon_->draw(scratch_, {0, 0});
  for (int y = y0; y < y1; ++y) {
    Pixel* row = target->row(y);
    for (int x = x0; x < x1; ++x) {
      const Pixel p = own->at(x - origin.x, y - origin.y);
      // A pixel equal to the original goes back unchanged. Any other pixel gets kOpaqueBit, so
      // nothing the icon drew can match the transparent key.
      row[x] = p == row[x] ? p : static_cast<Pixel>(p | kOpaqueBit);
    }
  }
  log() << u"paint\n";
}

}  // namespace lv
