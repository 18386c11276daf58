/*
 * Parses the options shared by every command and opens the simulated device they name.
 * parse_common and open_device both ask device_choice_error, which rejects an empty --device or an
 * empty LUMIVALE_DEVICE. open_device then resolves the root folder, refuses a named device whose
 * folder and parent are both missing unless --create is given, opens the device and makes it
 * current.
 */
#include "tools/cli.h"

#include <cstdlib>
#include <filesystem>

namespace cli {

const char* device_choice_error(const std::optional<std::string>& device) {
  // A given --device decides the matter, and the environment is read only without one. An unset
  // variable is no error and means the default device.
  if (device) return device->empty() ? kEmptyDeviceError : nullptr;
  const char* env = std::getenv("LUMIVALE_DEVICE");
  return env && !*env ? kEmptyDeviceEnvError : nullptr;
}

bool parse_common(int argc, char** argv, CommonOptions& options, std::string& error) {
  bool options_done = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // After "--" every argument, even one that looks like an option, goes to rest.
    if (options_done) {
      options.rest.push_back(arg);
    } else if (arg == "--") {
      options_done = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else if (arg == "--create") {
      options.create = true;
    } else if (arg == "--device") {
      if (i + 1 >= argc) {
        error = "--device needs a folder";
        return false;
      }
      options.device = argv[++i];
      if (options.device->empty()) {
        error = kEmptyDeviceError;
        return false;
      }
    } else if (arg.rfind("--device=", 0) == 0) {
      // Nine characters skip the "--device=" prefix.
      options.device = arg.substr(9);
      if (options.device->empty()) {
        error = kEmptyDeviceError;
        return false;
      }
    } else {
      options.rest.push_back(arg);
    }
  }
  // --help and --version return before the device check, so they work even with an empty
  // LUMIVALE_DEVICE.
  if (options.help || options.version) return true;
  if (const char* problem = device_choice_error(options.device)) {
    error = problem;
    return false;
  }
  return true;
}

std::unique_ptr<platform::Device> open_device(const CommonOptions& options, std::string& error) {
  if (const char* problem = device_choice_error(options.device)) {
    error = problem;
    return nullptr;
  }
  const std::filesystem::path root = platform::resolve_device_root(options.device);
  const char* env = std::getenv("LUMIVALE_DEVICE");
  // For a named device that lacks --create, a root is refused only when neither it nor its parent
  // exists. With the error_code overloads, a filesystem error counts as not existing instead of
  // throwing.
  if ((options.device || (env && *env)) && !options.create) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(root, ec).parent_path();
    if (!std::filesystem::exists(root, ec) && !std::filesystem::is_directory(folder, ec)) {
      error = "no device at " + root.string() + ", and the folder " + folder.string() +
              " does not exist either (a mistyped path?); --create lays out a new device there";
      return nullptr;
    }
  }
  auto device = platform::Device::open(root, platform::default_device_image(), &error);
  // The pointer given to set_current belongs to the returned unique_ptr.
  if (device) platform::Device::set_current(device.get());
  return device;
}

std::string version_line(const std::string& name) {
  return name + " " + LUMIVALE_VERSION;
}

}  // namespace cli
