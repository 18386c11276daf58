/*
 * Keeps several child states, of which only the current one is visible. A state is switched by
 * index or cycled on a timer in movie mode. insert_child keeps states_ in step with the children
 * and stores each state's "delay". A child that is a button gets a Relay, which consumes its
 * clicks and forwards its drags to the element's listener. set_state and next_state change the
 * shown state and tell the listener. tick advances the state while movie mode is on and the
 * element is on screen.
 */
#include "ui/multinode_element.h"

#include <cstdlib>

#include "platform/unicode.h"
#include "skin/properties.h"

namespace lv {

// Listens to a state that is a button and passes its drags on.
class MultiNodeElement::Relay final : public ButtonListener, public GeometryObserver {
 public:
  explicit Relay(MultiNodeElement& owner) : owner_(owner) {}
  // Clicks are consumed without any action. Only drags reach the listener, with the owner as the
  // element.
  bool on_click(ButtonElement&, Point) override { return true; }
  Point on_drag(ButtonElement&, Point position, Point delta) override {
    return owner_.listener_ ? owner_.listener_->on_drag(owner_, position, delta) : Point{};
  }
  void on_width(Element&, int32_t) override {}
  void on_height(Element&, int32_t) override {}

 private:
  MultiNodeElement& owner_;
};

MultiNodeElement::MultiNodeElement() = default;
MultiNodeElement::~MultiNodeElement() {
  // Buttons that outlive the relays (none: they are children) must not call them.
  for (const State& s : states_)
    if (auto* b = dynamic_cast<ButtonElement*>(s.element))
      b->set_listener(nullptr), b->set_geometry_observer(nullptr);
}

void MultiNodeElement::insert_child(ElementPtr child, size_t index, Properties& properties, NodeRecord record,
                                    std::u16string_view type_name) {
  // The index is clamped to the end.
  index = std::min(index, child_count());
  Element* c = child.get();
  // Only the first child inserted starts visible.
  if (child_count() > 0) c->set_visible(false);
  double delay = -1.0;
  if (record) {
    static const std::u16string kEmpty;
    const std::u16string& text = properties.get_string(record, u"delay", kEmpty);
    // Any text that strtod cannot read gives 0. -1 stands for the element's default delay.
    if (!text.empty()) delay = std::strtod(platform::to_utf8(text).c_str(), nullptr);
  }
  if (auto* button = dynamic_cast<ButtonElement*>(c)) {
    relays_.push_back(std::make_unique<Relay>(*this));
    button->set_listener(relays_.back().get());
    button->set_geometry_observer(relays_.back().get());
  }
  // States share the children's positions.
  states_.insert(states_.begin() + static_cast<ptrdiff_t>(index), State{c, delay});
  Element::insert_child(std::move(child), index, properties, record, type_name);
}

ElementPtr MultiNodeElement::remove_child(Element* child, size_t index) {
  ElementPtr removed = Element::remove_child(child, index);
  if (!removed) return removed;
  if (index < states_.size()) states_.erase(states_.begin() + static_cast<ptrdiff_t>(index));
  // Wraps the current index onto the shorter list. For example, with 3 states and current 2,
  // removing one leaves 2 % 2 = 0.
  current_ = states_.empty() ? 0 : current_ % states_.size();
  show_current();
  return removed;
}

void MultiNodeElement::load(Properties& properties, NodeRecord record) {
  Element::load(properties, record);
  movie_ = properties.get_integer(record, u"movie", 0) != 0;
  static const std::u16string kEmpty;
  const std::u16string& key = properties.get_string(record, u"text", kEmpty);
  if (!key.empty()) {
    const std::u16string text = properties.text(key);
    // Only the button states present at this point get the text.
    for (const State& s : states_)
      if (auto* b = dynamic_cast<ButtonElement*>(s.element)) b->set_button_text(text);
  }
}

void MultiNodeElement::show_current() {
  for (size_t i = 0; i < states_.size(); ++i) states_[i].element->set_visible(i == current_);
}

void MultiNodeElement::set_state(size_t index, bool by_user) {
  // Choosing the shown state or an out-of-range index does nothing, and the listener is not
  // called.
  if (index == current_ || index >= states_.size()) return;
  current_ = index;
  show_current();
  if (listener_) listener_->on_state_changed(*this, by_user);
}

void MultiNodeElement::next_state(bool by_user) {
  // Wraps around: with 3 states, 2 goes to 0.
  if (!states_.empty()) set_state((current_ + 1) % states_.size(), by_user);
}

void MultiNodeElement::tick(double seconds) {
  Element::tick(seconds);
  if (!movie_ || !on_screen() || states_.empty()) return;
  elapsed_ += seconds;
  const double delay = states_[current_].delay < 0 ? default_delay_ : states_[current_].delay;
  if (elapsed_ >= delay) {
    // Subtracting keeps the overrun for the next state. With a delay of 0.5 and 0.6 elapsed, 0.1
    // carries over. A tick advances at most one state.
    elapsed_ -= delay;
    next_state(false);
  }
}

}  // namespace lv
