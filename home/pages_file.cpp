/*
 * Reads and writes the launcher's little-endian binary encoding and, on it, the pages.db layout: a
 * record count, then for each record the page as int32 and two length-prefixed UTF-16LE strings.
 * decode_pages keeps every record read before the first one that breaks off, and load_pages reads
 * the file whole before decoding.
 */
#include "home/pages_file.h"

#include <algorithm>
#include <memory>

#include "base/paths.h"
#include "base/whole_file.h"
#include "platform/files.h"

namespace lv {

std::optional<int32_t> BinaryReader::read_int(size_t bytes) {
  if (bytes < 1 || bytes > 4 || remaining() < bytes) return std::nullopt;
  uint32_t value = 0;
  for (size_t i = 0; i < bytes; ++i) value |= uint32_t{data_[pos_ + i]} << (8 * i);
  // Sign-extend from the top bit of the last byte read.
  const unsigned bits = static_cast<unsigned>(8 * bytes);
  // Example: the single byte 0xFE has bit 7 set, so the bits above it are filled, giving
  // 0xFFFFFFFE, that is -2; read_string relies on this to tell a wide prefix.
  if (bits < 32 && (value & (uint32_t{1} << (bits - 1)))) value |= ~uint32_t{0} << bits;
  pos_ += bytes;
  return static_cast<int32_t>(value);
}

std::optional<std::u16string> BinaryReader::read_string() {
  const size_t start = pos_;
  const auto first = read_int(1);
  if (!first) return std::nullopt;
  int32_t length = *first;
  // A negative first byte -k announces a k-byte length; a k above 4 fails in read_int, so first
  // bytes 0x80 to 0xFB are errors.
  if (length < 0) {
    const auto wide = read_int(static_cast<size_t>(-length));
    if (!wide || *wide < 1) {
      pos_ = start;
      return std::nullopt;
    }
    length = *wide;
  }
  const size_t units = static_cast<size_t>(length);
  // Dividing the remaining bytes instead of multiplying units avoids overflowing 2 * units.
  if (remaining() / 2 < units) {
    pos_ = start;
    return std::nullopt;
  }
  std::u16string text(units, u'\0');
  for (size_t i = 0; i < units; ++i)
    text[i] = static_cast<char16_t>(data_[pos_ + 2 * i] | (data_[pos_ + 2 * i + 1] << 8));
  pos_ += 2 * units;
  return text;
}

void BinaryWriter::write_int32(int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(u >> (8 * i)));
}

void BinaryWriter::write_string(std::u16string_view text) {
  const size_t length = text.size();
  if (length < 128) {
    bytes_.push_back(static_cast<uint8_t>(length));
  } else {
    size_t k = 2;
    while (k < 4 && length >= (size_t{1} << (8 * k - 1))) ++k;
    bytes_.push_back(static_cast<uint8_t>(-static_cast<int>(k)));
    for (size_t i = 0; i < k; ++i) bytes_.push_back(static_cast<uint8_t>(length >> (8 * i)));
  }
  for (char16_t c : text) {
    bytes_.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes_.push_back(static_cast<uint8_t>(c >> 8));
  }
}

std::vector<uint8_t> encode_pages(std::span<const PageRecord> records) {
  BinaryWriter writer;
  writer.write_int32(static_cast<int32_t>(records.size()));
  for (const auto& record : records) {
    writer.write_int32(record.page);
    writer.write_string(record.type);
    writer.write_string(record.param);
  }
  return writer.bytes();
}

PagesContent decode_pages(std::span<const uint8_t> data) {
  PagesContent content;
  content.found = !data.empty();
  BinaryReader reader(data);
  const auto count = reader.read_int32();
  // Fewer than four bytes: an empty file is only not found, a shorter one is damaged.
  if (!count) {
    content.damaged = content.found;
    return content;
  }
  // An oversized count is marked damaged, yet its first kMaxPageRecords records are still read.
  if (*count > kMaxPageRecords) content.damaged = true;
  for (int32_t i = 0; i < std::min(*count, kMaxPageRecords); ++i) {
    PageRecord record;
    const auto page = reader.read_int32();
    // Each read runs only if the one before succeeded, so any missing field ends the loop with the
    // records read so far.
    auto type = page ? reader.read_string() : std::nullopt;
    auto param = type ? reader.read_string() : std::nullopt;
    if (!param) {
      content.damaged = true;
      break;
    }
    record.page = *page;
    record.type = std::move(*type);
    record.param = std::move(*param);
    content.records.push_back(std::move(record));
  }
  return content;
}

std::u16string pages_file_path() {
  return expand_path(u"%app_path%/pages.db");
}

PagesContent load_pages(std::u16string_view path) {
  auto file =
      platform::FileHandle::open(path, platform::FileAccess::read, platform::Disposition::open_existing);
  if (!file) return {};
  const auto size = file->size();
  // A missing, unsized or empty file gives found false, so the default pages are used.
  if (!size || *size == 0) return {};
  std::vector<uint8_t> data(static_cast<size_t>(*size));
  size_t got = 0;
  while (got < data.size()) {
    const auto n = file->read(data.data() + got, data.size() - got);
    if (!n || *n == 0) break;
    got += *n;
  }
  if (got < data.size()) {
    // The file shrank or could not be read whole: no icons from it.
    PagesContent content;
    content.found = true;
    content.damaged = true;
    return content;
  }
  return decode_pages(data);
}

bool save_pages(std::u16string_view path, std::span<const PageRecord> records, size_t fail_after) {
  return write_file_whole(path, encode_pages(records), fail_after);
}

}  // namespace lv
