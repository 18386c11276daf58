/*
 * Reads vCard files into contacts and writes contacts back as vCard 3.0. read_vcards decodes the
 * file's byte encoding (text_of_file), joins continued lines (unfold), splits each line into name,
 * parameters and value (parse_property), and feeds each card's properties to a CardBuilder, which
 * maps them onto store properties and records skipped data as merged problems. keep_card then
 * drops blank cards and finishes the rest. Writing goes the other way: write_vcard builds lines
 * from a PropList, escapes values and folds long lines; base64 coding serves the photo in both
 * directions.
 */
#include "platform/pim/vcard.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "platform/unicode.h"

namespace platform::pim {
namespace {

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// Compares only the prefix's length, upper-casing both sides, so "DATA:" matches
// "data:image/png...".
bool starts_with_ci(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && upper(s.substr(0, prefix.size())) == upper(prefix);
}

// One unfolded content line: the line it starts on and its raw text.
struct LogicalLine {
  int line = 0;
  std::string text;
};

// Where the value starts: the first ':' outside double quotes, or npos.
size_t value_colon(std::string_view s) {
  // Quotes toggle, so a colon inside a quoted parameter value is skipped: in X;P="a:b":v the value
  // starts after the closing quote.
  bool quoted = false;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '"') quoted = !quoted;
    if (s[i] == ':' && !quoted) return i;
  }
  return std::string_view::npos;
}

// Letters, digits, +, /, = and blanks only; an empty line is never taken as base64, so blank lines
// do not join a photo block.
bool is_base64_text(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '/' || c == '=' || c == ' ' ||
          c == '\t'))
      return false;
  return true;
}

// Joins folded lines (a leading space or tab continues the previous line),
// quoted-printable soft breaks ("=" at the end) and version 2.1 base64 blocks
// written without indentation.
std::vector<LogicalLine> unfold(std::string_view text) {
  std::vector<LogicalLine> out;
  size_t pos = 0;
  int number = 0;
  bool soft_break = false;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only the first physical line may carry the UTF-8 byte order mark.
    if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
    // After a quoted-printable soft break the next line is joined whole, its leading character
    // included, unlike a folded line.
    if (!out.empty() && soft_break) {
      out.back().text += line;
    } else if (!out.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      out.back().text.append(line.substr(1));
    } else if (!out.empty() && value_colon(line) == std::string_view::npos && is_base64_text(line) &&
               upper(out.back().text.substr(0, value_colon(out.back().text))).find("BASE64") !=
                   std::string::npos) {
      out.back().text += line;
    } else {
      // Empty lines start nothing and end any quoted-printable continuation.
      if (line.empty()) {
        soft_break = false;
        continue;
      }
      out.push_back({number, std::string(line)});
    }
    const std::string& current = out.back().text;
    const size_t colon = value_colon(current);
    // Recomputed after every line, joined or new, so a chain of soft breaks keeps joining until a
    // line no longer ends in "=". The "=" itself is removed before the next line is appended.
    soft_break =
        colon != std::string::npos && !current.empty() && current.back() == '=' &&
        upper(std::string_view(current).substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
    if (soft_break) out.back().text.pop_back();
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string decode_quoted_printable(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Only "=" followed by two hex digits becomes a byte, e.g. "=C3=A9" gives two bytes; any other
    // "=" is copied as it stands.
    if (s[i] == '=' && i + 2 < s.size()) {
      const int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    // n is how many continuation bytes the lead byte announces; 4 marks a lead that is no valid
    // start. Example: C3 A9 has n = 1 and A9 carries the 10 top bits. A bad lead or a sequence cut
    // off by the end returns false.
    const size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 4;
    if (n == 4 || n >= s.size() - i) return n == 0;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
    i += n + 1;
  }
  return true;
}

// Text in the named character set (UTF-8 unless it says otherwise; Latin-1
// for anything else and for bytes that are not valid UTF-8).
std::u16string to_text(std::string_view bytes, const std::string& charset) {
  // Charset names arrive upper-cased from parse_property. The fallback maps each byte to the code
  // unit of the same value, which is Latin-1.
  const bool utf8 = charset.empty() || charset == "UTF-8" || charset == "UTF8" || charset == "US-ASCII";
  if (utf8 && valid_utf8(bytes)) return from_utf8(bytes);
  std::u16string out;
  out.reserve(bytes.size());
  for (char c : bytes) out += static_cast<char16_t>(static_cast<unsigned char>(c));
  return out;
}

// Splits a value at unescaped separators.
std::vector<std::string> split_escaped(std::string_view s, char separator) {
  // Escapes are kept as written so the pieces can be unescaped later; the result always holds at
  // least one piece, so [0] is always valid. Example: "Doe;John\;Jr" gives "Doe" and "John\;Jr".
  std::vector<std::string> out(1);
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      out.back() += s[i];
      out.back() += s[++i];
    } else if (s[i] == separator) {
      out.emplace_back();
    } else {
      out.back() += s[i];
    }
  }
  return out;
}

