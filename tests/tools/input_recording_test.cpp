// The recording format: each kind of line and the events it gives, the bad
// lines with their errors, and the monkey's seeded stream.
#include "tools/input_recording.h"

#include <gtest/gtest.h>

#include "platform/keys.h"
#include "tools/monkey_stream.h"

namespace {

using platform::PointerAction;
using rec::Event;
using rec::EventKind;

// Builds an expected pointer event. The kind is left at Event's default, and line is 1 because
// each grammar case is parsed as a one-line text. Fields that are not set stay at their defaults,
// and the whole Event is compared.
Event pointer(uint32_t delay, PointerAction action, int x, int y) {
  Event e;
  e.delay_ms = delay;
  e.action = action;
  e.x = x;
  e.y = y;
  e.line = 1;
  return e;
}

// Builds an expected key event with its delay, key code and direction.
Event key(uint32_t delay, uint32_t vk, bool down) {
  Event e;
  e.delay_ms = delay;
  e.kind = EventKind::key;
  e.virtual_key = vk;
  e.down = down;
  e.line = 1;
  return e;
}

// Builds an expected mark, screenshot or tree event. No delay is set, so the expected delay is 0,
// even for "+0 mark".
Event named(EventKind kind, std::string text) {
  Event e;
  e.kind = kind;
  e.text = std::move(text);
  e.line = 1;
  return e;
}

// Builds an expected phone event: the verb and its arguments as separate words, with quotes
// already removed.
Event phone(uint32_t delay, std::vector<std::string> words) {
  Event e;
  e.delay_ms = delay;
  e.kind = EventKind::phone;
  e.words = std::move(words);
  e.line = 1;
  return e;
}

TEST(RecordingGrammar, EachLineGivesItsEvents) {
  using A = PointerAction;
  namespace vk = platform::vk;
  // Worked cases: "drag 0 0 30 60 48" splits 48 ms into three 16 ms moves, each a third of the
  // way, ending with an up after 0 ms. A 0 ms drag moves straight to the end. "long" holds 1000 ms
  // unless told otherwise. "tap" and a key without down or up each give a press and then a release
  // after 0 ms. Comments, empty lines and a lone CR give no events.
  const struct {
    const char* line;
    std::vector<Event> events;
  } cases[] = {
      {"+0 down 10 10", {pointer(0, A::down, 10, 10)}},
      {"+16 move 12 14", {pointer(16, A::move, 12, 14)}},
      {"+30 up 12 14", {pointer(30, A::up, 12, 14)}},
      {"move -5 32767", {pointer(0, A::move, -5, 32767)}},  // no delay: +0
      {"+120 tap 40 200", {pointer(120, A::down, 40, 200), pointer(0, A::up, 40, 200)}},
      {"  +7\tup  1 2  ", {pointer(7, A::up, 1, 2)}},
      {"+0 drag 0 0 30 60 48",
       {pointer(0, A::down, 0, 0), pointer(16, A::move, 10, 20), pointer(16, A::move, 20, 40),
        pointer(16, A::move, 30, 60), pointer(0, A::up, 30, 60)}},
      {"drag 0 0 8 8 0", {pointer(0, A::down, 0, 0), pointer(0, A::move, 8, 8), pointer(0, A::up, 8, 8)}},
      {"+5 long 50 60 1200", {pointer(5, A::down, 50, 60), pointer(1200, A::up, 50, 60)}},
      {"long 50 60", {pointer(0, A::down, 50, 60), pointer(1000, A::up, 50, 60)}},
      {"+0 key SOFT_LEFT down", {key(0, vk::soft_left, true)}},
      {"+3 key # up", {key(3, vk::pound, false)}},
      {"+9 key 5", {key(9, '5', true), key(0, '5', false)}},
      {"key 0x4f down", {key(0, 0x4F, true)}},
      {"+200 phone sms 3", {phone(200, {"sms", "3"})}},
      {"phone operator \"My Net\"", {phone(0, {"operator", "My Net"})}},
      {"phone battery unknown critical", {phone(0, {"battery", "unknown", "critical"})}},
      {"phone sleep", {phone(0, {"sleep"})}},
      {"+0 mark after-menu", {named(EventKind::mark, "after-menu")}},
      {"screenshot home_1.png", {named(EventKind::screenshot, "home_1.png")}},
      {"tree Home", {named(EventKind::tree, "Home")}},
      {"# a comment", {}},
      {"   # an indented comment +0 tap 1 2", {}},
      {"", {}},
      {"\r", {}},
  };
  for (const auto& c : cases) {
    // Each case is parsed on its own under the file name "t.rec".
    const rec::Recording r = rec::parse_recording(c.line, "t.rec");
    EXPECT_TRUE(r.errors.empty()) << c.line << ": " << (r.errors.empty() ? "" : r.errors[0]);
    EXPECT_EQ(r.events, c.events) << c.line;
  }
}

TEST(RecordingGrammar, TypedTextKeepsEscapesAndUtf8) {
  const rec::Recording r = rec::parse_recording(R"(+5 type "Ann \"Lee\"\n\t\\ \x01 é")", "t.rec");
  ASSERT_TRUE(r.errors.empty()) << r.errors[0];
  ASSERT_EQ(r.events.size(), 1u);
  EXPECT_EQ(r.events[0].kind, EventKind::type);
  EXPECT_EQ(r.events[0].text, "Ann \"Lee\"\n\t\\ \x01 é");
  // Formatting writes it back so that it reads the same.
  const rec::Recording again = rec::parse_recording(rec::format_event(r.events[0]), "t.rec");
  ASSERT_EQ(again.events.size(), 1u);
  EXPECT_EQ(again.events[0].text, r.events[0].text);
}

TEST(RecordingGrammar, BadLinesAreReportedByFileAndLine) {
  const struct {
    const char* line;
    const char* error;
  } cases[] = {
      {"tap 1", "tap needs X Y"},
      {"tap 1 2 3", "tap needs X Y"},
      {"tap 1 y", "'y' is not a coordinate from -32768 to 32767"},
      {"tap 40000 1", "'40000' is not a coordinate"},
      {"+-4 tap 1 2", "'+-4' is not a delay"},
      {"+86400001 tap 1 2", "is not a delay"},
      {"+12", "a delay without an event"},
      {"drag 1 2 3", "drag needs X1 Y1 X2 Y2 [MS]"},
      {"drag 1 2 3 4 60001", "'60001' is not a duration in ms from 0 to 60000"},
      {"long 1 2 -1", "is not a duration"},
      {"key", "key needs NAME [down|up]"},
      {"key NOPE", "no device key has the name 'NOPE'"},
      {"key 5 sideways", "the third word is down or up, not 'sideways'"},
      {"type", "type needs one TEXT"},
      {"type a b", "type needs one TEXT"},
      {"type \"open", "a quoted word is not closed"},
      {"type \"a\\q\"", "unknown escape \\q"},
      {"type \"a\"b", "a quoted word runs into the next"},
      {"type a\"b", "a quotation mark inside a word"},
      {"phone", "phone needs a VERB"},
      {"phone sms", "phone sms takes a count from 0 to 99999"},
      {"phone sms 100000", "phone sms takes a count"},
      {"phone signal 101", "phone signal takes a percent from 0 to 100"},
      {"phone battery 50 warm", "phone battery takes PERCENT"},
      {"phone rotate 45", "phone rotate takes 0, 90, 180 or 270"},
      {"phone wifi maybe", "phone wifi takes on or off"},
      {"phone sleep now", "phone sleep takes no arguments"},
      {"phone fly", "unknown phone verb 'fly'"},
      {"mark", "mark needs a NAME"},
      {"mark ../../etc/passwd", "mark needs a NAME"},
      {"screenshot .hidden", "screenshot needs a NAME"},
      {"tree a/b", "tree needs a NAME"},
      {"swipe 1 2", "unknown event 'swipe'"},
  };
  for (const auto& c : cases) {
    const std::string text = std::string("# first\n") + c.line + "\n+0 tap 1 2\n";
    const rec::Recording r = rec::parse_recording(text, "bad.rec");
    ASSERT_EQ(r.errors.size(), 1u) << c.line;
    EXPECT_EQ(r.errors[0].rfind("bad.rec:2: error: ", 0), 0u) << r.errors[0];
    EXPECT_NE(r.errors[0].find(c.error), std::string::npos) << c.line << " gave " << r.errors[0];
    // The good lines around it are still read.
    EXPECT_EQ(r.events.size(), 2u) << c.line;
  }
}

TEST(RecordingGrammar, LimitsAndControlCharactersInErrors) {
  // "type " plus kMaxLineLength letters makes a line five characters longer than the limit.
  const std::string long_line = "type " + std::string(rec::kMaxLineLength, 'a');
  EXPECT_NE(
      rec::parse_recording(long_line, "f").errors.at(0).find("f:1: error: the line is longer than 4096"),
      std::string::npos);
  // A hostile file name or word cannot put control characters on the terminal.
  const rec::Recording r = rec::parse_recording("\x1b[31m 1", "a\x1b.rec");
  ASSERT_EQ(r.errors.size(), 1u);
  EXPECT_EQ(r.errors[0].find('\x1b'), std::string::npos) << r.errors[0];
  // Errors stop being listed one by one after twenty.
  std::string many;
  // Thirty bad lines give twenty errors listed one by one, plus one summary counting the other
  // ten: 21 entries.
  for (int i = 0; i < 30; ++i) many += "nonsense\n";
  const rec::Recording m = rec::parse_recording(many, "m");
  ASSERT_EQ(m.errors.size(), 21u);
  EXPECT_EQ(m.errors.back(), "m: 10 more errors");
}

TEST(RecordingGrammar, FormattedEventsReadBack) {
  // Each line is already in the form format_event writes, so formatting the parsed events
  // reproduces the text byte for byte, including the quoted type and phone words.
  const std::string text =
      "+0 down 1 2\n+16 move 3 4\n+5 up 3 4\n+0 key SOFT_RIGHT down\n+40 key SOFT_RIGHT up\n"
      "+2 type \"a b\"\n+200 phone operator \"My Net\"\n+0 mark m\n+0 screenshot s\n+0 tree t\n";
  const rec::Recording r = rec::parse_recording(text, "f");
  ASSERT_TRUE(r.errors.empty());
  std::string written;
  for (const auto& e : r.events) written += rec::format_event(e) + "\n";
  EXPECT_EQ(written, text);
}

TEST(MonkeyStream, TheSameSeedGivesTheSameStreamAndEveryLineReads) {
  // Two streams share seed 42 and one uses 43, all with the default mix, a 240 by 320 screen and a
  // delay of 5 ms, which the first event of every action must carry.
  rec::MonkeyStream a(42, {}, 240, 320, 5), b(42, {}, 240, 320, 5), c(43, {}, 240, 320, 5);
  bool differs = false;
  for (int i = 0; i < 500; ++i) {
    const rec::MonkeyAction x = a.next(), y = b.next(), z = c.next();
    EXPECT_EQ(x.line, y.line);
    // Seed 43 has to give a different line at least once in 500 actions; identical lines
    // throughout would fail the check after the loop.
    differs |= x.line != z.line;
    // Every generated line must parse without errors, and its pointer events must stay inside the
    // screen.
    const rec::Recording r = rec::parse_recording(x.line, "monkey");
    EXPECT_TRUE(r.errors.empty()) << x.line;
    EXPECT_FALSE(x.events.empty()) << x.line;
    EXPECT_EQ(x.events.front().delay_ms, 5u);
    for (const auto& e : x.events) {
      if (e.kind != EventKind::pointer) continue;
      EXPECT_TRUE(e.x >= 0 && e.x < 240 && e.y >= 0 && e.y < 320) << x.line;
    }
  }
  EXPECT_TRUE(differs);
}

TEST(MonkeyStream, TheGeneratorIsTheStandardOneWithOurOwnRanges) {
  // mt19937's 10000th output is fixed by the standard; ranges are ours.
  rec::MonkeyRandom r(5489u);
  std::mt19937 reference(5489u);
  for (int i = 0; i < 9999; ++i) reference();
  EXPECT_EQ(reference(), 4123659995u);
  rec::MonkeyRandom first(5489u);
  // below(1000) on a fresh generator equals the first mt19937 output taken modulo 1000. That shows
  // below takes one engine output and reduces it by modulo.
  EXPECT_EQ(first.below(1000), 3499211612u % 1000);  // mt19937's first output
  for (int i = 0; i < 1000; ++i) {
    // between includes both ends: every value falls in -3 to 3.
    const int v = r.between(-3, 3);
    EXPECT_TRUE(v >= -3 && v <= 3);
  }
}

TEST(MonkeyStream, PercentagesOnlyKindsGivenComeAndTheRestShare) {
  // -1 marks a kind that was not given. With none given, the mix is the default 45, 20, 10, 20, 5.
  // In the third case long press is 0, and the other defaults (sum 90) are scaled to 100: 50,
  // 22.2, 22.2 and 5.6, expected as 51, 22, 22, 5. Given shares that already sum to 100 leave 0
  // for the rest. Given shares over 100, or all five given summing to other than 100, are errors.
  const struct {
    int given[5];
    rec::MonkeyMix mix;
    const char* error;
  } cases[] = {
      {{-1, -1, -1, -1, -1}, {45, 20, 10, 20, 5}, nullptr},
      {{0, 0, 0, 100, 0}, {0, 0, 0, 100, 0}, nullptr},
      {{-1, -1, 0, -1, -1}, {51, 22, 0, 22, 5}, nullptr},
      {{50, 50, -1, -1, -1}, {50, 50, 0, 0, 0}, nullptr},
      {{60, 50, -1, -1, -1}, {}, "add up to 110, more than 100"},
      {{10, 10, 10, 10, 10}, {}, "add up to 50, not 100"},
  };
  for (const auto& c : cases) {
    rec::MonkeyMix mix;
    std::string error;
    const bool ok = rec::complete_mix(c.given, mix, error);
    if (c.error) {
      EXPECT_FALSE(ok);
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      continue;
    }
    ASSERT_TRUE(ok) << error;
    // Every accepted mix sums to exactly 100.
    EXPECT_EQ(mix.touch + mix.drag + mix.long_press + mix.key + mix.phone, 100);
    EXPECT_EQ(mix.touch, c.mix.touch);
    EXPECT_EQ(mix.drag, c.mix.drag);
    EXPECT_EQ(mix.long_press, c.mix.long_press);
    EXPECT_EQ(mix.key, c.mix.key);
    EXPECT_EQ(mix.phone, c.mix.phone);
  }
  // Only keys: every action is a key's press and release.
  rec::MonkeyStream keys(1, {0, 0, 0, 100, 0}, 240, 320, 0);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(keys.next().events.at(0).kind, EventKind::key);
}

}  // namespace
