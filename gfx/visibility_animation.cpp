/*
 * Runs show and hide transitions between two pictures: start takes over the old and new pictures'
 * bitmaps, update moves a progress value t between 0 and 1 by elapsed time, and draw renders the
 * frame for the current t. The base class holds the pictures, the direction and t; the scale,
 * slide and flip kinds differ in draw, and flip also works out its card geometry in start. Scale
 * and slide draw the new picture through op() and the old one with a plain copy, while flip writes
 * pixels directly. A kind is picked by name, and each new one is idle until start.
 */
#include "gfx/visibility_animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lv {

// Level 0 is the key operator, so the key colour in the new picture stays see-through until set_op
// replaces it.
VisibilityAnimation::VisibilityAnimation(double speed) : speed_(speed), op_(&translucency_op(0)) {}

VisibilityAnimation::~VisibilityAnimation() = default;

void VisibilityAnimation::start(RenderSurface* from, int direction, RenderSurface* to) {
  // Emptying both first means a null argument leaves that picture empty instead of keeping an
  // earlier run's bitmap; the swap then hands the caller the empty surface.
  from_ = RenderSurface();
  to_ = RenderSurface();
  if (from) from_.swap(*from);
  if (to) to_.swap(*to);
  // Any positive direction counts as forward. Direction 0 sets t to 1 and is finished at once;
  // update then returns early, so the pictures stay held until the next start or destruction.
  direction_ = direction > 0 ? 1 : direction < 0 ? -1 : 0;
  progress_ = direction < 1 ? 1.0 : 0.0;
}

void VisibilityAnimation::update(double seconds) {
  if (direction_ == 0) return;
  // Speed 1.0 forward over 0.1 s adds 0.5, so a run takes 0.2 s; pop and flip, at speed 0.5, take
  // 0.4 s.
  progress_ += speed_ * 5.0 * direction_ * seconds;
  const bool ended = direction_ > 0 ? progress_ >= 1.0 : progress_ <= 0.0;
  if (!ended) return;
  // t is clamped to the end it overshot before the pictures are dropped.
  progress_ = direction_ > 0 ? 1.0 : 0.0;
  direction_ = 0;
  from_ = RenderSurface();
  to_ = RenderSurface();
}

namespace {

// The new picture grows from the centre: by t^2 ("scale") or with an
// overshoot of about 1.24 at t = 2/3 ("pop").
class ScaleAnimation final : public VisibilityAnimation {
 public:
  explicit ScaleAnimation(bool pop) : VisibilityAnimation(pop ? 0.5 : 1.0), pop_(pop) {}
  std::unique_ptr<VisibilityAnimation> clone() const override {
    return std::make_unique<ScaleAnimation>(pop_);
  }

  void draw(RenderSurface& surface, Point position) override {
    // The old picture is copied unscaled first, so it shows behind the growing new one.
    blit(from_, surface, position, copy_op());
    const Size size = to_.size();
    if (size.width == 0 || size.height == 0) return;
    const double t = progress();
    const double a = 1.5 * std::numbers::pi * t;
    // Both curves give s = 0 at t = 0 and s = 1 at t = 1; for pop, a = 1.5π makes cos(a) zero at
    // the end.
    const double s = pop_ ? 1.0 - std::cos(a) / (a + 1.0) : t * t;
    const int w = static_cast<int>(size.width * s);
    const int h = static_cast<int>(size.height * s);
    // A 100-pixel-wide picture at s = 0.5 gets w = 50 and starts 25 pixels in.
    const Rect dst{position.x + (size.width - w) / 2, position.y + (size.height - h) / 2, w, h};
    blit_scaled(to_, surface, dst, {0, 0, size.width, size.height}, op());
  }

 private:
  bool pop_;
};

enum class Side { right, bottom, left, top };

// The new picture pushes the old one out, entering from one side.
class SlideAnimation final : public VisibilityAnimation {
 public:
  explicit SlideAnimation(Side side) : VisibilityAnimation(1.0), side_(side) {}
  std::unique_ptr<VisibilityAnimation> clone() const override {
    return std::make_unique<SlideAnimation>(side_);
  }