std::string unescape(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      if (n == 'n' || n == 'N') {
        out += '\n';
        ++i;
        continue;
      }
      if (n == ',' || n == ';' || n == '\\' || n == ':') {
        out += n;
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string trim(std::string_view s) {
  size_t a = 0, b = s.size();
  while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
  return std::string(s.substr(a, b - a));
}

// One content line split into its parts, before any mapping onto store properties.
struct Property {
  std::string name;                // upper case, group removed
  std::vector<std::string> types;  // upper case
  std::string encoding;            // upper case
  std::string charset;             // upper case
  std::string value_kind;          // VALUE=, upper case
  std::string media_type;          // 4.0 MEDIATYPE or data: URI type
  std::string raw;                 // the value as written (after quoted-printable)
};

// Parameters are split at semicolons outside quotes. A parameter without "=" (version 2.1 style,
// as in TEL;WORK;VOICE) is taken as a type, and QUOTED-PRINTABLE, BASE64 or B there also sets the
// encoding. Quotes are removed and parameter values upper-cased. Quoted-printable is decoded here;
// backslash escapes and charsets are left to CardBuilder.
std::optional<Property> parse_property(const std::string& line) {
  const size_t colon = value_colon(line);
  if (colon == std::string::npos) return std::nullopt;
  Property p;
  std::vector<std::string> parts;
  {
    std::string current;
    bool quoted = false;
    for (size_t i = 0; i < colon; ++i) {
      const char c = line[i];
      if (c == '"') quoted = !quoted;
      if (c == ';' && !quoted) {
        parts.push_back(current);
        current.clear();
      } else {
        current += c;
      }
    }
    parts.push_back(current);
  }
  std::string name = upper(trim(parts[0]));
  // Drops a group prefix: "ITEM1.EMAIL" becomes "EMAIL".
  if (const size_t dot = name.rfind('.'); dot != std::string::npos) name = name.substr(dot + 1);
  if (name.empty()) return std::nullopt;
  p.name = name;
  for (size_t i = 1; i < parts.size(); ++i) {
    const std::string& param = parts[i];
    const size_t eq = param.find('=');
    const std::string key = upper(trim(eq == std::string::npos ? std::string() : param.substr(0, eq)));
    std::string value = eq == std::string::npos ? param : param.substr(eq + 1);
    value.erase(std::remove(value.begin(), value.end(), '"'), value.end());
    value = upper(trim(value));
    if (eq == std::string::npos || key == "TYPE") {
      for (const auto& t : split_escaped(value, ',')) p.types.push_back(trim(t));
      if (eq == std::string::npos && (value == "QUOTED-PRINTABLE" || value == "BASE64" || value == "B"))
        p.encoding = value;
    } else if (key == "ENCODING") {
      p.encoding = value;
    } else if (key == "CHARSET") {
      p.charset = value;
    } else if (key == "VALUE") {
      p.value_kind = value;
    } else if (key == "MEDIATYPE") {
      p.media_type = value;
    }
  }
  p.raw = line.substr(colon + 1);
  if (p.encoding == "QUOTED-PRINTABLE") p.raw = decode_quoted_printable(p.raw);
  return p;
}

bool has_type(const Property& p, std::string_view t) {
  return std::find(p.types.begin(), p.types.end(), t) != p.types.end();
}

// Fills contacts from the properties of one vCard.
class CardBuilder {
 public:
  // first_problem_ is the problem count when this card began, so repeated problems merge only
  // within the same card.
  explicit CardBuilder(int line, std::vector<ImportProblem>& problems)
      : problems_(problems), first_problem_(problems.size()) {
    card_.line = line;
  }

  // Repeated problems of one card are counted into one.
  void problem(int line, std::string text) { add_problem(problems_, first_problem_, line, std::move(text)); }

  void add(const Property& p, int line) {
    const auto text = [&](std::string_view raw) { return to_text(unescape(raw), p.charset); };
    // N fields are family;given;additional;prefix;suffix. The prefix (f[3]) is not kept, and only
    // the first of a comma list of additional names or suffixes is.
    if (p.name == "N") {
      const auto f = split_escaped(p.raw, ';');
      set(prop::last_name, text(f[0]));
      if (f.size() > 1) set(prop::first_name, text(f[1]));
      if (f.size() > 2) set(prop::middle_name, text(split_escaped(f[2], ',')[0]));
      if (f.size() > 4) set(prop::suffix, text(split_escaped(f[4], ',')[0]));
    } else if (p.name == "FN") {
      full_name_ = text(p.raw);
    } else if (p.name == "ORG") {
      const auto f = split_escaped(p.raw, ';');
      set(prop::company, text(f[0]));
      if (f.size() > 1) set(prop::department, text(f[1]));
    } else if (p.name == "TITLE") {
      set(prop::job_title, text(p.raw));
    } else if (p.name == "NICKNAME") {
      set(prop::nickname, text(split_escaped(p.raw, ',')[0]));
    } else if (p.name == "TEL") {
      add_tel(p, text(p.raw), line);
    } else if (p.name == "EMAIL") {
      // Addresses fill email1..email3 in order; a fourth one is reported and skipped.
      place(text(p.raw), {prop::email1, prop::email2, prop::email3}, "e-mail address", line);
    } else if (p.name == "URL") {
      place(text(p.raw), {prop::web_page}, "web page", line);
    } else if (p.name == "X-ASSISTANT" || p.name == "X-MS-ASSISTANT") {
      set(prop::assistant_name, text(p.raw));
    } else if (p.name == "PHOTO" || p.name == "LOGO") {
      if (p.name == "PHOTO") add_photo(p, line);
    }
  }

  // Nothing a contact is found by or reached through: no name, company,
  // number or address. Such a card would be stored as a blank contact.
  bool blank() const {
    static constexpr uint32_t kUseful[] = {
        prop::first_name, prop::middle_name, prop::last_name,    prop::nickname,         prop::company,
        prop::department, prop::mobile_tel,  prop::business_tel, prop::business2_tel,    prop::home_tel,
        prop::home2_tel,  prop::car_tel,     prop::radio_tel,    prop::company_main_tel, prop::assistant_tel,
        prop::email1,     prop::email2,      prop::email3,       prop::web_page};
    // A full name with any character other than space or tab is enough to keep the card.
    if (!full_name_.empty() && has_text(full_name_)) return false;
    for (uint32_t id : kUseful)
      if (has_text(get(id))) return false;
    return true;
  }
  int line() const { return card_.line; }

  // FN becomes the first name only when there is no first or last name and no company. Example: a
  // card holding only FN:Acme Support stores "Acme Support" as first name.
  VcardContact finish() {
    const bool named = !get(prop::first_name).empty() || !get(prop::last_name).empty();
    if (!named && get(prop::company).empty() && !full_name_.empty()) set(prop::first_name, full_name_);
    return std::move(card_);
  }

 private:
  static bool has_text(std::u16string_view text) {
    return std::any_of(text.begin(), text.end(), [](char16_t c) { return c != u' ' && c != u'\t'; });
  }
  std::u16string get(uint32_t id) const {
    const PropValue* v = find_prop(card_.props, id);
    return v ? v->text : std::u16string();
  }
  // Empty values are ignored, and a value for an id already set replaces it, so a later N or ORG
  // line overrides an earlier one.
  void set(uint32_t id, std::u16string value) {
    if (value.empty()) return;
    for (auto& v : card_.props)
      if (v.id == id) {
        v.text = std::move(value);
        return;
      }
    card_.props.push_back(PropValue::text_value(id, std::move(value)));
  }
  bool taken(uint32_t id) const { return find_prop(card_.props, id) != nullptr; }

  // The first free slot takes the value; when every slot is taken a problem is recorded instead.
  void place(std::u16string value, std::initializer_list<uint32_t> slots, const char* what, int line) {
    if (value.empty()) return;
    for (uint32_t id : slots)
      if (!taken(id)) return set(id, std::move(value));
    problem(line, std::string("no room for another ") + what + ", skipped");
  }

  // Types are tested in this order, so TYPE=WORK,FAX is skipped as a fax and TYPE=CELL,WORK goes
  // to the mobile slots. An untyped number fills mobile, then home, then business slots.
  void add_tel(const Property& p, std::u16string number, int line) {
    // The size check needs more than four characters, so a bare "tel:" is kept as written.
    if (number.size() > 4 && (number.substr(0, 4) == u"tel:" || number.substr(0, 4) == u"TEL:"))
      number = number.substr(4);
    if (has_type(p, "FAX")) {
      problem(line, "fax numbers are not kept, skipped");
    } else if (has_type(p, "PAGER")) {
      problem(line, "pager numbers are not kept, skipped");
    } else if (has_type(p, "CELL")) {
      place(number, {prop::mobile_tel, prop::radio_tel}, "mobile number", line);
    } else if (has_type(p, "CAR")) {
      place(number, {prop::car_tel}, "car number", line);
    } else if (has_type(p, "MAIN") || has_type(p, "X-COMPANY-MAIN")) {
      place(number, {prop::company_main_tel}, "main number", line);
    } else if (has_type(p, "X-ASSISTANT")) {
      place(number, {prop::assistant_tel}, "assistant number", line);
    } else if (has_type(p, "WORK")) {
      place(number, {prop::business_tel, prop::business2_tel}, "business number", line);
    } else if (has_type(p, "HOME")) {
      place(number, {prop::home_tel, prop::home2_tel}, "home number", line);
    } else {
      place(number,
            {prop::mobile_tel, prop::home_tel, prop::home2_tel, prop::business_tel, prop::business2_tel},
            "telephone number", line);
    }
  }

  // Accepted forms: a data: URI marked ;base64, or an inline value with ENCODING=B or BASE64. Any
  // other URI is skipped, as is unencoded data. The decoded bytes must begin like a PNG or JPEG
  // file before they become the card's photo.
  void add_photo(const Property& p, int line) {
    std::string data = p.raw;
    const bool uri = p.value_kind == "URI" || p.value_kind == "URL" || starts_with_ci(data, "data:") ||
                     starts_with_ci(data, "http") || starts_with_ci(data, "file:");
    if (starts_with_ci(data, "data:")) {
      const size_t comma = data.find(',');
      if (comma == std::string::npos || upper(data.substr(0, comma)).find(";BASE64") == std::string::npos) {
        problem(line, "photo data is not base64, skipped");
        return;
      }
      data = data.substr(comma + 1);
    } else if (uri) {
      problem(line, "photo given by reference, skipped");
      return;
    } else if (p.encoding != "BASE64" && p.encoding != "B") {
      problem(line, "photo without base64 encoding, skipped");
      return;
    }
    std::vector<uint8_t> bytes;
    if (!decode_base64(data, bytes)) {
      problem(line, "photo data is damaged, skipped");
      return;
    }
    const bool png =
        bytes.size() >= 8 && bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G';
    const bool jpeg = bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
    if (!png && !jpeg) {
      problem(line, "photo is neither JPEG nor PNG, skipped");
      return;
    }
    card_.photo = std::move(bytes);
  }

  VcardContact card_;
  std::u16string full_name_;
  std::vector<ImportProblem>& problems_;
  size_t first_problem_;
};

// The first physical line takes 75 bytes, later ones 74 because their leading space counts too.
// Example: 200 ASCII bytes become 75, 74 and 51. A cut that would land on a UTF-8 continuation
// byte moves back to the sequence start.
void fold(std::string& out, const std::string& line) {
  // Lines longer than 75 bytes continue after CRLF and a space, never inside
  // a UTF-8 sequence.
  size_t pos = 0;
  size_t limit = 75;
  while (line.size() - pos > limit) {
    size_t cut = pos + limit;
    while (cut > pos && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
    out.append(line, pos, cut - pos);
    out += "\r\n ";
    pos = cut;
    limit = 74;
  }
  out.append(line, pos, std::string::npos);
  out += "\r\n";
}

// Backslash, comma and semicolon are escaped and newline becomes \n; CR is dropped, so CRLF in a
// value writes a single \n. Colons stay unescaped.
std::string escape(const std::u16string& text) {
  std::string out;
  for (char c : to_utf8(text)) {
    if (c == '\\' || c == ',' || c == ';') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

}  // namespace

void add_problem(std::vector<ImportProblem>& problems, size_t from, int line, std::string text) {
  for (size_t i = problems.size(); i > from; --i) {
    ImportProblem& p = problems[i - 1];
    if (p.text == text) {
      ++p.count;
      p.last_line = line;
      return;
    }
  }
  problems.push_back({line, std::move(text)});
}

// A UTF-16 byte order mark of either order makes the whole file UTF-16, converted to UTF-8; a
// UTF-8 mark is dropped; anything else is taken byte for byte. UTF-16 without a mark is treated as
// bytes.
std::string text_of_file(std::string_view bytes) {
  std::string text;
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const bool le = bytes.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE;
  const bool be = bytes.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF;
  if (le || be) {
    // An odd last byte is half a character and is dropped.
    std::u16string units;
    units.reserve(bytes.size() / 2);
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
      units += static_cast<char16_t>(le ? byte(i) | byte(i + 1) << 8 : byte(i) << 8 | byte(i + 1));
    text = to_utf8(units);
  } else if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
    text = bytes.substr(3);
  } else {
    text = bytes;
  }
  // A CR alone ends a line as LF and CRLF do.
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) text[i] = '\n';
  return text;
}

// Accepts the standard and the URL-safe alphabets and skips whitespace. Any digit after "=" fails;
// bits left short of a byte at the end are dropped. Example: "TWE=" gives the two bytes of "Ma".
// out is cleared first, so a false return may leave partial data.
bool decode_base64(std::string_view text, std::vector<uint8_t>& out) {
  out.clear();
  uint32_t buffer = 0;
  int bits = 0;
  bool padding = false;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '+' || c == '-')
      v = 62;
    else if (c == '/' || c == '_')
      v = 63;
    else if (c == '=') {
      padding = true;
      continue;
    } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
      continue;
    else
      return false;
    if (padding) return false;  // data after the padding
    buffer = (buffer << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(buffer >> bits));
    }
  }
  return true;
}

