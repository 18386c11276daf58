/*
 * Draws a form opening from a point: the old picture is copied as it is, then the new one is
 * scaled by the square of the progress and placed so that its centre slides from point_ to its own
 * centre. At progress 0 the new picture is a dot at point_; at 1 it covers its place exactly.
 */
#include "ui/point_animation.h"

namespace lv {
namespace {

class PointAnimation final : public VisibilityAnimation {
 public:
  explicit PointAnimation(Point point) : VisibilityAnimation(1.0), point_(point) {}
  std::unique_ptr<VisibilityAnimation> clone() const override {
    return std::make_unique<PointAnimation>(point_);
  }

  void draw(RenderSurface& surface, Point position) override {
    blit(from_, surface, position, copy_op());
    const Size size = to_.size();
    if (size.width == 0 || size.height == 0) return;
    // Squaring makes the growth start slowly: at progress 0.5 the picture is a quarter of its size
    // each way.
    const double s = progress() * progress();
    const Size scaled{static_cast<int>(size.width * s), static_cast<int>(size.height * s)};
    const Point half{static_cast<int>(scaled.width * 0.5), static_cast<int>(scaled.height * 0.5)};
    const Point middle{static_cast<int>(size.width * 0.5), static_cast<int>(size.height * 0.5)};
    // Example: a 100 by 50 picture, point (10, 10) and s 0.25 give shift (-30, -11), so the 25 by
    // 12 box starts at (8, 8) from position.
    const Point shift{static_cast<int>((point_.x - middle.x) * (1.0 - s)),
                      static_cast<int>((point_.y - middle.y) * (1.0 - s))};
    const Rect dst{position.x + middle.x + shift.x - half.x, position.y + middle.y + shift.y - half.y,
                   scaled.width, scaled.height};
    blit_scaled(to_, surface, dst, {0, 0, size.width, size.height}, op());
  }

 private:
  Point point_;
};

}  // namespace

std::unique_ptr<VisibilityAnimation> make_point_animation(Point point) {
  return std::make_unique<PointAnimation>(point);
}

}  // namespace lv
