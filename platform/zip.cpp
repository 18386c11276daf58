/*
 * Builds and reads zip archives with the minizip library, either wholly in memory or, through
 * ZipArchiveWriter, into a file at a device path. The in-memory calls hand the library a table of
 * callbacks whose stream is a MemoryFile: writing grows a vector, reading walks a fixed span, and
 * both keep one position that seek and tell share. Reading checks each entry's CRC and bounds the
 * entry count and the total size by the given limits. A writer is used as open_entry, write and
 * close_entry for each entry, then close; the destructor closes an archive left open.
 */
#include "platform/zip.h"

#include <unzip.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/device.h"

namespace platform {

namespace {

// The system's code page: ASCII and the Latin-1 letters keep their byte,
// anything else becomes "?".
std::string to_code_page(std::u16string_view text) {
  // Code units below 0x80 and from 0xA0 to 0xFF keep their value as one byte. Those from 0x80 to
  // 0x9F and everything above 0xFF, each surrogate half included, become '?', so the output has
  // one byte per code unit.
  std::string out;
  out.reserve(text.size());
  for (char16_t c : text) out += (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) ? static_cast<char>(c) : '?';
  return out;
}

// A growing (writing) or fixed (reading) byte buffer as the library's file.
struct MemoryFile {
  // Whichever member is set decides the mode: with out set, reads, writes and size all use the
  // vector and in is ignored.
  std::vector<uint8_t>* out = nullptr;  // written to when set
  std::span<const uint8_t> in;
  uint64_t position = 0;
  size_t size() const { return out ? out->size() : in.size(); }
};

// The opaque pointer is the MemoryFile, so it becomes the stream that every other callback
// receives; the name and mode are ignored.
voidpf ZCALLBACK memory_open(voidpf opaque, const void*, int) {
  return opaque;
}

uLong ZCALLBACK memory_read(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* file = static_cast<MemoryFile*>(stream);
  const uint8_t* data = file->out ? file->out->data() : file->in.data();
  // At or past the end a read returns 0 bytes; otherwise it returns what is left, up to size.
  if (file->position >= file->size()) return 0;
  const uLong n = static_cast<uLong>(std::min<uint64_t>(size, file->size() - file->position));
  std::memcpy(buffer, data + file->position, n);
  file->position += n;
  return n;
}

uLong ZCALLBACK memory_write(voidpf, voidpf stream, const void* buffer, uLong size) {
  auto* file = static_cast<MemoryFile*>(stream);
  // A read-only MemoryFile writes nothing and returns 0.
  if (!file->out) return 0;
  if (file->position > file->out->size()) file->out->resize(file->position);
  const size_t end = file->position + size;
  // Writing inside the data overwrites it, and writing past the end extends the vector.
  if (end > file->out->size()) file->out->resize(end);
  std::memcpy(file->out->data() + file->position, buffer, size);
  file->position = end;
  return size;
}

ZPOS64_T ZCALLBACK memory_tell(voidpf, voidpf stream) {
  return static_cast<MemoryFile*>(stream)->position;
}

long ZCALLBACK memory_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* file = static_cast<MemoryFile*>(stream);
  uint64_t base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR)
    base = file->position;
  else if (origin == ZLIB_FILEFUNC_SEEK_END)
    base = file->size();
  else if (origin != ZLIB_FILEFUNC_SEEK_SET)
    return -1;
  // A seek past the current size, or one whose sum would overflow, fails with -1 and leaves the
  // position unchanged. Seeking to exactly the end is allowed.
  if (offset > UINT64_MAX - base || base + offset > file->size()) return -1;
  file->position = base + offset;
  return 0;
}

int ZCALLBACK memory_close(voidpf, voidpf) {
  return 0;
}

int ZCALLBACK memory_error(voidpf, voidpf) {
  return 0;
}