  void draw(RenderSurface& surface, Point position) override {
    const Size size = to_.size();
    const double u = 1.0 - progress();
    // The clip is the new picture's rectangle, and the old picture is placed by the new one's size
    // as well.
    ClipScope scope(surface, position, size);
    Point from_at = position;
    Point to_at = position;
    switch (side_) {
      case Side::right: {
        // Width 200 at t = 0.25: u = 0.75 and x = 150, so the new picture starts 150 pixels right
        // of position and the old one 50 pixels left; at t = 1 they sit at 0 and -200.
        const int x = static_cast<int>(u * size.width);
        from_at.x += x - size.width;
        to_at.x += x;
        break;
      }
      case Side::bottom: {
        const int y = static_cast<int>(u * size.height);
        from_at.y += y - size.height;
        to_at.y += y;
        break;
      }
      case Side::left: {
        // Mirrors the right and bottom cases with a negative offset: the new picture enters from
        // the negative side.
        const int x = static_cast<int>(u * -size.width);
        from_at.x += x + size.width;
        to_at.x += x;
        break;
      }
      case Side::top: {
        const int y = static_cast<int>(u * -size.height);
        from_at.y += y + size.height;
        to_at.y += y;
        break;
      }
    }
    blit(from_, surface, from_at, copy_op());
    blit(to_, surface, to_at, op());
  }

 private:
  Side side_;
};

struct Vec3 {
  double x, y, z;
};

Vec3 mix(const Vec3& a, const Vec3& b, double t) {
  return {(1 - t) * a.x + t * b.x, (1 - t) * a.y + t * b.y, (1 - t) * a.z + t * b.z};
}

// The card turns about its horizontal centre line, its top edge swinging
// towards the viewer and down; the old picture is its front, the new one its
// back. Drawn row by row as a textured trapezoid whose texture follows the depth.
class FlipAnimation final : public VisibilityAnimation {
 public:
  FlipAnimation() : VisibilityAnimation(0.5) {}
  std::unique_ptr<VisibilityAnimation> clone() const override { return std::make_unique<FlipAnimation>(); }

  void start(RenderSurface* from, int direction, RenderSurface* to) override {
    VisibilityAnimation::start(from, direction, to);
    // Coordinates are in units of the new picture's half height cy from its centre, at depth 2;
    // with focal length height_ in project_x and project_y, a picture at that depth projects at
    // its own size.
    const Size size = to_.size();
    width_ = size.width;
    height_ = size.height;
    const int cx = static_cast<int>(width_ * 0.5);
    const int cy = static_cast<int>(height_ * 0.5);
    if (cy == 0) return;  // nothing to turn
    const RenderSurface* pictures[2] = {&from_, &to_};
    for (int i = 0; i < 2; ++i) {
      const Size s = pictures[i]->size();
      // A 50-row old picture inside a 100-row new one gets y = -0.5 and half height 0.5, so both
      // top edges sit at -1 and both left edges at -cx / cy.
      const double y = static_cast<double>(s.height / 2 - cy) / cy;
      left_[i] = {static_cast<double>(-cx) / cy, y, 2.0};
      right_[i] = {static_cast<double>(s.width - cx) / cy, y, 2.0};
      half_height_[i] = s.height * 0.5 / cy;
    }
  }

  void draw(RenderSurface& surface, Point position) override {
    // Matches the cy == 0 return in start, where the geometry was not set.
    if (height_ / 2 == 0) return;
    const double t = progress();
    const Vec3 l = mix(left_[0], left_[1], t);
    const Vec3 r = mix(right_[0], right_[1], t);
    const double radius = (1 - t) * half_height_[0] + t * half_height_[1];
    const double theta = t * std::numbers::pi;
    // e points from the centre line to the bottom edge: straight down at t = 0, towards depth at t
    // = 0.5, straight up at t = 1.
    const Vec3 e{0.0, radius * std::cos(theta), radius * std::sin(theta)};
    // The edge of the pictures' top row (v = 0) and of their bottom row (v = 1).
    const double z_top = l.z - e.z;
    const double z_bottom = l.z + e.z;
    if (z_top <= kNearest || z_bottom <= kNearest) return;  // the edge reached the viewer
    // v / z and 1 / z are linear on screen, so dividing their interpolations gives a
    // perspective-correct v; the top row has v = 0, the bottom v = 1.
    Edge top{project_x(l.x, z_top), project_x(r.x, z_top), project_y(l.y - e.y, z_top), 0.0, 1.0 / z_top};
    Edge bottom{project_x(l.x, z_bottom), project_x(r.x, z_bottom), project_y(l.y + e.y, z_bottom),
                1.0 / z_bottom, 1.0 / z_bottom};
    // Once the turn passes edge-on, the bottom edge appears above the top one and the back, the
    // new picture, faces the viewer.
    const bool back = bottom.sy < top.sy;
    const RenderSurface& picture = back ? to_ : from_;
    const Bitmap* source = picture.target();
    if (!source || source->width() == 0 || source->height() == 0) return;
    const Edge& upper = back ? bottom : top;
    const Edge& lower = back ? top : bottom;
    const double span = lower.sy - upper.sy;
    // With equal sizes at t = 0.5 both edges project to the centre row, so span is zero and
    // nothing is drawn; NaN is dropped too.
    if (!(span > 0)) return;
    const double d_left = (lower.left - upper.left) / span;
    const double d_right = (lower.right - upper.right) / span;
    const double d_vz = (lower.vz - upper.vz) / span;
    const double d_iz = (lower.iz - upper.iz) / span;
    // Each row's values come from the upper edge plus i steps, which equals
    // adding the step per row but does not accumulate rounding errors.
    if (!(upper.sy > -1e9)) return;
    // Rows above the surface are skipped without visiting them.
    const int first = upper.sy < -1.0 ? static_cast<int>(std::floor(-1.0 - upper.sy)) : 0;
    for (int i = first;; ++i) {
      const double y = upper.sy + i;
      if (!(y < lower.sy) || y >= height_) break;
      // Truncation puts y = -0.5 on row 0; rows stop at the new picture's height, and draw_row
      // clips to the surface.
      const int index = static_cast<int>(y);
      if (index < 0 || index >= height_) continue;
      double v = (upper.vz + i * d_vz) / (upper.iz + i * d_iz);
      // When the back faces, upper is the bottom edge with v = 1, so flipping shows the new
      // picture upright with its row 0 on top.
      if (back) v = 1.0 - v;
      draw_row(surface, position, index, upper.left + i * d_left, upper.right + i * d_right, v, *source);
    }
  }

