// The files behind a message queue: the messages (each a 4-byte
// little-endian length and its bytes) and the limits ("max_messages
// max_message"). Other processes write them, so reading checks every length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The messages before the first damaged one.
std::vector<std::vector<uint8_t>> parse_queue_messages(const std::vector<uint8_t>& data);
std::vector<uint8_t> format_queue_messages(const std::vector<std::vector<uint8_t>>& messages);
std::optional<std::pair<uint32_t, uint32_t>> parse_queue_limits(const std::vector<uint8_t>& data);
std::vector<uint8_t> format_queue_limits(uint32_t max_messages, uint32_t max_message);

// Whole host files; the queue's lock is held around them.
std::vector<uint8_t> read_queue_file(const std::string& path);
bool write_queue_file(const std::string& path, const std::vector<uint8_t>& data);

}  // namespace platform
