/*
 * Implements a stack of screen roots in which only the top root is laid out, ticked, drawn and
 * given input. show_form and close_form keep entries_ in order and decide which roots are visible.
 * When an overlay is on top, the form beneath is kept as a picture in snapshot_, and render draws
 * it dimmed, with dim_ stepping each frame toward kOverlayDim and back to full brightness after
 * the overlay closes. A full-screen change can start a transition cloned from the root's
 * visibility animation and fed a copy of the old picture; while it runs, render draws only the
 * transition. tick stops walking the top form after kQuietFrames unchanged frames, and input, form
 * changes and set_redraw wake it again.
 */
#include "ui/element_form_stack.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/log.h"
#include "platform/clock.h"
#include "skin/text.h"
#include "ui/form.h"

namespace lv {
namespace {

// The number of most recent frame times averaged in the frame-time box.
constexpr size_t kFrameTimeCount = 20;

void fill_background(RenderSurface& surface) {
  const Size size = surface.size();
  fill(surface, {0, 0, size.width, size.height}, ElementFormStack::kBackground.red,
       ElementFormStack::kBackground.green, ElementFormStack::kBackground.blue);
}

void apply_brightness(RenderSurface& surface, int level) {
  if (level >= ElementFormStack::kFullBrightness) return;  // leaves every pixel as it is
  const Size size = surface.size();
  // Below kFullBrightness, the whole surface is scaled by the level; 128 is the dim used for
  // overlays.
  apply(surface, {0, 0, size.width, size.height}, brightness_op(level));
}

std::u16string ascii(const std::string& text) {
  // Widens each byte to one UTF-16 unit, which is enough for the ASCII digits and letters built
  // here.
  return std::u16string(text.begin(), text.end());
}

}  // namespace

ElementFormStack::ElementFormStack(FormStackHost* host)
    : host_(host), overlay_font_(get_font(FontDesc{10, 1, false, false, false, u"Tahoma"})) {}

ElementFormStack::~ElementFormStack() = default;

FormStackListener* ElementFormStack::listener() const {
  // With a host, the host's listener is used and set_listener has no effect.
  return host_ ? &host_->form_stack_listener() : listener_;
}

Size ElementFormStack::screen_size() const {
  // Once a frame has been drawn, its size wins; before that the host's client area is used, and
  // without a host, screen_ even if it is zero.
  if ((screen_.width > 0 && screen_.height > 0) || !host_) return screen_;
  return host_->client_size();
}

Size ElementFormStack::client_size() const {
  const Size client = host_ ? host_->client_size() : Size{};
  return client.width > 0 && client.height > 0 ? client : screen_size();
}

void ElementFormStack::lay_out(ScreenRoot& root) {
  const Size size = screen_size();
  layout_root(root, size.width, size.height);
}

void ElementFormStack::draw_into_snapshot(ScreenRoot& root) {
  // The snapshot is resized to the screen, filled with the background colour, and the root is laid
  // out at that size before it is drawn.
  snapshot_.recreate(screen_size());
  fill_background(snapshot_);
  lay_out(root);
  root.draw(snapshot_, {0, 0});
}

bool ElementFormStack::contains(const ScreenRoot& root) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.root == &root; });
}

void ElementFormStack::start_transition(std::unique_ptr<VisibilityAnimation> transition,
                                        RenderSurface& old_picture, int direction, ScreenRoot& picture_of) {
  lay_out(picture_of);
  picture_of.start_with_cache(*transition, &old_picture, direction);
  transition_ = std::move(transition);
}