// The returned table points at file, so file must outlive every use of the archive opened with it.
zlib_filefunc64_def memory_functions(MemoryFile& file) {
  zlib_filefunc64_def functions{};
  functions.zopen64_file = memory_open;
  functions.zread_file = memory_read;
  functions.zwrite_file = memory_write;
  functions.ztell64_file = memory_tell;
  functions.zseek64_file = memory_seek;
  functions.zclose_file = memory_close;
  functions.zerror_file = memory_error;
  functions.opaque = &file;
  return functions;
}

// Reads the open entry whole, at most `room` bytes; false when it holds more
// or the data is damaged.
bool read_current(unzFile zip, std::vector<uint8_t>& out, size_t room) {
  uint8_t buffer[65536];
  for (;;) {
    const int n = unzReadCurrentFile(zip, buffer, sizeof buffer);
    if (n < 0) return false;
    if (n == 0) return true;
    // The room left is room minus what out already holds, floored at 0 so the subtraction cannot
    // wrap. With room 100 and 80 held, a read of 30 is refused.
    if (static_cast<size_t>(n) > room - std::min(room, out.size())) return false;
    out.insert(out.end(), buffer, buffer + n);
  }
}

}  // namespace

std::optional<std::vector<uint8_t>> write_zip_in_memory(std::span<const ZipEntry> entries) {
  std::vector<uint8_t> bytes;
  MemoryFile file;
  file.out = &bytes;
  zlib_filefunc64_def functions = memory_functions(file);
  zipFile zip = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &functions);
  if (!zip) return std::nullopt;
  // Entries carry the time of writing, as any zip tool shows it.
  zip_fileinfo info{};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // When local time cannot be had, the date stays all zero.
  if (localtime_r(&now, &local)) {
    info.tmz_date.tm_sec = static_cast<unsigned>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<unsigned>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<unsigned>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<unsigned>(local.tm_mday);
    info.tmz_date.tm_mon = static_cast<unsigned>(local.tm_mon);
    // The month stays counted from 0 as tm has it, while the year becomes the full year, hence the
    // added 1900.
    info.tmz_date.tm_year = static_cast<unsigned>(local.tm_year + 1900);
  }
  bool ok = true;
  for (const ZipEntry& entry : entries) {
    ok = zipOpenNewFileInZip(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                             Z_DEFAULT_COMPRESSION) == ZIP_OK;
    // Data goes in chunks of at most 2^30 bytes, because the length parameter is an unsigned that
    // may not hold a size_t.
    for (size_t at = 0; ok && at < entry.bytes.size(); at += 1u << 30) {
      const unsigned chunk = static_cast<unsigned>(std::min<size_t>(entry.bytes.size() - at, 1u << 30));
      ok = zipWriteInFileInZip(zip, entry.bytes.data() + at, chunk) == ZIP_OK;
    }
    // The entry is closed even after a failed write, and the earlier failure is kept.
    ok = zipCloseFileInZip(zip) == ZIP_OK && ok;
    if (!ok) break;
  }
  // The archive is closed in every case, which releases the handle.
  ok = zipClose(zip, nullptr) == ZIP_OK && ok;
  if (!ok) return std::nullopt;
  return bytes;
}

std::optional<std::vector<ZipEntry>> read_zip_in_memory(std::span<const uint8_t> bytes,
                                                        const ZipReadLimits& limits, std::string& error) {
  MemoryFile file;
  file.in = bytes;
  zlib_filefunc64_def functions = memory_functions(file);
  unzFile zip = unzOpen2_64("memory", &functions);
  if (!zip) {
    error = "not a zip archive (no readable directory)";
    return std::nullopt;
  }
  std::vector<ZipEntry> entries;
  size_t total = 0;
  int status = unzGoToFirstFile(zip);
  while (status == UNZ_OK) {
    // Reaching max_entries while another entry is still listed fails the read.
    if (entries.size() >= limits.max_entries) {
      error = "more than " + std::to_string(limits.max_entries) + " entries";
      break;
    }
    char name[256];
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof name) {
      error = "an entry's name cannot be read";
      break;
    }
    ZipEntry entry;
    entry.name = name;
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
      error = "entry " + entry.name + " cannot be opened";
      break;
    }
    // The room given is what max_total leaves after the entries read so far, so the limit covers
    // all entries together.
    const bool read = read_current(zip, entry.bytes, limits.max_total - total);
    // Closing after the whole entry was read compares its CRC-32.
    const int closed = unzCloseCurrentFile(zip);
    if (!read || closed != UNZ_OK) {
      error =
          "entry " + entry.name + (closed == UNZ_CRCERROR ? " fails its CRC-32" : " is damaged or too large");
      break;
    }
    total += entry.bytes.size();
    entries.push_back(std::move(entry));
    status = unzGoToNextFile(zip);
  }
  unzClose(zip);
  // Any error above returns nothing, even when some entries were already read.
  if (!error.empty()) return std::nullopt;
  // The loop ends normally only when the directory walk reports its end; any other status means
  // the directory is damaged.
  if (status != UNZ_END_OF_LIST_OF_FILE) {
    error = "the archive's directory is damaged";
    return std::nullopt;
  }
  return entries;
}

