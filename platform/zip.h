// Zip archives written on the device and read or written in memory (deflate
// from the host's compression library). The program's own archive rules live above, in lv::ZipWriter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ZipArchiveWriter {
 public:
  // Creates the archive anew at a device path; null when it cannot be made.
  static std::unique_ptr<ZipArchiveWriter> create(std::u16string_view device_path);
  // Closes the archive with `comment` (see close) if that was not done.
  ~ZipArchiveWriter();
  ZipArchiveWriter(const ZipArchiveWriter&) = delete;
  ZipArchiveWriter& operator=(const ZipArchiveWriter&) = delete;

  struct EntryOptions {
    std::string_view comment;
    uint32_t internal_attributes = 0;
    uint32_t external_attributes = 0;
  };
  // Starts a deflated entry (default level, time stamp fields 0) whose name is
  // converted to the system's code page. False when the archive refuses it.
  bool open_entry(std::u16string_view name, const EntryOptions& options);
  // False on an error of the archive.
  bool write(const void* data, size_t size);
  bool close_entry();
  // Writes the central directory with the archive comment.
  bool close(std::string_view comment);

 private:
  explicit ZipArchiveWriter(void* handle) : handle_(handle) {}
  void* handle_;
};

}  // namespace platform

namespace platform {

// One entry of an archive held in memory.
struct ZipEntry {
  std::string name;
  std::vector<uint8_t> bytes;
};

// The entries deflated into one archive in memory, in order; nullopt when the
// library refuses one.
std::optional<std::vector<uint8_t>> write_zip_in_memory(std::span<const ZipEntry> entries);

struct ZipReadLimits {
  size_t max_entries = 64;
  size_t max_total = 256u << 20;  // the bytes of every entry together, unpacked
};

// Every entry of an archive in memory, each checked against its CRC-32.
// nullopt with `error` for anything damaged: no directory, a short or
// corrupt entry, a checksum that does not match, more than the limits.
std::optional<std::vector<ZipEntry>> read_zip_in_memory(std::span<const uint8_t> bytes,
                                                        const ZipReadLimits& limits, std::string& error);

// The CRC-32 zip itself uses (the checksum tools everywhere compute).
uint32_t crc32_of(std::span<const uint8_t> bytes);

}  // namespace platform
