// The page layout file "%app_path%/pages.db" and the string and integer
// encoding the launcher's binary files share. The file holds a record per
// icon (page, type key, parameter), page by page and within a page in slot
// order; the icon pages turn records into icons and back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lv {

// What the file keeps of one icon.
struct PageRecord {
  int32_t page = 0;      // zero-based page index
  std::u16string type;   // the icon factory's key ("plus", "link", "contact", ...)
  std::u16string param;  // shortcut path, applet, contact id, "title|||||address", file path; or empty
  bool operator==(const PageRecord&) const = default;
};

// Reads the launcher's binary encoding from a byte range. Every read is
// bounds-checked; a failed read leaves the position where it was.
class BinaryReader {
 public:
  explicit BinaryReader(std::span<const uint8_t> data) : data_(data) {}
  // A little-endian integer of 1 to 4 bytes, sign-extended.
  std::optional<int32_t> read_int(size_t bytes);
  std::optional<int32_t> read_int32() { return read_int(4); }
  // A length prefix and UTF-16LE units. A length below 1 announced by a wide
  // prefix, or one longer than the data left, is an error.
  std::optional<std::u16string> read_string();
  size_t position() const { return pos_; }
  size_t remaining() const { return data_.size() - pos_; }

 private:
  std::span<const uint8_t> data_;
  size_t pos_ = 0;
};

// Appends the encoding to a byte buffer.
class BinaryWriter {
 public:
  void write_int32(int32_t value);
  // Lengths below 128 take one byte; longer ones the byte -k (0xFE, 0xFD,
  // 0xFC) and k length bytes, k the smallest of 2, 3, 4 that holds the length.
  void write_string(std::u16string_view text);
  const std::vector<uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
};

// More records than ten pages of any screen's grid hold: a file announcing
// more is damaged, and only the first ones are read.
constexpr int32_t kMaxPageRecords = 1000;

struct PagesContent {
  bool found = false;    // the file exists and is not empty (else: default pages)
  bool damaged = false;  // it ended inside a record, its count ran past the data or past kMaxPageRecords
  std::vector<PageRecord> records;  // what was read before any damage
};

// The file's bytes: the record count, then each record.
std::vector<uint8_t> encode_pages(std::span<const PageRecord> records);
// Keeps the records read before a short or bad read, at most kMaxPageRecords.
PagesContent decode_pages(std::span<const uint8_t> data);

// Where the launcher keeps its pages: "%app_path%/pages.db", expanded.
std::u16string pages_file_path();

PagesContent load_pages(std::u16string_view path);

// Writes the file whole: the new content goes to "<path>.new" beside it in
// 4096-byte blocks, is flushed, and then replaces the old file, so a failed
// or interrupted save leaves the previous layout. `fail_after` (tests only)
// makes the writes beyond that many bytes fail, as on a full disk.
bool save_pages(std::u16string_view path, std::span<const PageRecord> records, size_t fail_after = SIZE_MAX);

}  // namespace lv
