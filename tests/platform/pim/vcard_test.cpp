// vCard files of the three versions, with the variations address books write.
#include "platform/pim/vcard.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/unicode.h"

namespace {

using namespace platform::pim;

// Gives an empty string when the property is absent, so a test cannot tell an absent property from
// empty text.
std::u16string text_of(const VcardContact& c, uint32_t id) {
  const PropValue* v = find_prop(c.props, id);
  return v ? v->text : u"";
}

// True when any problem begins at the given line.
bool has_problem_at(const VcardFile& f, int line) {
  for (const auto& p : f.problems)
    if (p.line == line) return true;
  return false;
}

TEST(Vcard, Version21WithQuotedPrintableAndBareTypes) {
  const VcardFile f = read_vcards(
      "BEGIN:VCARD\r\n"                                                             // 1
      "VERSION:2.1\r\n"                                                             // 2
      "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=C3=B6rg\r\n"         // 3
      "ORG:Acme;Sales\r\n"                                                          // 4
      "NOTE;ENCODING=QUOTED-PRINTABLE:first line=0D=0A=\r\n"                        // 5
      "second line\r\n"                                                             // 6
      "TEL;CELL;VOICE:+49 170 1\r\n"                                                // 7
      "TEL;WORK;VOICE:+49 30 2\r\n"                                                 // 8
      "TEL;WORK;FAX:+49 30 3\r\n"                                                   // 9
      "TEL;HOME:+49 30 4\r\n"                                                       // 10
      "EMAIL;INTERNET:j@example.de\r\n"                                             // 11
      "ADR;HOME:;;Street 1;Berlin;;10115;Germany\r\n"                               // 12
      "TITLE;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Gesch=E4ftsf=FChrer\r\n"  // 13
      "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\r\n"                                // 14
      "SkZJRg==\r\n"                                                                // 15
      "\r\n"                                                                        // 16
      "END:VCARD\r\n");
  ASSERT_EQ(f.contacts.size(), 1u);
  const auto& c = f.contacts[0];
  // The parts of N are last name, then first name. Here the quoted-printable bytes are UTF-8, as
  // CHARSET says.
  EXPECT_EQ(text_of(c, prop::last_name), u"M\u00fcller");
  EXPECT_EQ(text_of(c, prop::first_name), u"J\u00f6rg");
  // The first part of ORG is the company and the second is the department.
  EXPECT_EQ(text_of(c, prop::company), u"Acme");
  EXPECT_EQ(text_of(c, prop::department), u"Sales");
  EXPECT_EQ(text_of(c, prop::mobile_tel), u"+49 170 1");
  EXPECT_EQ(text_of(c, prop::business_tel), u"+49 30 2");
  EXPECT_EQ(text_of(c, prop::home_tel), u"+49 30 4");
  EXPECT_EQ(text_of(c, prop::email1), u"j@example.de");
  // CHARSET=ISO-8859-1 makes the decoded bytes read as Latin-1, one byte per character.
  EXPECT_EQ(text_of(c, prop::job_title), u"Gesch\u00e4ftsf\u00fchrer");
  // The two base64 lines are joined before decoding.
  EXPECT_EQ(c.photo, (std::vector<uint8_t>{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F'}));
  EXPECT_TRUE(has_problem_at(f, 9));  // the fax number
  EXPECT_EQ(f.problems.size(), 1u);
}

TEST(Vcard, Version30FoldingEscapesAndOverflow) {
  // The group prefix item1. is dropped, lines starting with a space are folded, commas are
  // escaped, and a quoted parameter holds a colon.
  const VcardFile f = read_vcards(
      "BEGIN:VCARD\n"                                // 1
      "VERSION:3.0\n"                                // 2
      "item1.N:Lee;Ann;Marie,Jo;Dr.;Jr.\n"           // 3
      "FN:Dr. Ann Lee\n"                             // 4
      "ORG:Lee\\, Smith & Co\n"                      // 5
      "NICKNAME:Annie,AL\n"                          // 6
      "TEL;TYPE=cell:+1 555\n"                       // 7
      " 0100\n"                                      // 8
      "TEL;TYPE=work,voice;TYPE=pref:+1 555 0101\n"  // 9
      "TEL;TYPE=car:+1 555 0102\n"                   // 10
      "EMAIL;TYPE=INTERNET:a@x.org\n"                // 11
      "EMAIL:b@x.org\n"                              // 12
      "EMAIL:c@x.org\n"                              // 13
      "EMAIL:d@x.org\n"                              // 14
      "URL:https://x.org/~ann\n"                     // 15
      "X-UNKNOWN;FOO=\"a:b\":value\n"                // 16
      "END:VCARD\n");
  ASSERT_EQ(f.contacts.size(), 1u);
  const auto& c = f.contacts[0];
  EXPECT_EQ(text_of(c, prop::first_name), u"Ann");
  EXPECT_EQ(text_of(c, prop::last_name), u"Lee");
  // The third part of N, "Marie,Jo", is a list, and only its first value is kept.
  EXPECT_EQ(text_of(c, prop::middle_name), u"Marie");
  EXPECT_EQ(text_of(c, prop::suffix), u"Jr.");
  // The card holds a backslash before the comma, and reading turns it into a plain comma.
  EXPECT_EQ(text_of(c, prop::company), u"Lee, Smith & Co");
  EXPECT_EQ(text_of(c, prop::nickname), u"Annie");
  EXPECT_EQ(text_of(c, prop::mobile_tel), u"+1 5550100");
  // The TYPE values from both parameters are merged, and work with voice and pref goes to
  // business_tel.
  EXPECT_EQ(text_of(c, prop::business_tel), u"+1 555 0101");
  EXPECT_EQ(text_of(c, prop::car_tel), u"+1 555 0102");
  // E-mail addresses fill email1 to email3 in the order they come.
  EXPECT_EQ(text_of(c, prop::email3), u"c@x.org");
  EXPECT_EQ(text_of(c, prop::web_page), u"https://x.org/~ann");
  ASSERT_EQ(f.problems.size(), 1u);
  EXPECT_EQ(f.problems[0].line, 14);  // a fourth e-mail address has no place
}

// In 4.0 the tel: prefix of a URI value is removed, TYPE lists may be quoted, and a data: photo is
// decoded, while a photo given by http address is not fetched.
TEST(Vcard, Version40UrisAndDataPhotos) {
  const VcardFile f = read_vcards(
      "BEGIN:VCARD\r\nVERSION:4.0\r\n"
      "FN:Bo\r\n"
      "TEL;VALUE=uri;TYPE=\"voice,cell\":tel:+33-1-23\r\n"
      "TEL;VALUE=uri;TYPE=home:tel:+33-1-24\r\n"
      "PHOTO:data:image/png;base64,iVBORw0KGgo=\r\n"
      "END:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Remote\r\nPHOTO:http://example.org/p.jpg\r\nEND:VCARD\r\n");
  ASSERT_EQ(f.contacts.size(), 2u);
  EXPECT_EQ(text_of(f.contacts[0], prop::first_name), u"Bo");  // only a full name
  EXPECT_EQ(text_of(f.contacts[0], prop::mobile_tel), u"+33-1-23");
  EXPECT_EQ(text_of(f.contacts[0], prop::home_tel), u"+33-1-24");
  // The data: URI gives 8 decoded bytes.
  EXPECT_EQ(f.contacts[0].photo.size(), 8u);
  EXPECT_TRUE(f.contacts[1].photo.empty());
  EXPECT_TRUE(has_problem_at(f, 11));
}

TEST(Vcard, WhatPhonesAndMailProgramsWrite) {
  const VcardFile f = read_vcards(
      // Indented base64 lines closed by an empty line, a multi-line label.
      "BEGIN:VCARD\r\nVERSION:2.1\r\nN;LANGUAGE=en-us:Ng;Mei\r\nFN:Mei Ng\r\n"
      "TEL;PREF;WORK;VOICE:+65 6123 4567\r\nEMAIL;PREF;INTERNET:mei@example.sg\r\n"
      "LABEL;WORK;PREF;ENCODING=QUOTED-PRINTABLE:1 Road=0D=0A=\r\nSingapore\r\n"
      "PHOTO;TYPE=JPEG;ENCODING=BASE64:\r\n    /9j/4AAQ\r\n    SkZJRg==\r\n\r\nEND:VCARD\r\n"
      // Grouped properties, repeated TYPE parameters, lower case.
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Silva;Ana;;;\r\nitem1.TEL;type=CELL;type=VOICE;type=pref:+55 11 9\r\n"
      "item1.X-ABLabel:mobile\r\nitem2.EMAIL;type=INTERNET;type=HOME:ana@example.br\r\n"
      "TEL;type=HOME;type=FAX:+55 11 8\r\nitem3.URL;type=pref:https://ana.example.br\r\n"
      "PHOTO;VALUE=URI:https://example.br/ana.jpg\r\nEND:VCARD\r\n");
  ASSERT_EQ(f.contacts.size(), 2u);
  // PREF and VOICE beside WORK still make a business number.
  EXPECT_EQ(text_of(f.contacts[0], prop::business_tel), u"+65 6123 4567");
  EXPECT_EQ(text_of(f.contacts[0], prop::email1), u"mei@example.sg");
  // The indented base64 lines are joined into the same 10 bytes as in the 2.1 test.
  EXPECT_EQ(f.contacts[0].photo.size(), 10u);
  // Grouped properties with lower-case, repeated type parameters still map: CELL gives mobile_tel.
  EXPECT_EQ(text_of(f.contacts[1], prop::mobile_tel), u"+55 11 9");
  EXPECT_EQ(text_of(f.contacts[1], prop::email1), u"ana@example.br");
  EXPECT_EQ(text_of(f.contacts[1], prop::web_page), u"https://ana.example.br");
  ASSERT_EQ(f.problems.size(), 2u);  // the fax number and the photo by reference
  EXPECT_EQ(f.problems[0].line, 20);
  EXPECT_EQ(f.problems[1].line, 22);
}

TEST(Vcard, DamagedFilesKeepWhatTheyCan) {
  // A card without END, junk between cards, a broken photo, a nested card.
  const VcardFile f = read_vcards(
      "junk\nBEGIN:VCARD\nN:One;A\nPHOTO;ENCODING=b:@@@\nAGENT:BEGIN:VCARD\nBEGIN:VCARD\nN:Agent\nEND:VCARD\n"
      "END:VCARD\n\xff\xfe\nBEGIN:VCARD\nN:Two\xe9;B\n");
  // Only One and Two are kept. The card nested after AGENT is not a contact of its own, the broken
  // photo does not drop its card, and the unended last card is kept.
  ASSERT_EQ(f.contacts.size(), 2u);
  EXPECT_EQ(text_of(f.contacts[0], prop::last_name), u"One");
  EXPECT_EQ(text_of(f.contacts[1], prop::last_name), u"Two\u00e9");  // not UTF-8: read as Latin-1
  // At least two problems are required here; their exact number is left open.
  EXPECT_GE(f.problems.size(), 2u);
  // An empty input gives no contacts.
  EXPECT_TRUE(read_vcards("").contacts.empty());
  const VcardFile unended = read_vcards("BEGIN:VCARD\nN:Three");
  ASSERT_EQ(unended.contacts.size(), 1u);
  ASSERT_EQ(unended.problems.size(), 1u);
  EXPECT_EQ(unended.problems[0].text, "the last vCard has no END, kept");
}

// A card is kept only if it has a name, full name, nickname, company, number, e-mail address or
// web page. TITLE, NOTE, a fax number, X- properties and a photo alone do not count.
TEST(Vcard, CardsWithNothingToFindOrReachAreSkippedAndReported) {
  struct Case {
    const char* body;  // between BEGIN and END
    bool kept;
  };
  // The second entry has only separators in N and only a space in FN, and blank parts count as
  // nothing.
  const Case cases[] = {
      {"", false},
      {"VERSION:3.0\nN:;;;;\nFN: \n", false},                                   // empty and blank parts
      {"VERSION:3.0\nTITLE:Boss\nNOTE:x\nTEL;TYPE=FAX:1\nX-FOO:bar\n", false},  // nothing the store keeps
      {"PHOTO;ENCODING=b;TYPE=PNG:iVBORw0KGgo=\n", false},
      {"N:Lee\n", true},
      {"FN:Ann Lee\n", true},
      {"NICKNAME:Al\n", true},
      {"ORG:Harbour Cafe\n", true},
      {"TEL:+1 555 0100\n", true},
      {"EMAIL:ann@example.org\n", true},
      {"URL:http://example.org/\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    // Between two named cards, so that the one in the middle is counted alone.
    const VcardFile f = read_vcards(std::string("BEGIN:VCARD\nN:First\nEND:VCARD\nBEGIN:VCARD\n") + c.body +
                                    "END:VCARD\nBEGIN:VCARD\nN:Last\nEND:VCARD\n");
    ASSERT_EQ(f.contacts.size(), c.kept ? 3u : 2u);
    // The card after a skipped one is still read.
    EXPECT_EQ(text_of(f.contacts.back(), prop::last_name), u"Last");
    const bool reported = std::any_of(f.problems.begin(), f.problems.end(), [](const ImportProblem& p) {
      return p.line == 4 && p.text == "a vCard without a name, company, number or address, skipped";
    });
    EXPECT_EQ(reported, !c.kept);
  }
  // The unended middle card has nothing to keep. It gives one problem at its BEGIN line, 4, not a
  // second one for the missing END.
  const VcardFile unended = read_vcards("BEGIN:VCARD\nN:One\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\n");
  ASSERT_EQ(unended.contacts.size(), 1u);
  ASSERT_EQ(unended.problems.size(), 1u);
  EXPECT_EQ(unended.problems[0].line, 4);
}

TEST(Vcard, WrittenCardsReadBackTheSame) {
  // The texts hold separators, quotes, a backslash, text outside ASCII and a newline. Writing must
  // escape each one so it reads back the same.
  VcardContact c;
  c.props = {PropValue::text_value(prop::first_name, u"Zo\u00eb; \"Z\""),
             PropValue::text_value(prop::last_name, u"Quill, Jr\\"),
             PropValue::text_value(prop::company, u"Caf\u00e9 \u6771\u4eac"),
             PropValue::text_value(prop::job_title, std::u16string(120, u'\u00e9')),
             PropValue::text_value(prop::mobile_tel, u"+1 555 0100"),
             PropValue::text_value(prop::home_tel, u"+1 555 0101"),
             PropValue::text_value(prop::home2_tel, u"+1 555 0102"),
             PropValue::text_value(prop::business_tel, u"+1 555 0103"),
             PropValue::text_value(prop::email1, u"z@q.org"),
             PropValue::text_value(prop::email2, u"zz@q.org"),
             PropValue::text_value(prop::web_page, u"https://q.org"),
             PropValue::text_value(prop::department, u"Line1\nLine2")};
  c.photo = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
  const std::string text = write_vcard(c.props, c.photo);
  // Every CRLF-ended line of the written card is measured without its CRLF and must be at most 75
  // bytes.
  for (size_t pos = 0, end; (end = text.find("\r\n", pos)) != std::string::npos; pos = end + 2)
    EXPECT_LE(end - pos, 75u);
  const VcardFile back = read_vcards(text);
  ASSERT_EQ(back.contacts.size(), 1u);
  EXPECT_TRUE(back.problems.empty());
  // Every property must read back as the same text, and a failure prints its id in hex.
  for (const auto& v : c.props) EXPECT_EQ(text_of(back.contacts[0], v.id), v.text) << std::hex << v.id;
  EXPECT_EQ(back.contacts[0].photo, c.photo);
}

TEST(Vcard, Base64) {
  std::vector<uint8_t> out;
  // Spaces and newlines inside the input are passed over.
  EXPECT_TRUE(decode_base64("aGVs bG8=\n", out));
  EXPECT_EQ(std::string(out.begin(), out.end()), "hello");
  EXPECT_FALSE(decode_base64("aGV*", out));
  // Characters after the padding make decoding fail, as does any character outside the alphabet.
  EXPECT_FALSE(decode_base64("aG==aG", out));
  // Lengths 0 to 6 cover the empty input and each remainder of a length divided by three, at least
  // twice.
  for (size_t n = 0; n < 7; ++n) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(0xF0 + i));
    ASSERT_TRUE(decode_base64(encode_base64(bytes), out));
    EXPECT_EQ(out, bytes);
  }
}

// The same card as the bytes an address book writes: CR alone, UTF-16 with
// a byte-order mark in either order, UTF-8 with one.
TEST(Vcard, LineEndsAndEncodingsOfAddressBooks) {
  // The emoji lies outside the Basic Multilingual Plane, so in UTF-16 it takes a surrogate pair.
  // The fax number is there to give one known problem.
  const std::u16string card =
      u"BEGIN:VCARD\r\nVERSION:3.0\r\nN:M\u00fcller;J\u00f6rg\r\nTEL;TYPE=CELL:+49 170 1\r\n"
      u"TEL;TYPE=FAX:+49 30 3\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:\U0001F600;Emoji\r\nEND:VCARD\r\n";
  // Writes the byte-order mark, then each code unit as two bytes in the chosen order. The two
  // units of a surrogate pair are written one after the other.
  const auto utf16 = [&](bool little) {
    std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t u : card) {
      const char lo = static_cast<char>(u & 0xFF), hi = static_cast<char>(u >> 8);
      out += little ? lo : hi;
      out += little ? hi : lo;
    }
    return out;
  };
  std::string cr_only = platform::to_utf8(card);
  // Erases the LF after each CR, which leaves line ends of CR alone.
  for (size_t at; (at = cr_only.find("\r\n")) != std::string::npos;) cr_only.erase(at + 1, 1);
  const std::pair<const char*, std::string> files[] = {
      {"CR", cr_only},
      {"UTF-16LE", utf16(true)},
      {"UTF-16BE", utf16(false)},
      {"UTF-16LE and an odd byte", utf16(true) + "x"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + platform::to_utf8(card)},
  };
  for (const auto& [what, bytes] : files) {
    const VcardFile f = read_vcards(bytes);
    ASSERT_EQ(f.contacts.size(), 2u) << what;
    EXPECT_EQ(text_of(f.contacts[0], prop::first_name), u"J\u00f6rg") << what;
    EXPECT_EQ(text_of(f.contacts[0], prop::mobile_tel), u"+49 170 1") << what;
    EXPECT_EQ(text_of(f.contacts[1], prop::last_name), u"\U0001F600") << what;
    ASSERT_EQ(f.problems.size(), 1u) << what;
    EXPECT_EQ(f.problems[0].line, 5) << what;  // the fax number
  }
}

TEST(Vcard, RepeatedProblemsOfACardAreCountedOnce) {
  // Each card gets one car number, so every car number after the first has no room.
  std::string text = "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\n";                    // lines 1-3
  for (int i = 0; i < 100'000; ++i) text += "TEL;TYPE=CAR:+44 1\n";              // lines 4-100003
  text += "TEL;TYPE=FAX:+44 2\nTEL;TYPE=CAR:+44 3\nEND:VCARD\n";                 // lines 100004-100006
  text += "BEGIN:VCARD\nN:Lee;Bo\nTEL;TYPE=CAR:1\nTEL;TYPE=CAR:2\nEND:VCARD\n";  // lines 100007-100011
  const VcardFile f = read_vcards(text);
  ASSERT_EQ(f.contacts.size(), 2u);
  EXPECT_EQ(text_of(f.contacts[0], prop::car_tel), u"+44 1");
  ASSERT_EQ(f.problems.size(), 3u);
  EXPECT_EQ(f.problems[0].line, 5);  // the first car number with no room
  EXPECT_EQ(f.problems[0].count, 100'000);
  EXPECT_EQ(f.problems[0].last_line, 100'005);
  // The fax number is a different problem, so it gets its own entry. Entries are in the order of
  // their first lines.
  EXPECT_EQ(f.problems[1].line, 100'004);  // the fax number
  EXPECT_EQ(f.problems[1].count, 1);
  EXPECT_EQ(f.problems[2].line, 100'010);  // the next card's problems are its own
  EXPECT_EQ(f.problems[2].count, 1);
}

}  // namespace