void ElementFormStack::show_form(ScreenRoot& root, bool overlay, bool animate) {
  wake();
  // Showing an open form again would leave a second entry behind that
  // nothing ever closes: it leaves its old place first.
  if (contains(root)) {
    // The same root already on top as the same kind of form only needs a redraw.
    if (entries_.back().root == &root && entries_.back().overlay == overlay) {
      redraw_ = true;
      lay_out(root);
      return;
    }
    // Otherwise the root leaves without animation and is pushed again below, on top.
    close_form(root, false);
  }
  redraw_ = true;
  lay_out(root);
  // The first form appears without any transition.
  if (entries_.empty()) {
    root.set_visible(true);
  } else if (overlay) {
    // Pushing an overlay drops any running transition.
    transition_.reset();
    ScreenRoot& current = *entries_.back().root;
    // Over another overlay, the snapshot still holds the full-screen form beneath both, so it is
    // not taken again.
    if (!entries_.back().overlay) draw_into_snapshot(current);
    current.set_visible(false);
    root.set_visible_animated(true);
  } else {
    transition_.reset();
    std::unique_ptr<VisibilityAnimation> transition;
    if (animate && root.visibility_animation()) transition = root.visibility_animation()->clone();
    ScreenRoot& current = *entries_.back().root;
    // An overlay is being replaced by a full-screen form; with no transition, the snapshot is no
    // longer needed.
    if (entries_.back().overlay) {
      if (!transition) {
        snapshot_ = RenderSurface();
      } else {
        // The old picture is the screen as it stands: the dimmed form
        // beneath with the overlay on it.
        if (snapshot_.size() != screen_size()) {
          snapshot_.recreate(screen_size());
          fill_background(snapshot_);
        }
        // The snapshot is dimmed to the current level and the overlay is drawn over it, matching
        // what the screen shows now.
        apply_brightness(snapshot_, dim_);
        draw_element(current, snapshot_, {0, 0});
      }
      // The new full-screen form starts at full brightness.
      dim_ = kFullBrightness;
    } else if (transition) {
      draw_into_snapshot(current);
    }
    current.set_visible(false);
    root.set_visible(true);
    if (transition) {
      // The transition gets its own copy of the old picture; direction 1 marks a form being shown.
      RenderSurface old_picture(snapshot_.size());
      blit(snapshot_, old_picture, {0, 0}, copy_op());
      start_transition(std::move(transition), old_picture, 1, root);
    }
  }
  entries_.push_back({&root, overlay});
  // The listener hears of the form only once it is in the stack.
  if (FormStackListener* l = listener()) l->on_form_pushed(root.form());
}

bool ElementFormStack::close_form(ScreenRoot& root, bool animate) {
  wake();
  const auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.root == &root; });
  if (it == entries_.end()) return false;
  redraw_ = true;
  // The listener is told before the stack or the visibility of any form changes.
  if (FormStackListener* l = listener()) l->on_form_removed(root.form(), animate);
  // A form below the top is not visible, so it is hidden and erased without redrawing anything
  // else.
  if (it + 1 != entries_.end()) {
    root.set_visible(false);
    entries_.erase(it);
    return true;
  }
  const bool was_overlay = it->overlay;
  entries_.pop_back();
  // The stack is now empty: the transition and snapshot are dropped.
  if (entries_.empty()) {
    // A closed form is hidden, so that showing it again animates.
    transition_.reset();
    snapshot_ = RenderSurface();
    root.set_visible(false);
    return true;
  }
  transition_.reset();
  ScreenRoot& top = *entries_.back().root;
  // After an overlay closes, a full-screen form below is drawn directly, and render raises dim_
  // back up step by step.
  if (was_overlay) {
    root.set_visible(false);
    if (entries_.back().overlay) {
      top.set_visible_animated(true);  // the snapshot still holds the form beneath both
    } else {
      snapshot_ = RenderSurface();
      top.set_visible(true);
    }
  } else {
    std::unique_ptr<VisibilityAnimation> transition;
    if (animate && root.visibility_animation()) transition = root.visibility_animation()->clone();
    if (entries_.back().overlay) {
      // A full-screen form closed onto an overlay: the snapshot is redrawn from the nearest
      // full-screen form below; with none, it is left empty and render fills the background.
      const auto beneath =
          std::find_if(entries_.rbegin(), entries_.rend(), [](const Entry& e) { return !e.overlay; });
      if (beneath != entries_.rend())
        draw_into_snapshot(*beneath->root);
      else
        snapshot_ = RenderSurface();
      top.set_visible_animated(true);
    } else {
      top.set_visible(true);
      // The revealed form's picture is the one handed to the transition, played with direction -1
      // for a form being closed.
      if (transition) draw_into_snapshot(top);
    }
    if (transition) {
      // A copy: the overlay now on top still needs the snapshot under it.
      RenderSurface old_picture(snapshot_.size());
      blit(snapshot_, old_picture, {0, 0}, copy_op());
      start_transition(std::move(transition), old_picture, -1, root);
    }
    root.set_visible(false);
  }
  lay_out(top);
  return true;
}

