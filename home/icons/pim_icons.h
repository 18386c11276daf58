// The icons of the phone's calendar and contacts: the calendar icon with
// today's weekday and day and the number of coming appointments, and a
// contact's icon with the contact's photo in the skin's frame and its name.
#pragma once

#include <array>
#include <string>

#include "gfx/picture.h"
#include "home/icons/status_icons.h"

namespace lv {

class ImageElement;
class TextElement;

// Today's weekday and day of the month, and a badge with the appointments
// of today and the next two days; re-read on every tick.
class CalendarIcon final : public StateIcon {
 public:
  CalendarIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  void refresh() override;

 protected:
  // Opens the calendar screen while appointments are coming; otherwise
  // starts the calendar program on today's date.
  bool clicked() override;

 private:
  TextElement* weekday_ = nullptr;
  TextElement* day_ = nullptr;
  std::array<std::u16string, 7> weekday_names_;  // Monday first
};

// One contact: its photo framed by the skin's picture, or the skin's
// unknown face, and its name. Both are made when the icon is painted while
// the skin's picture still shows: the first time, and again after the
// contact changed.
class ContactIcon final : public KindIcon {
 public:
  // The photo's background where it does not fill the frame.
  static constexpr uint8_t kBackground[3] = {0xFF, 0xFF, 0xFF};

  ContactIcon(Properties& properties, const ItemRecord& item, const IconKind& kind);
  void draw(RenderSurface& surface, Point origin) override;
  void on_icon_event(const DocumentEvent& event) override;

 protected:
  bool clicked() override;

 private:
  void make_face();
  // Shows exactly one of the skin's picture, the face and the bad picture.
  void show_only(Element* shown);

  ImageElement* unknown_ = nullptr;
  PictureView frame_;         // the skin's picture of "image"
  PictureView unknown_face_;  // the skin's picture of "unknown"
};

// The photo seen through the frame, pixel by pixel: a key-coloured frame
// pixel stays the key; an opaque one (bit 0x0020) lets the photo's pixel
// through, marked opaque; any other (an edge, a shadow) is the frame's own.
// Both pictures must have the same size; null otherwise.
PictureRef framed_photo(const Picture& photo, const Bitmap& frame);

}  // namespace lv