// Each three input bytes become four digits; a last group of one or two bytes is padded with "=",
// so "M" gives "TQ==". No line breaks are added; fold splits the output.
std::string encode_base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t n = (uint32_t(bytes[i]) << 16) | (i + 1 < bytes.size() ? uint32_t(bytes[i + 1]) << 8 : 0) |
                       (i + 2 < bytes.size() ? bytes[i + 2] : 0);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

namespace {

// A blank card is reported and left out instead of becoming an empty contact.
void keep_card(CardBuilder& card, VcardFile& file, bool unended) {
  if (card.blank()) {
    card.problem(card.line(),
                 unended ? "the last vCard has no END and no name, company, number or address, skipped"
                         : "a vCard without a name, company, number or address, skipped");
    return;
  }
  if (unended) file.problems.push_back({card.line(), "the last vCard has no END, kept"});
  file.contacts.push_back(card.finish());
}

}  // namespace

// Lines outside any card are ignored silently; only inside a card does an unparsable line become a
// problem. A BEGIN inside an open card raises depth, and everything up to the matching END is
// skipped.
VcardFile read_vcards(std::string_view bytes) {
  VcardFile file;
  std::optional<CardBuilder> card;
  int depth = 0;  // vCards nested in a vCard (AGENT) are skipped
  for (const auto& logical : unfold(text_of_file(bytes))) {
    const auto p = parse_property(logical.text);
    if (!p) {
      if (card) card->problem(logical.line, "not a vCard line, skipped");
      continue;
    }
    // Trimmed and upper-cased, so "begin:vcard " still opens a card.
    const std::string value = upper(trim(p->raw));
    if (p->name == "BEGIN" && value == "VCARD") {
      if (card) {
        ++depth;
      } else {
        card.emplace(logical.line, file.problems);
      }
    } else if (p->name == "END" && value == "VCARD") {
      if (depth > 0) {
        --depth;
      } else if (card) {
        keep_card(*card, file, false);
        card.reset();
      }
    } else if (card && depth == 0) {
      card->add(*p, logical.line);
    }
  }
  if (card) keep_card(*card, file, true);
  return file;
}

