// Kinetic scrolling along one axis, the physics the lists and the home
// screen's pages share. `KineticScroll` is free scrolling: the content follows
// the finger, flies on after a fling, slows by friction and is turned back by
// springs where it went past its ends, then settles onto the end. `PageTurn`
// moves by whole pages: the finger drags the position, a release snaps it to
// a page and it glides there at a steady speed. Positions and bounds stay
// the caller's (a list's window of items shifts its own position); it says
// each time how far the content lies past its ends.
#pragma once

namespace lv {

// How far the content is pulled past its start and past its end (0: not past).
struct Overshoot {
  double start = 0.0;
  double end = 0.0;
  bool any() const { return start > 0.0 || end > 0.0; }
};

// Positions in pixels; a positive velocity moves the content towards higher
// positions (a list's content down).
class KineticScroll {
 public:
  static constexpr double kMaxFlingSpeed = 2000.0;  // pixels per second
  static constexpr double kSettleSpeed = 400.0;     // the content settles onto its end this fast

  double velocity() const { return velocity_; }
  void set_velocity(double velocity) { velocity_ = velocity; }
  bool moving() const { return velocity_ != 0.0; }

  // The part of a finger's step the content follows: all of it inside its
  // bounds, ever less the farther it is pulled past the end the step goes
  // away from, nothing half a `span` past it.
  static double follow(double step, Overshoot over, double span);
  // The finger lifts, the content moving at `velocity`: it flies on, at
  // most at kMaxFlingSpeed; past an end it stays and the spring takes over.
  void release(double velocity, Overshoot over);
  // One tick of friction (five times harder under a held finger) and of the
  // springs that turn back content flying further past an end.
  void slow(double seconds, Overshoot over, bool held);
  // The content at rest moves onto its end (`edge`) at kSettleSpeed.
  static double settle(double position, double edge, double seconds);

 private:
  double velocity_ = 0.0;
};

// Positions in pages, fractions between two; the caller wraps them into its
// ring of pages.
class PageTurn {
 public:
  static constexpr double kTurnSpeed = 4.0;  // pages per second
  // A release at least this fast (pages per second) goes on to the next page.
  static constexpr double kFlingSpeed = 1.0;

  double position() const { return position_; }
  double target() const { return target_; }
  bool turning() const { return position_ != target_; }
  // Both at once, without gliding.
  void jump(double position, double target) { position_ = position, target_ = target; }
  void set_target(double target) { target_ = target; }
  // Both by the same number of pages (pages taken out before the one in view).
  void shift(double pages) { position_ += pages, target_ += pages; }
  // The position follows the finger by `pages`, at half the speed outside
  // the first and last of `page_count` pages, and stays where it is put.
  void drag(double pages, int page_count);
  // The finger lifts at `velocity` pages per second (positive: on to the
  // next page): a fling goes to the next whole page in its direction,
  // anything slower to the nearest.
  void release(double velocity);
  // Glides towards the target at kTurnSpeed; true when it moved.
  bool glide(double seconds);

 private:
  double position_ = 0.0;
  double target_ = 0.0;
};

}  // namespace lv
