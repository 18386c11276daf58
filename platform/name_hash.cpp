/*
 * Turns an object name into a file name. The lower-cased UTF-8 name is hashed byte by byte, and a
 * readable prefix is kept in front of the hex digits.
 */
#include "platform/name_hash.h"

#include <cstdio>

#include "platform/unicode.h"

namespace platform {

uint64_t name_hash(std::string_view bytes) {
  uint64_t h = 1469598103934665603ull;
  for (const unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string named_object_file(std::u16string_view name) {
  const std::string lower = to_utf8(to_lower(name));
  std::string prefix;
  for (const char c : lower) {
    // The prefix stops at 40 characters, but the hash covers the whole name.
    if (prefix.size() >= 40) break;
    const bool plain = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    prefix += plain ? c : '_';
  }
  char hash[17];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(name_hash(lower)));
  return prefix + "-" + hash;
}

}  // namespace platform
