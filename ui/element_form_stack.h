// The toolkit's form stack: the forms that are open, bottom first. The top
// form gets the input and is drawn, alone or, when it is an overlay, over a
// dimmed picture (the snapshot) of the form beneath; showing and closing
// full-screen forms can play a transition made from the form's visibility
// animation.
//
//   ElementFormStack stack(&host);
//   stack.show_form(menu.root(), /*overlay=*/true, /*animate=*/true);
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "gfx/render_surface.h"
#include "gfx/visibility_animation.h"
#include "skin/color.h"
#include "skin/font.h"
#include "ui/form_stack.h"

namespace lv {

class ScreenRoot;

class ElementFormStack final : public FormStack {
 public:
  static constexpr Color kBackground{0, 0, 0, 255};
  static constexpr int kFullBrightness = 256;
  static constexpr int kOverlayDim = 128;
  static constexpr int kDimStep = 16;

  // The host's listener hears of every form shown and closed, and its client
  // area is the screen size until the first frame tells the real one.
  // Without a host (tests, tools) set them here.
  explicit ElementFormStack(FormStackHost* host = nullptr);
  ~ElementFormStack() override;

  void set_listener(FormStackListener* listener) { listener_ = listener; }
  void set_screen_size(Size size) { screen_ = size; }
  // The size of the last frame drawn (the host's client area before the
  // first one).
  Size screen_size() const;
  // The host's client area as it is now: after a turn it differs from the
  // last frame's size until the next frame, so a re-layout asks here.
  Size client_size() const;

  // Pushes the root; an overlay is drawn over the dimmed picture of the
  // form beneath. A root already in the stack leaves its old place first.
  void show_form(ScreenRoot& root, bool overlay, bool animate);
  // False, and nothing changed, when the root is not in the stack.
  bool close_form(ScreenRoot& root, bool animate);
  bool contains(const ScreenRoot& root) const;

  // Composes one frame into the surface: the transition, or the top form
  // over the dimmed snapshot, and the frame-time box while logging is on.
  void render(RenderSurface& surface);

  // ---- FormStack ------------------------------------------------------------
  bool empty() const override { return entries_.empty(); }
  void tick(double seconds) override;
  bool needs_redraw(bool count_previous) override;
  void set_redraw() override {
    redraw_ = true;
    wake();
  }
  // Frames in which nothing changed before the top form stops being ticked.
  static constexpr int kQuietFrames = 50;
  // Whether the last tick walked the top form's tree (tests and benchmarks).
  bool asleep() const override { return quiet_frames_ >= kQuietFrames && !transition_; }
  void render_frame(const FrameTarget& target) override;
  void pointer_move(const PointerEvent& event) override;
  bool pointer_event(const PointerEvent& event) override;
  bool text_input(const CharEvent& event) override;
  bool key_event(const KeyEvent& event) override;
  // Kept as the snapshot while the stack is empty: the first overlay dims
  // the screen as it was.
  void take_screen_picture(const FrameTarget& picture) override;

  // ---- state, for the forms and their tests -------------------------------
  size_t size() const { return entries_.size(); }
  // The open forms' roots, bottom first.
  ScreenRoot* root_at(size_t index) const { return entries_[index].root; }
  ScreenRoot* top() const { return entries_.empty() ? nullptr : entries_.back().root; }
  bool top_is_overlay() const { return !entries_.empty() && entries_.back().overlay; }
  const RenderSurface& snapshot() const { return snapshot_; }
  int dim_level() const { return dim_; }
  const VisibilityAnimation* transition() const { return transition_.get(); }

 private:
  struct Entry {
    ScreenRoot* root;
    bool overlay;
  };

  FormStackListener* listener() const;
  void lay_out(ScreenRoot& root);
  // The form's picture as it stands, over the background colour, even while
  // the form itself is hidden (covered by another).
  void draw_into_snapshot(ScreenRoot& root);
  void start_transition(std::unique_ptr<VisibilityAnimation> transition, RenderSurface& old_picture,
                        int direction, ScreenRoot& picture_of);
  void draw_frame_time(RenderSurface& surface, bool frame_needed);

  FormStackHost* host_;
  FormStackListener* listener_ = nullptr;
  Size screen_;
  std::vector<Entry> entries_;
  RenderSurface snapshot_;
  int dim_ = kFullBrightness;
  std::unique_ptr<VisibilityAnimation> transition_;
  bool redraw_ = true;
  bool previous_needed_ = false;
  // A screen on which nothing changed for kQuietFrames frames sleeps: its
  // tree is not walked until input, a form change, a redraw or a change made
  // from outside (a timer, the document) marks something. A held pointer
  // keeps it awake, since a long press is a matter of time alone.
  int quiet_frames_ = 0;
  bool pointer_held_ = false;
  void wake() { quiet_frames_ = 0; }
  std::deque<uint32_t> frame_ticks_;  // the last 20 rendered frames
  FontRef overlay_font_;
};

// The frame-time text: the average interval of the recorded frames as
// "16.6 ms" (in brackets when this frame was not needed) and the thousands
// of pixels held by surfaces; empty with fewer than two frames.
std::u16string frame_time_text(const std::deque<uint32_t>& ticks, bool frame_needed, int64_t pixels);

}  // namespace lv
