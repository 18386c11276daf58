/*
 * Maps a program path and its command line to the window class, title and RGB565 background colour
 * its windows take. program_file_key reduces any path or bare name to a lower-case file name.
 * identify_program first checks that name against two special files, then against the fixed kKnown
 * table in order, so the first matching row wins. A name found nowhere gets a plain identity named
 * after its file.
 */
#include "platform/programs/program_identity.h"

#include <array>

#include "platform/programs/shortcut_file.h"
#include "platform/unicode.h"

namespace platform {
namespace {

// Packs 8-bit channels into RGB565 by keeping the top 5, 6 and 5 bits: rgb(40, 96, 168) gives (5
// << 11) | (96 << 3) | 21 = 11029. Channels must lie in 0..255, because red and blue are shifted
// without a mask.
constexpr uint16_t rgb(int r, int g, int b) {
  return static_cast<uint16_t>((r >> 3) << 11 | (g & 0xFC) << 3 | b >> 3);
}

// One row of the table: the lower-case file key it matches and the identity it yields for that
// key.
struct Known {
  std::u16string_view file;
  std::u16string_view class_name;
  std::u16string_view title;
  uint16_t background;
};

// Every program the device image installs the stand-in as.
constexpr std::array kKnown = {
    Known{u"tmail.exe", u"Inbox", u"Messaging", rgb(40, 96, 168)},
    Known{u"pmail.exe", u"Inbox", u"Inbox", rgb(40, 96, 168)},
    Known{u"iexplore.exe", u"IExplore", u"Internet Explorer", rgb(32, 120, 200)},
    Known{u"ctlpnl.exe", u"Settings", u"Settings", rgb(96, 96, 112)},
    Known{u"cprog.exe", u"Dialer", u"Phone", rgb(40, 136, 64)},
    Known{u"repllog.exe", u"ActiveSync", u"ActiveSync", rgb(48, 128, 120)},
    Known{u"camera.exe", u"Camera", u"Camera", rgb(56, 56, 56)},
    Known{u"calc.exe", u"Calculator", u"Calculator", rgb(88, 72, 128)},
    Known{u"fexplore.exe", u"Explore", u"File Explorer", rgb(160, 128, 40)},
    Known{u"notes.exe", u"Notes", u"Notes", rgb(176, 152, 48)},
    Known{u"pword.exe", u"Word", u"Word", rgb(40, 72, 160)},
    Known{u"pxl.exe", u"Excel", u"Excel", rgb(32, 120, 72)},
    Known{u"ppt.exe", u"PowerPoint", u"PowerPoint", rgb(176, 72, 40)},
    Known{u"pimg.exe", u"Pictures", u"Pictures", rgb(120, 64, 136)},
    Known{u"wmplayer.exe", u"MediaPlayer", u"Windows Media", rgb(24, 24, 96)},
    Known{u"shfind.exe", u"Search", u"Search", rgb(72, 104, 136)},
    Known{u"peghelp.exe", u"Help", u"Help", rgb(64, 112, 160)},
    Known{u"sim_mgr.exe", u"SimManager", u"SIM Manager", rgb(104, 104, 64)},
    Known{u"solitaire.exe", u"Solitaire", u"Solitaire", rgb(24, 112, 48)},
    Known{u"blocks.exe", u"Blocks", u"Blocks", rgb(136, 40, 88)},
    Known{u"clock.exe", u"Clock", u"Clock & Alarms", rgb(80, 80, 80)},
    Known{u"voice.exe", u"VoiceRecorder", u"Voice Recorder", rgb(120, 48, 48)},
    Known{u"chatterly.exe", u"Chatterly", u"Chatterly", rgb(232, 120, 24)},
    Known{u"friendface.exe", u"Friendface", u"Friendface", rgb(56, 88, 152)},
    Known{u"weather.exe", u"Weather", u"Weather", rgb(64, 144, 216)},
};

}  // namespace

// Takes the text after the last backslash or slash and lowers it. It adds ".exe" only when that
// text has no dot, so "Notes" becomes "notes.exe" while "readme.txt" keeps its extension. An empty
// name, or a path ending in a separator, stays empty.
std::u16string program_file_key(std::u16string_view program) {
  const size_t sep = program.find_last_of(u"\\/");
  std::u16string name = to_lower(sep == std::u16string_view::npos ? program : program.substr(sep + 1));
  if (name.find(u'.') == std::u16string::npos && !name.empty()) name += u".exe";
  return name;
}

// The comparison uses the lowered key, so folder and case never matter. One program file yields
// three identities, chosen by the lowered first word of its command line. Any other word, or an
// empty line, falls through to the last of the three.
ProgramIdentity identify_program(std::u16string_view program, std::u16string_view command_line) {
  const std::u16string file = program_file_key(program);
  if (file == u"poutlook.exe") {
    const std::u16string word = to_lower(split_command_line(command_line).program);
    if (word == u"contacts") return {u"MSContactsUI", u"Contacts", rgb(200, 112, 32)};
    if (word == u"tasks") return {u"Tasks Application", u"Tasks", rgb(96, 144, 40)};
    return {u"Calendar", u"Calendar", rgb(176, 48, 48)};
  }
  // The only identity built with has_window false; its background is left at 0.
  if (file == u"weatherdaemon.exe") return {u"WeatherDaemon", u"Weather daemon", 0, false};
  for (const Known& k : kKnown) {
    if (k.file == file) return {std::u16string(k.class_name), std::u16string(k.title), k.background};
  }
  // Unknown programs use the stem, meaning the key up to its last dot, as both class and title:
  // "d:/tools/Foo.EXE" gives key "foo.exe" and stem "foo". A key such as ".exe", or an empty one,
  // leaves an empty stem, which becomes "Program".
  std::u16string stem = file.substr(0, file.rfind(u'.'));
  if (stem.empty()) stem = u"Program";
  return {stem, stem, rgb(72, 72, 88)};
}

}  // namespace platform
