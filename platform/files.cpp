/*
 * Implements the device file API on top of POSIX calls. Every device path is turned into a host
 * path through the current Device, and every path-taking call fails (nullptr, nullopt or false)
 * when no host path comes back. FileHandle wraps one descriptor, opened with flags derived from
 * FileAccess and Disposition and closed on destruction. find_files and file_information build
 * FindData from stat results. Links are checked against the canonical device root, so a caller can
 * tell which entries lead outside it. The whole-file helpers are built on FileHandle.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/device.h"
#include "platform/unicode.h"

namespace platform {
namespace fs = std::filesystem;
namespace {

// Gives no host path when there is no current device; otherwise it returns whatever the device's
// host_path gives.
std::optional<fs::path> resolve(std::u16string_view path) {
  Device* device = Device::current();
  if (!device) return std::nullopt;
  return device->host_path(path);
}

FileTime to_file_time(const timespec& ts) {
  return unix_to_local_file_time(ts.tv_sec, ts.tv_nsec);
}

FindData find_data_of(const std::u16string& name, const struct stat& st) {
  FindData d;
  d.name = name;
  d.is_directory = S_ISDIR(st.st_mode);
  // Folders report size 0. The clamp below keeps the creation time no later than the last write,
  // because a chmod or rename can move the change time past the modification time.
  d.size = d.is_directory ? 0 : static_cast<uint64_t>(st.st_size);
  // The host keeps no creation time portably; the change time is the closest.
  d.creation_time = to_file_time(st.st_ctim);
  d.last_write_time = to_file_time(st.st_mtim);
  if (d.creation_time > d.last_write_time) d.creation_time = d.last_write_time;
  d.volume = static_cast<uint64_t>(st.st_dev);
  d.file_id = static_cast<uint64_t>(st.st_ino);
  return d;
}

// The device's file system as the host resolves it; empty without a device.
fs::path device_fs_root() {
  Device* device = Device::current();
  std::error_code ec;
  // Made canonical so it compares component by component with the canonical targets in
  // inside_device. Any error gives an empty path, which inside_device treats as outside.
  fs::path root = device ? fs::canonical(device->fs_root(), ec) : fs::path();
  return ec ? fs::path() : root;
}

// Whether `host`, every link followed, lies inside `root` (device_fs_root).
bool inside_device(const fs::path& host, const fs::path& root) {
  if (root.empty()) return false;
  std::error_code ec;
  const fs::path target = fs::canonical(host, ec);
  if (ec) return false;
  auto t = target.begin();
  // Every root component must match in turn, so /dev/fs2/a is not inside /dev/fs even though the
  // strings share a prefix.
  for (auto r = root.begin(); r != root.end(); ++r, ++t)
    if (t == target.end() || *t != *r) return false;
  return true;
}

}  // namespace

std::unique_ptr<FileHandle> FileHandle::open(std::u16string_view path, FileAccess access,
                                             Disposition disposition) {
  const auto host = resolve(path);
  if (!host) return nullptr;
  int flags = O_CLOEXEC;
  switch (access) {
    case FileAccess::read:
      flags |= O_RDONLY;
      break;
    case FileAccess::write:
      flags |= O_WRONLY;
      break;
    case FileAccess::read_write:
      flags |= O_RDWR;
      break;
    case FileAccess::append:
      flags |= O_WRONLY | O_APPEND;
      break;
  }
  switch (disposition) {
    case Disposition::create_new:
      flags |= O_CREAT | O_EXCL;
      break;
    case Disposition::create_always:
      flags |= O_CREAT | O_TRUNC;
      break;
    case Disposition::open_existing:
      break;
    case Disposition::open_always:
      flags |= O_CREAT;
      break;
    case Disposition::truncate_existing:
      flags |= O_TRUNC;
      break;
  }
  // POSIX leaves O_TRUNC on a read-only descriptor undefined, so a truncating read is opened
  // read-write.
  if ((flags & O_TRUNC) && access == FileAccess::read) flags = (flags & ~O_RDONLY) | O_RDWR;
  const int fd = ::open(host->c_str(), flags, 0644);
  if (fd < 0) return nullptr;
  struct stat st {};
  // A folder opens read-only without error, so it is refused here after the open succeeds.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<FileHandle>(new FileHandle(fd));
}

FileHandle::~FileHandle() {
  ::close(fd_);
}

std::optional<size_t> FileHandle::read(void* buffer, size_t size) {
  size_t done = 0;
  // Loops because read may return fewer bytes than asked. EINTR is retried, and end of file
  // returns the short count.
  while (done < size) {
    const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::optional<size_t> FileHandle::write(const void* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd_, static_cast<const char*>(data) + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-byte write counts as failure, so the loop cannot spin forever.
    if (n <= 0) return std::nullopt;
    done += static_cast<size_t>(n);
  }
  return done;
}

std::optional<uint64_t> FileHandle::seek(int64_t offset, SeekOrigin origin) {
  const int whence = origin == SeekOrigin::begin     ? SEEK_SET
                     : origin == SeekOrigin::current ? SEEK_CUR
                                                     : SEEK_END;
  const off_t pos = ::lseek(fd_, static_cast<off_t>(offset), whence);
  if (pos < 0) return std::nullopt;
  return static_cast<uint64_t>(pos);
}

std::optional<uint64_t> FileHandle::size() const {
  struct stat st {};
  if (fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<uint64_t>(st.st_size);
}

bool FileHandle::flush() {
  // EINVAL means the descriptor does not support syncing, as with a pipe or special file, and that
  // counts as success.
  return ::fdatasync(fd_) == 0 || errno == EINVAL;
}

std::vector<FindData> find_files(std::u16string_view pattern) {
  std::vector<FindData> out;
  // Both separators are accepted. With none, the folder part is empty and the whole pattern is the
  // mask; \Windows\*.lnk splits into \Windows and *.lnk.
  const size_t sep = pattern.find_last_of(u"\\/");
  const std::u16string_view dir =
      sep == std::u16string_view::npos ? std::u16string_view() : pattern.substr(0, sep);
  std::u16string_view mask = sep == std::u16string_view::npos ? pattern : pattern.substr(sep + 1);
  if (mask == u"*.*") mask = u"*";
  const auto host_dir = resolve(dir);
  // A pattern that ends in a separator leaves an empty mask and finds nothing.
  if (!host_dir || mask.empty()) return out;
  std::error_code ec;
  fs::path root;  // resolved at the first link
  // An iteration error ends the loop quietly and returns the entries gathered so far.
  for (fs::directory_iterator it(*host_dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::u16string name = from_utf8(it->path().filename().string());
    if (!wildcard_match(mask, name)) continue;
    // One look at a plain entry; a link is followed for what it leads to.
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) != 0) continue;
    const bool link = S_ISLNK(st.st_mode);
    // A dangling link, whose target cannot be stat'ed, is skipped, as is an entry that vanished
    // before lstat.
    if (link && ::stat(it->path().c_str(), &st) != 0) continue;
    FindData data = find_data_of(name, st);
    // Only a link can lead elsewhere than its folder; plain entries cost no
    // path resolution.
    if (link) {
      if (root.empty()) root = device_fs_root();
      data.leaves_device = !inside_device(it->path(), root);
    }
    out.push_back(std::move(data));
  }
  // Each name is lowered once, not once per comparison.
  std::vector<std::pair<std::u16string, size_t>> keys;
  keys.reserve(out.size());
  for (size_t i = 0; i < out.size(); ++i) keys.emplace_back(to_lower(out[i].name), i);
  // Pairs sort by lowered name, then by original index, so names that are equal without regard to
  // case keep the directory's order.
  std::sort(keys.begin(), keys.end());
  std::vector<FindData> sorted;
  sorted.reserve(out.size());
  for (const auto& [key, i] : keys) sorted.push_back(std::move(out[i]));
  return sorted;
}

std::optional<FindData> file_information(std::u16string_view path) {
  const auto host = resolve(path);
  if (!host) return std::nullopt;
  struct stat st {};
  // stat follows links, so a link reports what it leads to.
  if (::stat(host->c_str(), &st) != 0) return std::nullopt;
  // The root itself has no name of its own.
  return find_data_of(host->has_filename() ? from_utf8(host->filename().string()) : u"", st);
}

std::optional<FolderIdentity> folder_identity(std::u16string_view path) {
  const auto host = resolve(path);
  if (!host) return std::nullopt;
  struct stat st {};
  if (::stat(host->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return FolderIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                        inside_device(*host, device_fs_root())};
}

bool file_exists(std::u16string_view path) {
  const auto info = file_information(path);
  return info && !info->is_directory;
}

bool directory_exists(std::u16string_view path) {
  const auto info = file_information(path);
  return info && info->is_directory;
}

bool create_directory(std::u16string_view path) {
  const auto host = resolve(path);
  return host && ::mkdir(host->c_str(), 0755) == 0;
}

bool remove_directory(std::u16string_view path) {
  const auto host = resolve(path);
  return host && ::rmdir(host->c_str()) == 0;
}

bool delete_file(std::u16string_view path) {
  const auto host = resolve(path);
  struct stat st {};
  // lstat looks at the link itself, so a link to a folder is deleted while a real folder is
  // refused.
  return host && ::lstat(host->c_str(), &st) == 0 && !S_ISDIR(st.st_mode) && ::unlink(host->c_str()) == 0;
}

bool move_file(std::u16string_view from, std::u16string_view to) {
  // The lstat of the target must fail, so even a dangling link at `to` blocks the move.
  const auto a = resolve(from);
  const auto b = resolve(to);
  struct stat st {};
  // The phone's move never replaces an existing file.
  return a && b && ::lstat(b->c_str(), &st) != 0 && ::rename(a->c_str(), b->c_str()) == 0;
}

bool replace_file(std::u16string_view from, std::u16string_view to) {
  const auto a = resolve(from);
  const auto b = resolve(to);
  // rename replaces `to` in one step, but only within one host file system; across file systems it
  // fails.
  return a && b && ::rename(a->c_str(), b->c_str()) == 0;
}

std::optional<std::vector<uint8_t>> read_whole_file(std::u16string_view path) {
  auto file = FileHandle::open(path, FileAccess::read, Disposition::open_existing);
  if (!file) return std::nullopt;
  const auto size = file->size();
  if (!size) return std::nullopt;
  // The size is taken first. If the file shrinks before the read, the vector is cut to the bytes
  // actually read.
  std::vector<uint8_t> data(static_cast<size_t>(*size));
  const auto n = file->read(data.data(), data.size());
  if (!n) return std::nullopt;
  data.resize(*n);
  return data;
}

bool write_whole_file(std::u16string_view path, const void* data, size_t size) {
  auto file = FileHandle::open(path, FileAccess::write, Disposition::create_always);
  // Returns true only when every byte was written; create_always truncates any old content first.
  return file && file->write(data, size) == size;
}

}  // namespace platform
