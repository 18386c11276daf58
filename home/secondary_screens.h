// The screens the home screen opens over itself: the applications and
// settings chooser, the task list, the contacts list and card, the calendar,
// the finder, the favorites and the gesture guide. The home screen makes one
// set with itself through a factory and keeps it for its whole life, so the
// screens (which build on the home screen's document and icons) plug in from
// above without the home screen knowing their classes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "gfx/geometry.h"

namespace lv {

class ElementFormStack;
class Properties;

// Which catalogue the chooser shows and which icon kind it adds.
enum class CatalogueMode { link, setting };

class SecondaryScreens {
 public:
  virtual ~SecondaryScreens() = default;
  // Each resets its screen and shows it; `at` is where the tapped icon sat.
  virtual void open_catalogue(CatalogueMode mode) = 0;
  virtual void open_task_list(Point at) = 0;
  virtual void open_contacts_list() = 0;
  // Opens the card when the contact is known.
  virtual void open_contact(int32_t id, Point at) = 0;
  virtual void open_calendar(Point at) = 0;
  virtual void open_finder() = 0;
  virtual void open_favorites() = 0;
  virtual void show_guide(bool on) = 0;
  virtual bool guide_showing() const = 0;
  // Closes every screen that shows, the guide as its own button would.
  virtual void close_all() {}
};

// `guide_done` runs when the user leaves the gesture guide.
using SecondaryScreensFactory = std::function<std::unique_ptr<SecondaryScreens>(
    Properties& properties, ElementFormStack& stack, std::function<void()> guide_done)>;

}  // namespace lv
