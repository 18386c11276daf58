/*
 * Builds a contact's face: the mask's size sets the photo asked of the book, the mask is copied
 * onto a surface of that size, and both go to framed_photo.
 */
#include "screens/contact_face.h"

#include "device/contacts.h"
#include "gfx/render_surface.h"
#include "gfx/row_op.h"
#include "home/icons/pim_icons.h"

namespace lv {

PictureRef contact_face(ContactBook& book, uint32_t oid, const PictureView& mask) {
  const Size size = mask.size();
  if (size.width <= 0 || size.height <= 0) return nullptr;
  const PictureRef photo = book.contact_photo(oid, size.width, size.height, 0, 0, 0);
  if (!photo) return nullptr;
  RenderSurface frame(size);
  if (!frame.target()) return nullptr;
  mask.draw(frame, {0, 0}, size, copy_op());
  return framed_photo(*photo, *frame.target());
}

}  // namespace lv
