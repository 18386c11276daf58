// Reading the REGEDIT4-style text of a device image's default registry
// (UTF-8, or UTF-16 with a byte order mark).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/registry.h"
#include "platform/unicode.h"

namespace platform {
namespace {

struct KeyName {
  RegRoot root;
  std::u16string subkey;
};

std::optional<KeyName> parse_key_name(std::string_view text) {
  static constexpr std::pair<std::string_view, RegRoot> kRoots[] = {
      {"HKEY_CLASSES_ROOT", RegRoot::classes_root},
      {"HKEY_LOCAL_MACHINE", RegRoot::local_machine},
      {"HKEY_USERS", RegRoot::users},
      {"HKEY_CURRENT_USER", RegRoot::current_user},
  };
  for (const auto& [name, root] : kRoots) {
    if (text.substr(0, name.size()) != name) continue;
    const auto rest = text.substr(name.size());
    if (!rest.empty() && rest[0] != '\\') continue;
    return KeyName{root, from_utf8(rest.empty() ? rest : rest.substr(1))};
  }
  return std::nullopt;
}

// A quoted string starting at text[pos] == '"'; moves pos past the closing quote.
std::optional<std::string> parse_quoted(std::string_view text, size_t& pos) {
  std::string out;
  for (size_t i = pos + 1; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      out += text[++i];
    } else if (text[i] == '"') {
      pos = i + 1;
      return out;
    } else {
      out += text[i];
    }
  }
  return std::nullopt;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// One to eight hex digits; anything longer would not fit the 32 bits of a
// DWORD or a value type, so it is a bad line rather than a wrapped number.
std::optional<uint32_t> parse_hex_u32(std::string_view text) {
  if (text.empty() || text.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : text) {
    const int d = hex_digit(c);
    if (d < 0) return std::nullopt;
    value = value * 16 + static_cast<uint32_t>(d);
  }
  return value;
}

// Bytes written as pairs of hex digits separated by commas; a byte with one
// digit or three is a damaged line, not a guess.
std::optional<std::vector<uint8_t>> parse_hex_bytes(std::string_view text) {
  std::vector<uint8_t> bytes;
  int digits = 0;
  unsigned value = 0;
  for (char c : text) {
    if (c == ',' || c == ' ' || c == '\t') {
      if (digits == 1) return std::nullopt;
      if (digits) bytes.push_back(static_cast<uint8_t>(value));
      digits = 0;
      value = 0;
      continue;
    }
    const int d = hex_digit(c);
    if (d < 0 || ++digits > 2) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(d);
  }
  if (digits == 1) return std::nullopt;
  if (digits) bytes.push_back(static_cast<uint8_t>(value));
  return bytes;
}

// The text as UTF-8. Registry files are also saved as UTF-16 (little-endian
// with its byte order mark is the usual form of version 5 files); those are
// converted, an odd last byte dropped.
std::string as_utf8(std::string_view text) {
  bool big_endian = false;
  if (text.size() >= 2 && text[0] == '\xFF' && text[1] == '\xFE') {
    text.remove_prefix(2);
  } else if (text.size() >= 2 && text[0] == '\xFE' && text[1] == '\xFF') {
    text.remove_prefix(2);
    big_endian = true;
  } else if (!(text.size() >= 2 && text[0] != '\0' && text[1] == '\0')) {
    // Neither a mark nor the zero high byte of UTF-16 text ("R\0E\0G\0"): UTF-8.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return std::string(text);
  }
  std::u16string units(text.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto a = static_cast<uint8_t>(text[2 * i]), b = static_cast<uint8_t>(text[2 * i + 1]);
    units[i] = static_cast<char16_t>(big_endian ? (a << 8 | b) : (b << 8 | a));
  }
  return to_utf8(units);
}

std::string trim(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return std::string(s.substr(b, e - b));
}

}  // namespace

int import_reg_text(Registry& registry, std::string_view raw, std::vector<std::string>* errors) {
  const std::string utf8 = as_utf8(raw);
  const std::string_view text = utf8;
  // One transaction for the whole text: a device image's registry has
  // thousands of keys, and a commit each would take minutes.
  const bool batch = registry.begin_batch();
  auto error = [&](int line, const std::string& what) {
    if (errors) errors->push_back("line " + std::to_string(line) + ": " + what);
  };
  int applied = 0;
  std::optional<KeyName> key;
  int line_no = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // Join lines continued with a trailing backslash (long hex values).
    std::string line;
    const int first_line = line_no + 1;
    for (;;) {
      size_t end = text.find('\n', pos);
      if (end == std::string_view::npos) end = text.size();
      std::string part = trim(text.substr(pos, end - pos));
      pos = end + 1;
      ++line_no;
      if (!part.empty() && part.back() == '\\' && pos < text.size()) {
        part.pop_back();
        line += part;
        continue;
      }
      line += part;
      break;
    }
    if (line.empty() || line[0] == ';' || line == "REGEDIT4" ||
        line == "Windows Registry Editor Version 5.00")
      continue;
    if (line[0] == '[') {
      if (line.back() != ']') {
        error(first_line, "a key line must end with ']'");
        key.reset();
        continue;
      }
      const bool remove = line.size() > 2 && line[1] == '-';
      const auto name =
          parse_key_name(std::string_view(line).substr(remove ? 2 : 1, line.size() - (remove ? 3 : 2)));
      if (!name) {
        error(first_line, "unknown root in " + line);
        key.reset();
        continue;
      }
      if (const std::string problem = key_path_problem(name->subkey); !remove && !problem.empty()) {
        error(first_line, problem);
        key.reset();
        continue;
      }
      if (remove) {
        registry.delete_key(name->root, name->subkey);
        key.reset();
      } else {
        if (registry.create_key(name->root, name->subkey)) ++applied;
        key.emplace(*name);
      }
      continue;
    }
    if (!key) {
      error(first_line, "a value outside of any key");
      continue;
    }
    std::u16string value_name;
    size_t at = 0;
    if (line[0] == '@') {
      at = 1;
    } else if (line[0] == '"') {
      const auto name = parse_quoted(line, at);
      if (!name) {
        error(first_line, "unterminated value name");
        continue;
      }
      value_name = from_utf8(*name);
    } else {
      error(first_line, "expected a key, a value or a comment");
      continue;
    }
    if (at >= line.size() || line[at] != '=') {
      error(first_line, "expected '=' after the value name");
      continue;
    }
    const std::string data = trim(std::string_view(line).substr(at + 1));
    std::optional<RegValue> value;
    if (data == "-") {
      registry.delete_value(key->root, key->subkey, value_name);
      ++applied;
      continue;
    }
    if (!data.empty() && data[0] == '"') {
      size_t p = 0;
      const auto s = parse_quoted(data, p);
      if (s && p == data.size()) value = RegValue::string(from_utf8(*s));
    } else if (data.rfind("dword:", 0) == 0) {
      if (const auto n = parse_hex_u32(std::string_view(data).substr(6))) value = RegValue::dword(*n);
    } else if (data.rfind("hex", 0) == 0) {
      std::optional<uint32_t> type = static_cast<uint32_t>(RegType::binary);
      const size_t colon = data.find(':');
      if (colon == std::string::npos) {
        type.reset();
      } else if (colon > 3) {  // hex(N):
        const std::string_view inner = std::string_view(data).substr(3, colon - 3);
        type = inner.size() > 2 && inner.front() == '(' && inner.back() == ')'
                   ? parse_hex_u32(inner.substr(1, inner.size() - 2))
                   : std::nullopt;
      }
      if (type) {
        if (auto bytes = parse_hex_bytes(std::string_view(data).substr(colon + 1)))
          value = RegValue{static_cast<RegType>(*type), std::move(*bytes)};
      }
    }
    if (!value) {
      error(first_line, "cannot read the value " + data);
      continue;
    }
    if (registry.set(key->root, key->subkey, value_name, *value)) ++applied;
  }
  if (batch && !registry.commit_batch()) {
    if (errors) errors->push_back("the changes could not be written");
    return 0;
  }
  return applied;
}

}  // namespace platform