uint32_t crc32_of(std::span<const uint8_t> bytes) {
  uLong crc = crc32(0L, Z_NULL, 0);
  // crc32 takes its length as uInt, so the bytes go in chunks of at most 2^30, each continuing the
  // running value. An empty span gives the initial value.
  for (size_t at = 0; at < bytes.size(); at += 1u << 30) {
    const uInt chunk = static_cast<uInt>(std::min<size_t>(bytes.size() - at, 1u << 30));
    crc = crc32(crc, bytes.data() + at, chunk);
  }
  return static_cast<uint32_t>(crc);
}

std::unique_ptr<ZipArchiveWriter> ZipArchiveWriter::create(std::u16string_view device_path) {
  Device* device = Device::current();
  if (!device) return nullptr;
  const auto host = device->host_path(device_path);
  // A device path that has no host path fails.
  if (!host) return nullptr;
  zipFile handle = zipOpen64(host->c_str(), APPEND_STATUS_CREATE);
  if (!handle) return nullptr;
  return std::unique_ptr<ZipArchiveWriter>(new ZipArchiveWriter(handle));
}

ZipArchiveWriter::~ZipArchiveWriter() {
  if (handle_) zipClose(static_cast<zipFile>(handle_), nullptr);
}

bool ZipArchiveWriter::open_entry(std::u16string_view name, const EntryOptions& options) {
  if (!handle_) return false;
  zip_fileinfo info{};
  info.internal_fa = options.internal_attributes;
  info.external_fa = options.external_attributes;
  // The name is stored in the system code page, so characters outside it become '?'.
  const std::string narrow = to_code_page(name);
  const std::string comment(options.comment);
  return zipOpenNewFileInZip(static_cast<zipFile>(handle_), narrow.c_str(), &info, nullptr, 0, nullptr, 0,
                             comment.c_str(), Z_DEFLATED, Z_DEFAULT_COMPRESSION) == ZIP_OK;
}

bool ZipArchiveWriter::write(const void* data, size_t size) {
  if (!handle_) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    // The chunking matches write_zip_in_memory; when a chunk fails, the chunks before it stay
    // written.
    const unsigned chunk = static_cast<unsigned>(std::min<size_t>(size, 1u << 30));
    if (zipWriteInFileInZip(static_cast<zipFile>(handle_), bytes, chunk) != ZIP_OK) return false;
    bytes += chunk;
    size -= chunk;
  }
  return true;
}

bool ZipArchiveWriter::close_entry() {
  // False after close, since close clears the handle.
  return handle_ && zipCloseFileInZip(static_cast<zipFile>(handle_)) == ZIP_OK;
}

bool ZipArchiveWriter::close(std::string_view comment) {
  if (!handle_) return false;
  const std::string text(comment);
  const bool ok = zipClose(static_cast<zipFile>(handle_), text.c_str()) == ZIP_OK;
  // The handle is cleared even when closing failed, so neither a second close nor the destructor
  // closes it again.
  handle_ = nullptr;
  return ok;
}

}  // namespace platform
