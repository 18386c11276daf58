/*
 * Writes the device report as UTF-16LE. open creates or truncates the file and puts FF FE first.
 * Each write then appends the text's code units, low byte first. After any failed or short write
 * the handle is dropped, and later writes do nothing.
 */
#include "home/device_report.h"

#include <vector>

#include "base/paths.h"

namespace lv {

std::u16string DeviceReport::default_path() {
  return expand_path(u"%app_path%/device.log");
}

bool DeviceReport::open(std::u16string_view path) {
  file_ = platform::FileHandle::open(path, platform::FileAccess::write, platform::Disposition::create_always);
  if (!file_) return false;
  const uint8_t bom[2] = {0xFF, 0xFE};
  // If the byte-order mark cannot be written, the handle is dropped and open returns false.
  if (!file_->write(bom, sizeof bom)) file_.reset();
  return file_ != nullptr;
}

void DeviceReport::write(std::u16string_view text) {
  if (!file_ || text.empty()) return;
  std::vector<uint8_t> bytes;
  bytes.reserve(text.size() * 2);
  // Splitting by value makes the order fixed regardless of the host: u'A' (0x0041) becomes 41 00.
  for (char16_t c : text) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  // A report that cannot be written is given up rather than left half-kept.
  const auto written = file_->write(bytes.data(), bytes.size());
  if (!written || *written != bytes.size()) file_.reset();
}

}  // namespace lv
