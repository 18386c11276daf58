// The device's built-in libraries. A program loads one by its file name and
// looks its functions up by name, as it would load a library of the phone;
// only what the device offers exists: "phone.dll" with "PhoneMakeCall"
// (see phone.h), "aygshell.dll" with the sound functions of models that have
// them (phone/sound.h) and "bthutil.dll" with the Bluetooth radio mode
// (phone/bluetooth.h). Any other name is a library file of the device (a
// ".dll" or ".cpl" in \Windows, or a device path): a host shared library,
// loaded with the host's dynamic loader and released when the Library goes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// Every function of a library is looked up as this type and cast back to
// its own type by the caller, who knows the function's signature.
using Procedure = void (*)();

class Library {
 public:
  // Null when the device has no library of that name (compared without
  // regard to case, with or without a folder). A name that is not built in
  // is looked for as a device file: a bare name in \Windows, else the path
  // as given; null when that file is missing or not a loadable library
  // (`error`, when given, then says why).
  static std::unique_ptr<Library> load(std::u16string_view file_name, std::string* error = nullptr);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // Null for a function the library does not have.
  Procedure find(std::string_view name) const;
  const std::u16string& name() const { return name_; }

 private:
  Library(std::u16string name, void* handle) : name_(std::move(name)), handle_(handle) {}
  std::u16string name_;
  void* handle_ = nullptr;  // the host loader's handle of a library file; null for built-ins
};

}  // namespace platform
