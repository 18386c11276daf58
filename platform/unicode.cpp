/*
 * Converts text between UTF-16 and UTF-8 and maps and compares the case of UTF-16 code units.
 * Neither converter fails: each malformed sequence becomes U+FFFD. Case mapping covers only a
 * fixed set of Latin, Greek and Cyrillic ranges and works unit by unit. iequals and wildcard_match
 * compare through to_lower.
 */
#include "platform/unicode.h"

#include <cstdint>

namespace platform {

std::string to_utf8(std::u16string_view text) {
  std::string out;
  // The input size is a lower bound on the output size, and it is exact for all-ASCII text.
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The low surrogate is
      // consumed here.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
    }
    // The output length follows the value: 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, and
    // 4 above.
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

std::u16string from_utf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    // A run of ASCII is widened in one go: most stored texts are all ASCII.
    size_t ascii = i;
    while (ascii < text.size() && static_cast<unsigned char>(text[ascii]) < 0x80) ++ascii;
    if (ascii > i) {
      out.append(text.begin() + static_cast<std::ptrdiff_t>(i),
                 text.begin() + static_cast<std::ptrdiff_t>(ascii));
      i = ascii;
      continue;
    }
    const auto b0 = static_cast<unsigned char>(text[i]);
    uint32_t cp = 0xFFFD;
    // The defaults cover an invalid lead byte and a truncated sequence. Each gives one U+FFFD, and
    // decoding resumes at the next byte.
    size_t len = 1;
    auto cont = [&](size_t k) {
      return i + k < text.size() && (static_cast<unsigned char>(text[i + k]) & 0xC0) == 0x80;
    };
    auto bits = [&](size_t k) { return static_cast<uint32_t>(text[i + k]) & 0x3F; };
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0 && cont(1)) {
      cp = ((b0 & 0x1Fu) << 6) | bits(1);
      len = 2;
      // An overlong form is refused, but len stays 2, so both bytes become one U+FFFD.
      if (cp < 0x80) cp = 0xFFFD;
    } else if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
      cp = ((b0 & 0x0Fu) << 12) | (bits(1) << 6) | bits(2);
      len = 3;
      // UTF-8 that encodes a surrogate is refused, so the output never holds a surrogate that was
      // not made from a pair.
      if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    } else if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
      cp = ((b0 & 0x07u) << 18) | (bits(1) << 12) | (bits(2) << 6) | bits(3);
      len = 4;
      if (cp < 0x10000 || cp > 0x10FFFF) cp = 0xFFFD;
    }
    i += len;
    // Example: 0x1F600 becomes 0xF600, which gives D800 + 0x3D = D83D and DC00 + 0x200 = DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

char16_t to_lower(char16_t c) {
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  // Capitals in these blocks lie 32 below their small letters. 0xD7, the multiplication sign, and
  // the unassigned 0x3A2 are skipped.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7) ||     // Latin-1 capitals
      (c >= 0x391 && c <= 0x3AB && c != 0x3A2) ||  // Greek capitals
      (c >= 0x410 && c <= 0x42F))                  // Cyrillic capitals
    return static_cast<char16_t>(c + 32);
  // Example: 0x400 maps to 0x450.
  if (c >= 0x400 && c <= 0x40F) return static_cast<char16_t>(c + 80);  // Ѐ..Џ
  // In these blocks each capital has an even code, and its small letter is the next odd code.
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x481) ||
      (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return (c & 1) ? c : static_cast<char16_t>(c + 1);  // capital/small pairs
  // These blocks pair the other way: an odd capital is followed by its small letter, for example
  // 0x139 and 0x13A.
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE))
    return (c & 1) ? static_cast<char16_t>(c + 1) : c;
  // 0x178 pairs with 0xFF, far outside any block, so it is mapped on its own.
  if (c == 0x178) return 0xFF;
  return c;
}

char16_t to_upper(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
      (c >= 0x430 && c <= 0x44F))
    return static_cast<char16_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177) || (c >= 0x460 && c <= 0x481) ||
      (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F))
    return (c & 1) ? static_cast<char16_t>(c - 1) : c;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E) || (c >= 0x4C1 && c <= 0x4CE))
    return (c & 1) ? c : static_cast<char16_t>(c - 1);
  if (c == 0xFF) return 0x178;
  return c;
}

std::u16string to_lower(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = to_lower(c);
  return out;
}

bool iequals(std::u16string_view a, std::u16string_view b) {
  // Lengths are compared first, and case is then compared unit by unit, so this is not a full
  // Unicode case fold.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (to_lower(a[i]) != to_lower(b[i])) return false;
  return true;
}

bool wildcard_match(std::u16string_view pattern, std::u16string_view name) {
  // Iterative match with one backtrack point: linear in practice, no recursion.
  size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
  while (n < name.size()) {
    // '?' matches any one code unit, including one half of a surrogate pair.
    if (p < pattern.size() && (pattern[p] == u'?' || to_lower(pattern[p]) == to_lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == u'*') {
      star = p++;
      mark = n;
    } else if (star != std::u16string_view::npos) {
      // On a mismatch after a '*', that star takes one more character and matching restarts after
      // it. Example: for "*.txt" and "a.txt", the star first takes nothing, fails on 'a', then
      // takes "a".
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == u'*') ++p;
  return p == pattern.size();
}

}  // namespace platform
