// How the contacts and calendar tables tell the launcher document about
// changes it broadcasts: the document implements this and turns each call
// into its document event.
#pragma once

#include <cstdint>

namespace lv {

class PimListener {
 public:
  virtual ~PimListener() = default;
  // A contact changed: broadcast `contact_changed` with the oid in `id`.
  virtual void on_contact_changed(uint32_t oid) = 0;
};

}  // namespace lv