bool ElementFormStack::needs_redraw(bool count_previous) {
  // An explicit request, or a dirty or not yet laid out top form, requires a frame.
  if (redraw_) return true;
  if (!entries_.empty()) {
    const ScreenRoot& top = *entries_.back().root;
    if (top.dirty() || top.layout_pending()) return true;
  }
  // count_previous also counts a frame that was needed last time.
  return count_previous && previous_needed_;
}

void ElementFormStack::take_screen_picture(const FrameTarget& picture) {
  // Taken only while no form is open; a missing or empty picture is ignored.
  if (!entries_.empty() || !picture.pixels || picture.width <= 0 || picture.height <= 0) return;
  Bitmap source(picture.width, picture.height, static_cast<int>(picture.stride), picture.pixels);
  RenderSurface from = RenderSurface::wrap(source);
  snapshot_.recreate({picture.width, picture.height});
  // The pixels are copied, so the caller's buffer is not kept after the call.
  blit(from, snapshot_, {0, 0}, copy_op());
}

void ElementFormStack::render_frame(const FrameTarget& target) {
  if (!target.pixels || target.width <= 0 || target.height <= 0) return;
  Bitmap bitmap(target.width, target.height, static_cast<int>(target.stride), target.pixels);
  RenderSurface surface = RenderSurface::wrap(bitmap);
  render(surface);
}

void ElementFormStack::render(RenderSurface& surface) {
  // Each real frame records its size, which screen_size reports from then on.
  if (surface.size().width > 0 && surface.size().height > 0) screen_ = surface.size();
  // Measured before redraw_ is cleared; previous_needed_ carries the answer to the next call.
  const bool frame_needed = needs_redraw(false);
  previous_needed_ = frame_needed;
  redraw_ = false;
  const bool overlay_on_top = top_is_overlay();
  if (transition_) {
    fill_background(surface);
    transition_->draw(surface, {0, 0});
  } else if (entries_.empty()) {
    fill_background(surface);
  } else {
    ScreenRoot& top = *entries_.back().root;
    lay_out(top);
    if (overlay_on_top) {
      // A snapshot of another size, for example after a turn, is replaced by the plain background.
      if (snapshot_.size() == surface.size())
        blit(snapshot_, surface, {0, 0}, copy_op());
      else
        fill_background(surface);
      apply_brightness(surface, dim_);
      if (dim_ != kOverlayDim) {
        redraw_ = true;
        // From 256 in steps of 16, the dim reaches 128 after 8 frames; redraw_ keeps frames coming
        // until then.
        dim_ = dim_ > kOverlayDim ? std::max(kOverlayDim, dim_ - kDimStep)
                                  : std::min(kOverlayDim, dim_ + kDimStep);
      }
    } else {
      fill_background(surface);  // where the form draws nothing
    }
    draw_element(top, surface, {0, 0});
  }
  if (!overlay_on_top) {
    // After an overlay closed, the screen brightens back step by step.
    apply_brightness(surface, dim_);
    if (dim_ != kFullBrightness) {
      redraw_ = true;
      // From 128 back to 256 in 8 frames of 16 each.
      dim_ = std::min(kFullBrightness, dim_ + kDimStep);
    }
  }
  if (logging_on()) draw_frame_time(surface, frame_needed);
}

