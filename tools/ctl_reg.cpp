// lumivale-ctl reg: the device registry by hand.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/registry.h"
#include "platform/device.h"
#include "platform/registry.h"
#include "platform/sql_open.h"
#include "platform/unicode.h"
#include "tools/ctl.h"
#include "tools/host_file.h"

namespace ctl {
namespace {

using platform::RegType;
using platform::RegValue;

// Tags the shared usage call with the command name "reg"; run_reg returns its result as the exit
// status.
int usage(const char* what) {
  return ctl::usage("reg", what);
}

// Lower-case hex, two digits per byte with the high nibble first and no separators: bytes {0x0A,
// 0xFF} give "0aff", and an empty vector gives an empty string, the form parse_hex_bytes reads
// back.
std::string hex(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Prints TYPE:DATA in the same forms parse_value accepts, so a value printed by get or list can be
// passed back to set. A dword whose as_dword yields nothing falls through to the generic form, as
// does any type other than the three named.
std::string format_value(const RegValue& v) {
  switch (v.type) {
    case RegType::dword:
      if (auto d = v.as_dword()) return "dword:" + std::to_string(*d);
      break;
    case RegType::string:
      return "string:" + platform::to_utf8(v.as_string());
    case RegType::binary:
      return "binary:" + hex(v.data);
    default:
      break;
  }
  // Generic form: the numeric type in hex without a prefix, so type 7 with bytes 01 02 prints
  // "hex(7):0102". Sixteen characters hold the eight hex digits of any 32-bit type plus the
  // terminator.
  char type[16];
  std::snprintf(type, sizeof type, "%x", static_cast<uint32_t>(v.type));
  return "hex(" + std::string(type) + "):" + hex(v.data);
}

// Bytes written as pairs of hex digits, nothing else.
std::optional<std::vector<uint8_t>> parse_hex_bytes(const std::string& digits) {
  // Odd lengths and non-hex characters are refused before converting, so std::stoul below cannot
  // throw. An empty string passes and yields an empty vector, and "0aFF" gives {0x0a, 0xff}.
  if (digits.size() % 2 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < digits.size(); i += 2)
    bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
  return bytes;
}

// Anything that matches none of the four prefixes yields nullopt, which run_reg reports as a usage
// error.
std::optional<RegValue> parse_value(const std::string& text) {
  if (text.rfind("dword:", 0) == 0) {
    const std::string digits = text.substr(6);
    // A leading minus is refused because strtoull would silently wrap it. Base 0 below also takes
    // 0x hex and leading-zero octal, so "dword:0x10" is 16 and "dword:010" is 8.
    if (digits.empty() || digits[0] == '-') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long n = std::strtoull(digits.c_str(), &end, 0);
    // errno was cleared first because strtoull sets it only on overflow. Leftover characters at
    // *end and values above 32 bits also fail, so "dword:4294967296" is refused.
    if (errno || *end || n > 0xFFFFFFFFull) return std::nullopt;
    return RegValue::dword(static_cast<uint32_t>(n));
  }
  // The text after the prefix is taken verbatim, so "string:" alone sets an empty string.
  if (text.rfind("string:", 0) == 0) return RegValue::string(platform::from_utf8(text.substr(7)));
  if (text.rfind("binary:", 0) == 0) {
    auto bytes = parse_hex_bytes(text.substr(7));
    if (!bytes) return std::nullopt;
    return RegValue::binary(std::move(*bytes));
  }
  // hex(N):HEX, the form list prints for the other types: N is the type in hex.
  const size_t close = text.find("):");
  // The test close > 4 demands at least one type digit, and close - 4 <= 8 caps the type at eight,
  // keeping the stoul below within 32 bits. So "hex():00" and "hex(123456789):00" are refused.
  if (text.rfind("hex(", 0) == 0 && close != std::string::npos && close > 4 && close - 4 <= 8) {
    const std::string type = text.substr(4, close - 4);
    if (type.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return std::nullopt;
    auto bytes = parse_hex_bytes(text.substr(close + 2));
    if (!bytes) return std::nullopt;
    return RegValue{static_cast<RegType>(std::stoul(type, nullptr, 16)), std::move(*bytes)};
  }
  return std::nullopt;
}

}  // namespace

// Applies a registry text file (REGEDIT4 or version 5, UTF-8 or UTF-16); the
// lines it cannot read are listed and make the exit status 1.
int import_file(platform::Registry& registry, const std::string& path) {
  // Files over 64 MiB (64 << 20 bytes) are refused before any parsing.
  constexpr size_t kLimit = 64u << 20;
  std::string text, error;
  if (!read_host_file(path, text, kLimit, error)) {
    std::fprintf(stderr, "lumivale-ctl reg: %s\n", error.c_str());
    return 1;
  }
  std::vector<std::string> problems;
  // applied counts the keys and values written even when problems occurred. Each problem line is
  // prefixed with the file path.
  const int applied = platform::import_reg_text(registry, text, &problems);
  for (const auto& problem : problems)
    std::fprintf(stderr, "lumivale-ctl reg: %s %s\n", path.c_str(), problem.c_str());
  std::printf("%d keys and values applied\n", applied);
  return problems.empty() ? 0 : 1;
}

// args[0] is the verb. import is handled before key parsing because its second argument is a host
// path, not a key. A key that does not parse gives status 2; store and registry failures give 1.
int run_reg(const std::vector<std::string>& args) {
  if (args.size() < 2) return usage("expected get, set, delete, list or import and a KEY or FILE");
  const std::string& verb = args[0];
  if (verb == "import") {
    if (args.size() != 2) return usage("import takes FILE");
    // Usability and writability are checked before the file is read, so a read-only store refuses
    // import without opening the file.
    platform::Registry& registry = platform::Device::current()->registry();
    if (!registry.usable()) {
      std::fputs("lumivale-ctl reg: the device's registry store cannot be opened\n", stderr);
      return 1;
    }
    if (registry.read_only()) {
      std::fprintf(stderr, "lumivale-ctl reg: %s\n", platform::kReadOnlyStoreMessage);
      return 1;
    }
    return import_file(registry, args[1]);
  }
  const auto key = lv::parse_key_path(platform::from_utf8(args[1]));
  if (!key) {
    std::fprintf(
        stderr, "lumivale-ctl reg: '%s' names no key (it must start with a root such as HKEY_CURRENT_USER)\n",
        args[1].c_str());
    return 2;
  }
  platform::Registry& registry = platform::Device::current()->registry();
  if (!registry.usable()) {
    std::fputs("lumivale-ctl reg: the device's registry store cannot be opened\n", stderr);
    return 1;
  }
  // Only get and list run on a read-only store. An unknown verb is also refused here in that case,
  // before reaching the final usage message.
  if (registry.read_only() && verb != "get" && verb != "list") {
    std::fprintf(stderr, "lumivale-ctl reg: %s\n", platform::kReadOnlyStoreMessage);
    return 1;
  }
  if (verb == "get") {
    if (args.size() != 3) return usage("get takes KEY NAME");
    RegValue value;
    const auto status = registry.query(key->root, key->subkey, platform::from_utf8(args[2]), value);
    // not_found is told apart from other failures, so a missing value reads differently from an
    // unreadable store.
    if (status != platform::RegStatus::ok) {
      std::fprintf(
          stderr, "lumivale-ctl reg: %s\n",
          status == platform::RegStatus::not_found ? "no such value" : "the registry cannot be read");
      return 1;
    }
    std::puts(format_value(value).c_str());
    return 0;
  }
  if (verb == "set") {
    if (args.size() != 4) return usage("set takes KEY NAME VALUE");
    // The subkey path is checked only for set. A non-empty result is the reason for refusing, and
    // it is printed as-is.
    if (const std::string problem = platform::key_path_problem(key->subkey); !problem.empty()) {
      std::fprintf(stderr, "lumivale-ctl reg: %s\n", problem.c_str());
      return 1;
    }
    const auto value = parse_value(args[3]);
    if (!value) return usage("VALUE must be dword:N, string:TEXT, binary:HEX or hex(TYPE):HEX");
    if (!registry.set(key->root, key->subkey, platform::from_utf8(args[2]), *value)) {
      std::fputs("lumivale-ctl reg: the value could not be written\n", stderr);
      return 1;
    }
    return 0;
  }
  if (verb == "delete") {
    if (args.size() > 3) return usage("delete takes KEY [NAME]");
    // With a NAME only that value goes; without one the whole key is deleted.
    const auto status = args.size() == 3
                            ? registry.delete_value(key->root, key->subkey, platform::from_utf8(args[2]))
                            : registry.delete_key(key->root, key->subkey);
    if (status != platform::RegStatus::ok) {
      std::fprintf(stderr, "lumivale-ctl reg: %s\n",
                   status == platform::RegStatus::not_found ? "nothing to delete" : "the delete failed");
      return 1;
    }
    return 0;
  }
  if (verb == "list") {
    if (args.size() != 2) return usage("list takes KEY");
    const auto subkeys = registry.subkeys(key->root, key->subkey);
    const auto values = registry.values(key->root, key->subkey);
    // Both listings are fetched first; the key counts as missing when either returns nullopt, not
    // when it merely has no entries.
    if (!subkeys || !values) {
      std::fputs("lumivale-ctl reg: no such key\n", stderr);
      return 1;
    }
    for (const auto& name : *subkeys) std::printf("[%s]\n", platform::to_utf8(name).c_str());
    // Subkeys print first in brackets, then values as NAME=VALUE, with the unnamed value shown as
    // "@", e.g. "@=string:hello".
    for (const auto& v : *values)
      std::printf("%s=%s\n", v.name.empty() ? "@" : platform::to_utf8(v.name).c_str(),
                  format_value(v.value).c_str());
    return 0;
  }
  // Reached only for an unknown verb on a writable store.
  return usage("expected get, set, delete or list");
}

}  // namespace ctl