// Only found values are written. N is always written, even empty, with the prefix field left
// empty; FN is first plus last name, or the company when both are missing. ORG appears only when a
// company or department exists.
std::string write_vcard(const PropList& props, const std::vector<uint8_t>& photo) {
  const auto get = [&](uint32_t id) {
    const PropValue* v = find_prop(props, id);
    return v && v->found ? v->text : std::u16string();
  };
  std::string out;
  fold(out, "BEGIN:VCARD");
  fold(out, "VERSION:3.0");
  fold(out, "N:" + escape(get(prop::last_name)) + ";" + escape(get(prop::first_name)) + ";" +
                escape(get(prop::middle_name)) + ";;" + escape(get(prop::suffix)));
  std::u16string full = get(prop::first_name);
  if (!full.empty() && !get(prop::last_name).empty()) full += u' ';
  full += get(prop::last_name);
  if (full.empty()) full = get(prop::company);
  fold(out, "FN:" + escape(full));
  if (!get(prop::company).empty() || !get(prop::department).empty())
    fold(out, "ORG:" + escape(get(prop::company)) +
                  (get(prop::department).empty() ? "" : ";" + escape(get(prop::department))));
  const std::array<std::pair<uint32_t, const char*>, 16> lines = {{
      {prop::nickname, "NICKNAME"},
      {prop::job_title, "TITLE"},
      {prop::mobile_tel, "TEL;TYPE=CELL"},
      {prop::business_tel, "TEL;TYPE=WORK,VOICE"},
      {prop::business2_tel, "TEL;TYPE=WORK,VOICE"},
      {prop::home_tel, "TEL;TYPE=HOME,VOICE"},
      {prop::home2_tel, "TEL;TYPE=HOME,VOICE"},
      {prop::car_tel, "TEL;TYPE=CAR"},
      {prop::radio_tel, "TEL;TYPE=CELL"},
      {prop::company_main_tel, "TEL;TYPE=WORK,MAIN"},
      {prop::assistant_tel, "TEL;TYPE=X-ASSISTANT"},
      {prop::email1, "EMAIL;TYPE=INTERNET"},
      {prop::email2, "EMAIL;TYPE=INTERNET"},
      {prop::email3, "EMAIL;TYPE=INTERNET"},
      {prop::web_page, "URL"},
      {prop::assistant_name, "X-ASSISTANT"},
  }};
  for (const auto& [id, name] : lines) {
    const auto value = get(id);
    if (!value.empty()) fold(out, std::string(name) + ":" + escape(value));
  }
  if (!photo.empty()) {
    // A photo whose second byte is 'P' is labelled PNG; anything else is labelled JPEG, matching
    // the two kinds the import accepts.
    const bool png = photo.size() >= 4 && photo[1] == 'P';
    fold(out, std::string("PHOTO;ENCODING=b;TYPE=") + (png ? "PNG" : "JPEG") + ":" + encode_base64(photo));
  }
  fold(out, "END:VCARD");
  return out;
}

}  // namespace platform::pim