 private:
  static constexpr double kNearest = 1e-3;
  static constexpr double kRowBias = 1e-7;

  struct Edge {
    double left, right, sy, vz, iz;
  };

  double project_x(double x, double z) const { return x * height_ / z + width_ * 0.5; }
  double project_y(double y, double z) const { return y * height_ / z + height_ * 0.5; }

  void draw_row(RenderSurface& surface, Point position, int index, double left, double right, double v,
                const Bitmap& source) const {
    if (!(right > left)) return;
    const int first = static_cast<int>(left);
    const int start = std::max(first, 0);
    const int end = std::min(static_cast<int>(right), width_);
    if (end <= start) return;
    // u0 is the share of the span cut off left of column 0, so lookups start where the visible
    // part begins.
    const double u0 = first < 0 ? -first / (right - left) : 0.0;
    const int w = source.width();
    const int h = source.height();
    // A hair above the exact row, so that a picture drawn flat lands on itself.
    const int src_y = std::clamp(static_cast<int>(v * h + kRowBias), 0, h - 1);
    // 10-bit fixed point: a source 200 wide over a 100-column span gives step 2048, two source
    // columns per destination column.
    int64_t u = static_cast<int64_t>(w * u0 * 1024);
    const int64_t step = static_cast<int64_t>(w / (right - left) * 1024);
    // The card stays inside the surface and its clip.
    Bitmap* target = surface.target();
    const Rect drawable = surface.drawable();
    const int dst_y = position.y + index;
    if (!target || dst_y < drawable.y || dst_y >= drawable.bottom()) return;
    const int lo = drawable.x;
    const int64_t hi = drawable.right();
    const Pixel* src = source.row(src_y);
    Pixel* dst = target->row(dst_y);
    for (int column = start; column < end; ++column, u += step) {
      const int x = position.x + column;
      if (x < lo || x >= hi) continue;
      // Written directly, not through op(); the clamp keeps rounding at the span's ends inside the
      // source row.
      dst[x] = src[std::clamp<int64_t>(u >> 10, 0, w - 1)];
    }
  }

  // The new picture's size at start; it sets the projection and bounds the rows and columns drawn.
  int width_ = 0;
  int height_ = 0;
  Vec3 left_[2] = {};
  Vec3 right_[2] = {};
  double half_height_[2] = {};
};

}  // namespace

// Each call builds a new animation that stays finished until start; names match exactly, case
// included.
std::unique_ptr<VisibilityAnimation> make_visibility_animation(std::u16string_view name) {
  if (name == u"scale") return std::make_unique<ScaleAnimation>(false);
  if (name == u"pop") return std::make_unique<ScaleAnimation>(true);
  if (name == u"right") return std::make_unique<SlideAnimation>(Side::right);
  if (name == u"bottom") return std::make_unique<SlideAnimation>(Side::bottom);
  if (name == u"left") return std::make_unique<SlideAnimation>(Side::left);
  if (name == u"top") return std::make_unique<SlideAnimation>(Side::top);
  if (name == u"flip") return std::make_unique<FlipAnimation>();
  return nullptr;
}

}  // namespace lv
