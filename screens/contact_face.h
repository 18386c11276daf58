// A contact's photo as the contact screens show it: fitted to the skin
// picture's size over black and seen through that picture as a mask.
#pragma once

#include <cstdint>

#include "gfx/picture.h"

namespace lv {

class ContactBook;

// Null when the contact has no photo, it cannot be decoded, or the mask is
// empty.
PictureRef contact_face(ContactBook& book, uint32_t oid, const PictureView& mask);

}  // namespace lv
