/*
 * Maps the platform's OEM string to a model number by prefix match against a fixed table, and
 * caches the answer per process in an atomic. The processor type comes from the identification
 * register, read with kernel mode switched on only for that read.
 */
#include "gfx/drivers/device_model.h"

#include <atomic>

#include "platform/display/display_hardware.h"
#include "platform/profile.h"
#include "platform/unicode.h"

namespace lv {
namespace {

struct Model {
  int id;
  std::u16string_view name;
};

// Compared in this order, each name as a prefix of the OEM string.
constexpr Model kModels[] = {
    {1, u"Compaq iPAQ H3800"}, {2, u"Compale P6C"},  {3, u"Typhoon"},      {4, u"Toshiba e310"},
    {5, u"Toshiba e330"},      {6, u"Toshiba e740"}, {7, u"Toshiba e750"}, {8, u"MotoQ"},
    {9, u"SGH-I320"},          {10, u"SGH-i601"},    {10, u"SGH-i607"},    {11, u"SAMSUNG SCH-i760"},
    {12, u"HTC VOYAGER"},      {13, u"ASUS M530w"},  {14, u"TechFaith"},
};

constexpr size_t kMaxOemInfo = 260;
std::atomic<int> cached{-1};

}  // namespace

// Only the first 260 characters are compared. The first table entry that is a case-insensitive
// prefix wins, so earlier entries take priority. An id-8 match on a string longer than 5
// characters yields 0 rather than trying later entries.
int model_of(std::u16string_view oem) {
  oem = oem.substr(0, kMaxOemInfo);
  for (const Model& m : kModels) {
    if (oem.size() < m.name.size() || !platform::iequals(oem.substr(0, m.name.size()), m.name)) continue;
    // The short name only stands for the model itself, not a longer one.
    if (m.id == 8 && oem.size() > 5) return 0;
    return m.id;
  }
  return 0;
}

// -1 means not yet found. forget_device_model puts it back, so the next call reads the OEM string
// again.
int device_model() {
  int model = cached.load();
  if (model < 0) {
    model = model_of(platform::oem_info());
    cached.store(model);
  }
  return model;
}

void forget_device_model() {
  cached.store(-1);
}

Processor processor_type(unsigned int id) {
  if ((id >> 16) == 0x6901) return Processor::strong_arm;
  if ((id >> 12) == 0x69052) return Processor::xscale;
  return Processor::other;
}

Processor device_processor() {
  const bool was = platform::display::set_kernel_mode(true);
  const unsigned int id = platform::display::read_processor_id();
  platform::display::set_kernel_mode(was);
  return processor_type(id);
}

}  // namespace lv
