// The zoom of a form that opens from a point of the screen: the picture grows
// out of the point while its centre travels to its place; run backwards it
// shrinks into the point.
#pragma once

#include <memory>

#include "gfx/visibility_animation.h"

namespace lv {

// `point` is in the picture's coordinates: for a form's root, the screen's.
std::unique_ptr<VisibilityAnimation> make_point_animation(Point point);

}  // namespace lv
