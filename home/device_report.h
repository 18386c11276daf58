// The device report "%app_path%/device.log": a plain-text account of what
// the launcher found on the device (its model, the settings libraries and
// their applets, the programs of the Start menu). Created anew at every
// start as UTF-16LE after the bytes FF FE; each piece is written to the
// file as it is reported, so the file is readable while the program runs.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace lv {

class DeviceReport {
 public:
  // "%app_path%/device.log", expanded.
  static std::u16string default_path();

  // Truncates the file and writes the byte-order mark; false when it
  // cannot be created (the report then stays silent).
  bool open(std::u16string_view path);
  bool is_open() const { return file_ != nullptr; }
  void close() { file_.reset(); }
  // Writes the text as it stands ("\n" for a line break).
  void write(std::u16string_view text);

 private:
  std::unique_ptr<platform::FileHandle> file_;
};

}  // namespace lv
