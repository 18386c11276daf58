// lumivale-skinc lint: lays out every screen of a skin source on every
// device profile, turned both ways, at the profile's density and in every
// language, fills it with sample data, draws it, and reports what a reader
// of the screen would trip over as "file:line: warning[CODE]: message", the
// line being the skin node's in the XML source.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "tools/skinc.h"

namespace skinlint {

// One row per check: the code, a short name and what it finds. The table
// drives the checks' messages, `lumivale-skinc --help` and docs/skins.md.
struct Check {
  const char* code;
  const char* name;
  const char* help;
};
std::span<const Check> checks();

namespace code {
inline constexpr const char* kTextClipped = "W001";
inline constexpr const char* kTextTouching = "W002";
inline constexpr const char* kOffScreen = "W003";
inline constexpr const char* kSmallTarget = "W004";
inline constexpr const char* kTargetsOverlap = "W005";
inline constexpr const char* kLowContrast = "W006";
inline constexpr const char* kMissingNode = "W007";
inline constexpr const char* kTransparentColour = "W008";
}  // namespace code

struct Warning {
  std::string file;
  int line = 0;
  std::string code;
  std::string message;
  // "file:line: warning[CODE]: message"
  std::string text() const;
};

struct Options {
  std::vector<std::string> profiles;   // profile names; empty: every distinct screen
  std::vector<std::string> languages;  // language names ("english"); empty: every one
  std::vector<std::string> screens;    // screen names ("contacts"); empty: every one
};

struct Result {
  bool loaded = false;            // false: the source has errors (in `errors`) or nothing could run
  skinc::Diagnostics errors;      // the source's errors
  std::string failure;            // why the lint could not run, when not the source
  std::vector<Warning> warnings;  // one per fault, the first place it shows named in the message
};

// Lints the source. The device it draws on is a temporary one, made from the
// default device image, whose language files (and any "*.lng" beside the
// source) are the languages.
Result lint(const std::filesystem::path& source, const Options& options);

// The lines `--help` prints for the checks.
std::string checks_help();

}  // namespace skinlint
