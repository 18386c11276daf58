/*
 * Converts between the queue's files and in-memory values, and reads and writes those files whole.
 * Messages are stored back to back, each as a 4-byte little-endian length followed by its bytes;
 * the limits are two decimal numbers on one line.
 */
#include "platform/queue/queue_store.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace platform {

namespace {
// No queue holds more than this per message; a larger length is damage.
constexpr uint32_t kLargestMessage = 1u << 20;
}  // namespace

std::vector<std::vector<uint8_t>> parse_queue_messages(const std::vector<uint8_t>& data) {
  std::vector<std::vector<uint8_t>> out;
  size_t pos = 0;
  // Stops when fewer than four bytes remain, so a trailing partial length is ignored.
  while (data.size() - pos >= 4) {
    // Bytes 03 00 00 00 61 62 63 give length 3 and one message "abc". The top byte is widened
    // first so that its shift stays within unsigned 32 bits.
    const uint32_t length =
        data[pos] | (data[pos + 1] << 8) | (data[pos + 2] << 16) | (uint32_t{data[pos + 3]} << 24);
    pos += 4;
    // A length over 1 MiB, or one running past the data, ends parsing; the messages already read
    // are kept.
    if (length > kLargestMessage || data.size() - pos < length) break;
    out.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(pos),
                     data.begin() + static_cast<std::ptrdiff_t>(pos + length));
    pos += length;
  }
  return out;
}

std::vector<uint8_t> format_queue_messages(const std::vector<std::vector<uint8_t>>& messages) {
  std::vector<uint8_t> out;
  for (const auto& m : messages) {
    const auto n = static_cast<uint32_t>(m.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    out.insert(out.end(), m.begin(), m.end());
  }
  return out;
}

std::optional<std::pair<uint32_t, uint32_t>> parse_queue_limits(const std::vector<uint8_t>& data) {
  const std::string text(data.begin(), data.end());
  unsigned long a = 0, b = 0;
  if (std::sscanf(text.c_str(), "%lu %lu", &a, &b) != 2) return std::nullopt;
  // Rejects counts outside 1 to 100000 messages or 1 byte to 1 MiB per message; text without two
  // numbers was already rejected, and text after the second number is ignored.
  if (a < 1 || b < 1 || a > 100000 || b > kLargestMessage) return std::nullopt;
  return std::pair{static_cast<uint32_t>(a), static_cast<uint32_t>(b)};
}

std::vector<uint8_t> format_queue_limits(uint32_t max_messages, uint32_t max_message) {
  const std::string text = std::to_string(max_messages) + " " + std::to_string(max_message) + "\n";
  return {text.begin(), text.end()};
}

std::vector<uint8_t> read_queue_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty vector, which parses as no messages and no limits.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_queue_file(const std::string& path, const std::vector<uint8_t>& data) {
  // Truncates before writing. The result reflects the stream state after the flush, so a failed
  // open or write returns false.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  out.flush();
  return static_cast<bool>(out);
}

}  // namespace platform
