// vCard address books (versions 2.1, 3.0 and 4.0): reading into contact
// properties and writing them back as vCard 3.0. The reader checks every
// bound and keeps what it can of a damaged file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pim/pim_props.h"

namespace platform::pim {

// Something of the input that was not taken, at a 1-based line of the file.
// The same thing repeated (a hundred thousand numbers with no room left) is
// one problem with its count and the line of its last repetition.
struct ImportProblem {
  int line = 0;
  std::string text;
  int count = 1;
  int last_line = 0;  // where the last repetition stands, when count > 1
};

// Adds a problem, or counts it into one from index `from` on that says the
// same (`from` marks where the current card or event began).
void add_problem(std::vector<ImportProblem>& problems, size_t from, int line, std::string text);

// Reads a file's bytes as UTF-8 text with LF, CRLF or CR line ends: UTF-16
// with a byte-order mark (either order) is converted, a UTF-8 mark dropped.
std::string text_of_file(std::string_view bytes);

struct VcardContact {
  int line = 0;  // where its BEGIN:VCARD stands
  PropList props;
  std::vector<uint8_t> photo;  // JPEG or PNG bytes, empty when none
};

struct VcardFile {
  std::vector<VcardContact> contacts;
  std::vector<ImportProblem> problems;
};

VcardFile read_vcards(std::string_view text);

// One contact as a vCard 3.0 (CRLF line ends, folded at 75 bytes).
std::string write_vcard(const PropList& props, const std::vector<uint8_t>& photo);

// Base64 (RFC 4648, whitespace ignored); false on any other character.
bool decode_base64(std::string_view text, std::vector<uint8_t>& out);
std::string encode_base64(const std::vector<uint8_t>& bytes);

}  // namespace platform::pim
