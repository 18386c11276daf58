#include "platform/device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "platform/diag.h"
#include "platform/pim/pim_transfer.h"
#include "platform/registry.h"
#include "platform/shell.h"
#include "platform/unicode.h"

#ifndef LUMIVALE_DEFAULT_DEVICE_IMAGE
#define LUMIVALE_DEFAULT_DEVICE_IMAGE ""
#endif

namespace platform {
namespace fs = std::filesystem;
namespace {

std::atomic<Device*> current_device{nullptr};

constexpr const char* kCreatedMarker = "device.created";

// Holds an exclusive lock on a file while a device is laid out, so that two
// processes starting on a new root at once do not both copy the image.
class FileLock {
 public:
  explicit FileLock(const fs::path& file) : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Copies one file beside its target and renames it into place, so that a
// lay-out killed midway leaves each file whole or absent.
bool copy_whole(const fs::path& from, const fs::path& to, std::error_code& ec) {
  const fs::path part = to.parent_path() / ("." + to.filename().string() + ".layout");
  fs::copy_file(from, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(part, to, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(part, ignored);
  }
  return !ec;
}

// Copies the image's file tree. It runs only while the device's completion
// mark is missing, so everything is copied again: a file an interrupted
// lay-out left behind may be cut short.
bool copy_tree(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  fs::create_directories(to, ec);
  for (fs::recursive_directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), from, ec);
    if (ec) break;
    if (it->path().filename() == ".keep") continue;  // keeps empty folders in git
    const fs::path target = to / rel;
    if (it->is_directory(ec)) {
      fs::create_directories(target, ec);
    } else if (!ec) {
      copy_whole(it->path(), target, ec);
    }
    if (ec) break;
  }
  if (ec && error) *error = "cannot copy the device image " + from.string() + ": " + ec.message();
  return !ec;
}

bool lay_out(const fs::path& root, const fs::path& image, std::string* error) {
  std::error_code ec;
  if (!fs::is_directory(image / "fs", ec)) {
    if (error) *error = "the device image " + image.string() + " has no fs folder";
    return false;
  }
  if (!copy_tree(image / "fs", root / "fs", error)) return false;
  auto registry = Registry::open(root / "system" / "registry.db");
  if (!registry->usable()) {
    if (error) *error = "cannot create the registry store in " + (root / "system").string();
    return false;
  }
  std::ifstream in(image / "registry.reg", std::ios::binary);
  if (in) {
    std::stringstream text;
    text << in.rdbuf();
    std::vector<std::string> problems;
    import_reg_text(*registry, text.str(), &problems);
    for (const auto& p : problems) diag("device image", (image / "registry.reg").string() + " " + p);
  }
  pim::lay_out_samples(root / "system" / "pim.db", image);
  std::ofstream(root / "system" / kCreatedMarker) << "1\n";
  return true;
}

}  // namespace

Device::Device(fs::path root) : root_(std::move(root)) {
  static std::atomic<uint64_t> next_serial{1};
  serial_ = next_serial++;
}
Device::~Device() {
  Device* self = this;
  current_device.compare_exchange_strong(self, nullptr);
}

Device* Device::current() {
  return current_device.load();
}
void Device::set_current(Device* device) {
  current_device.store(device);
}

std::unique_ptr<Device> Device::open(const fs::path& root_in, const fs::path& image, std::string* error) {
  std::error_code ec;
  fs::create_directories(root_in / "system", ec);
  if (ec) {
    if (error) *error = "cannot create the device root " + root_in.string() + ": " + ec.message();
    return nullptr;
  }
  const fs::path root = fs::canonical(root_in, ec);
  if (ec) {
    if (error) *error = "cannot resolve the device root " + root_in.string() + ": " + ec.message();
    return nullptr;
  }
  if (!fs::exists(root / "system" / kCreatedMarker)) {
    const FileLock lock(root / "system" / "layout.lock");
    if (!fs::exists(root / "system" / kCreatedMarker) && !lay_out(root, image, error)) return nullptr;
  }
  std::unique_ptr<Device> device(new Device(root));
  device->registry_ = Registry::open(root / "system" / "registry.db");
  device->shell_ = std::make_unique<Shell>(root / "system" / "shell.log");
  return device;
}

std::unique_ptr<Device> Device::open_existing(const fs::path& root_in, std::string* error) {
  std::error_code ec;
  const fs::path root = fs::canonical(root_in, ec);
  if (ec || !fs::exists(root / "system" / kCreatedMarker, ec)) {
    if (error) *error = "no device at " + root_in.string();
    return nullptr;
  }
  std::unique_ptr<Device> device(new Device(root));
  device->registry_ = Registry::open(root / "system" / "registry.db");
  device->shell_ = std::make_unique<Shell>(root / "system" / "shell.log");
  return device;
}

bool Device::check_writable(std::string* error) const {
  auto refuse = [&](const fs::path& what, int err) {
    if (error)
      *error = "the device at " + root_.string() + " cannot be written (" + what.string() + ": " +
               std::strerror(err) + ")";
    return false;
  };
  // Trying is the only sure test: permissions, a read-only mount and the
  // privileges of the caller all play a part.
  for (const fs::path& dir : {fs_root(), system_dir(), system_dir() / "run"}) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) return refuse(dir, ec.value());
    const fs::path probe = dir / (".write-test." + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return refuse(dir, errno);
    ::close(fd);
    ::unlink(probe.c_str());
  }
  // The registry is asked, never opened: this process already holds a SQLite
  // connection to it, and closing any other descriptor of that file would drop
  // the connection's POSIX locks, so another process could take itself for the
  // last user and delete the write-ahead log under us.
  const fs::path store = system_dir() / "registry.db";
  if (::faccessat(AT_FDCWD, store.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT)
    return refuse(store, errno);
  return true;
}

std::optional<fs::path> Device::host_path(std::u16string_view device_path) const {
  std::vector<std::u16string> parts;
  size_t start = 0;
  while (start <= device_path.size()) {
    size_t end = device_path.find_first_of(u"\\/", start);
    if (end == std::u16string_view::npos) end = device_path.size();
    const std::u16string_view part = device_path.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (parts.empty()) return std::nullopt;  // would climb above the device root
      parts.pop_back();
      continue;
    }
    if (part.find(u'\0') != std::u16string_view::npos) return std::nullopt;
    parts.emplace_back(part);
  }
  fs::path host = fs_root();
  // Mostly the path is there as written: one look at the whole of it
  // instead of one per name.
  {
    fs::path exact = host;
    for (const auto& part : parts) exact /= to_utf8(part);
    struct stat st {};
    if (::lstat(exact.c_str(), &st) == 0) return exact;
  }
  bool parent_exists = true;
  for (const auto& part : parts) {
    const std::string name = to_utf8(part);
    fs::path exact = host / name;
    struct stat st {};
    if (parent_exists && ::lstat(exact.c_str(), &st) != 0) {
      // Not there in this case: look for the name in another case.
      parent_exists = false;
      std::error_code ec;
      for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
        if (iequals(from_utf8(it->path().filename().string()), part)) {
          exact = it->path();
          parent_exists = true;
          break;
        }
      }
    }
    host = std::move(exact);
  }
  return host;
}

fs::path default_device_root() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  fs::path base;
  if (xdg && *xdg) {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = fs::path(home && *home ? home : "/tmp") / ".local" / "share";
  }
  return base / "lumivale" / "devices" / "default";
}

fs::path resolve_device_root(const std::optional<std::string>& flag_value) {
  if (flag_value && !flag_value->empty()) return *flag_value;
  const char* env = std::getenv("LUMIVALE_DEVICE");
  if (env && *env) return env;
  return default_device_root();
}

fs::path default_device_image() {
  const char* env = std::getenv("LUMIVALE_DEVICE_IMAGE");
  if (env && *env) return env;
  return LUMIVALE_DEFAULT_DEVICE_IMAGE;
}

}  // namespace platform