std::u16string frame_time_text(const std::deque<uint32_t>& ticks, bool frame_needed, int64_t pixels) {
  // Example: ticks 0, 17, 33 give an average of 16.5 and the text "16.5 ms"; 1,234,567 pixels give
  // " 1234 Kp".
  if (ticks.size() < 2) return {};
  const double t = static_cast<double>(ticks.back() - ticks.front()) / static_cast<double>(ticks.size() - 1);
  const auto tenths = static_cast<long long>(std::floor(t * 10.0));
  std::u16string text = ascii(std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " ms");
  if (!frame_needed) text = u"[" + text + u"]";
  return text + ascii(" " + std::to_string(pixels / 1000) + " Kp");
}

void ElementFormStack::draw_frame_time(RenderSurface& surface, bool frame_needed) {
  frame_ticks_.push_back(platform::tick_count());
  while (frame_ticks_.size() > kFrameTimeCount) frame_ticks_.pop_front();
  // Darkens a 150 by 20 box in the corner so the text stays readable.
  apply(surface, {0, 0, 150, 20}, brightness_op(128));
  const std::u16string text = frame_time_text(frame_ticks_, frame_needed, RenderSurface::pixel_count());
  if (!text.empty()) {
    const double t = static_cast<double>(frame_ticks_.back() - frame_ticks_.front()) /
                     static_cast<double>(frame_ticks_.size() - 1);
    // Up to 20 ms the text is green; red rises up to 40 ms, green falls up to 60 ms, then it is
    // red. For example, 30 ms gives a red of 159.
    double red = 64, green = 255;
    if (t > 60) {
      red = 255, green = 64;
    } else if (t > 40) {
      red = 255, green = 64 + 191 * (1 - (t - 40) / 20);
    } else if (t > 20) {
      red = 64 + 191 * (t - 20) / 20;
    }
    draw_text(overlay_font_.get(), surface, static_cast<uint8_t>(red), static_cast<uint8_t>(green), 64, text,
              {0, 0}, {160, 20}, HAlign::center, VAlign::center, false);
  }
  // A frame that was not needed clears the history, so the next average starts fresh.
  if (!frame_needed) frame_ticks_.clear();
}

void ElementFormStack::tick(double seconds) {
  if (transition_) {
    transition_->update(seconds);
    // A finished transition asks for one more frame, which shows the form itself.
    if (transition_->finished()) transition_.reset();
    redraw_ = true;
    // The top form is not ticked while a transition plays.
    if (transition_) return;
  }
  if (entries_.empty()) return;
  ScreenRoot& top = *entries_.back().root;
  const bool changed = top.dirty() || top.layout_pending();
  // A held pointer keeps the form ticking so that long presses are timed.
  if (changed || pointer_held_) wake();
  if (asleep()) return;
  lay_out(top);
  top.tick(seconds);
  if (top.dirty() || top.layout_pending())
    wake();
  else
    ++quiet_frames_;
}

void ElementFormStack::pointer_move(const PointerEvent& event) {
  wake();
  if (!entries_.empty()) entries_.back().root->pointer_move({event.x, event.y});
}

bool ElementFormStack::pointer_event(const PointerEvent& event) {
  wake();
  pointer_held_ = event.down && !event.cancelled;
  // With no form open, the event counts as handled.
  return entries_.empty() || entries_.back().root->pointer_event(event);
}

bool ElementFormStack::text_input(const CharEvent& event) {
  wake();
  return entries_.empty() || entries_.back().root->text_input(event);
}

bool ElementFormStack::key_event(const KeyEvent& event) {
  wake();
  return entries_.empty() || entries_.back().root->key_event(event);
}

}  // namespace lv
