/*
 * Holds the table behind lumivale-ctl's commands: each entry pairs a command name with its section
 * heading, its help text, its examples and the function that runs it. Lookup, the full help screen
 * and each command's own help all read this one array, so a new command needs only a new entry
 * here. The full help prints a section heading each time the section changes from one entry to the
 * next, so a section's entries must stay next to each other. usage and failed are the shared ways
 * commands report bad arguments (exit 2) and failures (exit 1).
 */
#include "tools/ctl_commands.h"

#include <algorithm>
#include <cstdio>

#include "tools/ctl.h"

namespace ctl {
namespace {

using Args = std::vector<std::string>;

// Section headings, one per group in the help screen. overview compares them by their text, not by
// their address, so two entries share a heading only when they use the same text and stand next to
// each other in kCommands; splitting a section prints its heading twice.
constexpr std::string_view kRegistry = "The registry";
// Every command in this section runs through run_device_command except "type", which goes to
// run_text_command.
constexpr std::string_view kScreen = "The screen and the keys of a running program";
constexpr std::string_view kPhone = "The phone";
// The text in brackets is printed as part of the heading, so it applies to both the contacts and
// calendar entries below it.
constexpr std::string_view kPim = "Contacts and calendar (every change reaches running programs as a notice)";
// This section mixes three runners: run_programs_command, run_tasks_command and (for none here)
// the device runner; which one an entry calls is set only by its last field.
constexpr std::string_view kPrograms = "Programs and tasks";
// Here "applets", "applet" and "icon" all call run_applets_command, which tells them apart by the
// command name it is passed.
constexpr std::string_view kServices = "Services, settings libraries and icons";
// Its three entries all go to run_home_command.
constexpr std::string_view kHome = "The home screen seen from outside";
// Both "backup" and "restore" call run_backup_command, which runs the backup path only for the
// exact name "backup" and treats any other name as a restore.
constexpr std::string_view kBackup = "The user's data";
// This is the last section in kCommands, so its heading is the last one printed before kOptions.
constexpr std::string_view kRecording =
    "Recorded input and the stress run (the recording's lines are in README, \"Testing\")";

// clang-format off
const Command kCommands[] = {
    {"reg", kRegistry,
     R"(  reg get KEY NAME          print a registry value as dword:N, string:TEXT,
                            binary:HEX or hex(TYPE):HEX for other types
  reg set KEY NAME VALUE    write a value; VALUE is dword:N (decimal or 0x hex),
                            string:TEXT, binary:HEX (pairs of hex digits) or
                            hex(TYPE):HEX (TYPE the type code in hex)
  reg delete KEY [NAME]     delete a value, or the key with everything below it
  reg list KEY              list a key's subkeys ([Name]) and values (Name=VALUE)
  reg import FILE           apply a registry text file (REGEDIT4 or version 5,
                            UTF-8 or UTF-16); unreadable lines are listed, exit 1
  KEY is a textual key path such as "HKEY_CURRENT_USER\Software\NELM"; the roots
  are HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS and HKEY_CURRENT_USER.
)",
     R"(  lumivale-ctl reg set "HKEY_CURRENT_USER\Software\NELM" Log dword:1
  lumivale-ctl reg list "HKEY_CURRENT_USER\Software\NELM\Lumivale"
)",
     [](const std::string&, const Args& args) { return run_reg(args); }},
    {"profiles", kScreen,
     "  profiles                  list the device profiles (the current one marked *)\n", "",
     run_device_command},
    {"windows", kScreen,
     R"(  windows                   list the device's top-level windows:
                            HANDLE PROCESS visible|hidden CLASS TITLE
)",
     "", run_device_command},
    {"tap", kScreen,
     R"(  tap POINT                 tap the screen at a point: X Y in screen pixels, or
                            --id NAME[#N] (the Nth element of that id, from 1) or
                            --text TEXT: the centre of that element as the tree
                            shows it, in the topmost form that has one
)",
     "  lumivale-ctl tap 120 160\n  lumivale-ctl tap --id PlusIcon\n  lumivale-ctl tap --text Options\n",
     run_device_command},
    {"long", kScreen,
     "  long POINT [MS]           press at a point for MS ms (1000), then release\n",
     "  lumivale-ctl long --id SmsIcon          # edit the pages\n", run_device_command},
    {"drag", kScreen,
     R"(  drag POINT POINT [MS]     press at the first point, move to the second in MS ms
                            (300), release
)",
     "  lumivale-ctl drag 200 160 40 160        # the next page\n  lumivale-ctl drag --id SmsIcon 200 300\n",
     run_device_command},
    {"key", kScreen,
     R"(  key NAME [--down|--up]    press and release a phone key (or only one half);
                            NAME is a key name in any case: SOFT_LEFT SOFT_RIGHT
                            CALL_MAKE CALL_END Backspace Enter Left Right Up Down
                            0-9 * # VOLUME_UP VOLUME_DOWN A-Z Space ...; PHONE_HOME
                            is the phone's home key (back to Lumivale)
)",
     "  lumivale-ctl key Right\n  lumivale-ctl key soft_left\n", run_device_command},
    {"screenshot", kScreen,
     "  screenshot FILE.png       save the device screen of the running program\n",
     "  lumivale-ctl screenshot home.png\n", run_device_command},
    {"type", kScreen,
     R"(  type TEXT                 type TEXT on the input panel into the field that has the
                            focus (an edit field the program opened)
)",
     "  lumivale-ctl type \"Ann\"\n", run_text_command},
    {"phone", kPhone, phone_help(),
     "  lumivale-ctl phone sms 12\n  lumivale-ctl phone battery 15 charging\n  lumivale-ctl phone rotate 90\n",
     [](const std::string&, const Args& args) { return run_phone(args); }},
    {"contacts", kPim,
     R"(  contacts import FILE.vcf  add the contacts of a vCard file (2.1, 3.0, 4.0;
                            UTF-8 or UTF-16)
  contacts export [FILE]    write all as vCard 3.0
  contacts list [--json]    one contact a line, its oid first (--json: a JSON array
                            of objects with oid, the fields given, photo)
  contacts add FIELD=VALUE...       fields: first last middle suffix nickname
                            company department title assistant mobile business
                            business2 home home2 car radio main assistant-tel
                            email email2 email3 web photo=FILE.jpg|png
  contacts change OID FIELD=VALUE...   (an empty VALUE removes it)
  contacts delete OID...
)",
     "  lumivale-ctl contacts add first=Ann last=Lee mobile=+441234\n  lumivale-ctl contacts list\n",
     run_pim_command},
    {"calendar", kPim,
     R"(  calendar import FILE.ics  add the events of an iCalendar file; rules the
                            calendar cannot keep are reported by line, skipped
  calendar export [FILE]    write all as iCalendar
  calendar list [--json]    one appointment a line: oid, start, end, all-day,
                            subject, rule (--json: a JSON array of objects)
  calendar add FIELD=VALUE...       start=YYYY-MM-DD[THH:MM] end=... or
                            minutes=N, subject= location= rule=RRULE
                            (e.g. rule="FREQ=WEEKLY;BYDAY=MO,WE;COUNT=10");
                            a rule the calendar cannot keep is refused
  calendar change OID FIELD=VALUE...   (an empty VALUE removes it)
  calendar delete OID...
)",
     "  lumivale-ctl calendar add subject=Yoga start=2026-12-14T18:00 minutes=60\n", run_pim_command},
    {"start", kPrograms,
     R"(  start [--profile NAME] PATH [ARGS]
                            start a program or open a file (a shortcut, a
                            document, a URL) on the device as the shell does;
                            prints the id of the process started
)",
     "  lumivale-ctl start \"\\Windows\\calc.exe\"\n", run_programs_command},
    {"stop", kPrograms,
     R"(  stop [--timeout MS]       end Lumivale in order (its close message, else SIGTERM),
                            killed when it did not end within MS ms (10000); then
                            the phone's helper programs (the desktop, the Bluetooth
                            tray) the same way. Exit code 1 when one was killed
)",
     "  lumivale-ctl stop\n", run_tasks_command},
    {"wait", kPrograms,
     R"(  wait [--home] [--timeout MS]
                            return once Lumivale answers; --home: once its home
                            screen is in front and the screen stopped changing.
                            Exit code 1 with the reason after MS ms (30000)
)",
     "  lumivale --headless run &\n  lumivale-ctl wait --home && lumivale-ctl key Right\n", run_tasks_command},
    {"ps", kPrograms,
     R"(  ps [--json]               list the running programs:
                            PID PROGRAM CLASS TITLE foreground|background
)",
     "", run_programs_command},
    {"starts", kPrograms,
     "  starts                    print the shell's start record: VERB FILE PARAMETERS\n", "",
     run_programs_command},
    {"install", kPrograms,
     "  install NAME              install a companion program: chatterly, friendface, weather\n",
     "  lumivale-ctl install weather\n", run_programs_command},
    {"uninstall", kPrograms, "  uninstall NAME            remove it again\n", "", run_programs_command},
    {"stores", kPrograms,
     R"(  stores [NAME ...|--none|--default]
                            show or set the device's message stores
)",
     "", run_programs_command},
    {"ignore-close", kPrograms,
     R"(  ignore-close PROGRAM on|off
                            make a program (tmail.exe, \Windows\poutlook.exe)
                            ignore close requests, or end on them again
)",
     "", run_programs_command},
    {"tasks", kPrograms,
     R"(  tasks [--json]            list the windows a task manager shows (visible, with a
                            title): HANDLE PID CLASS TITLE PROGRAM foreground|background
)",
     "", run_tasks_command},
    {"switch", kPrograms,
     "  switch WINDOW             bring a window (a handle or a title) to the front\n",
     "  lumivale-ctl switch Lumivale\n", run_tasks_command},
    {"close", kPrograms,
     "  close WINDOW              ask a window's program to close (it is never killed)\n", "",
     run_tasks_command},
    {"process", kPrograms,
     R"(  process PID [--wait MS]   open a program's process: PROGRAM running|ended,
                            waiting up to MS ms (0) for it to end
)",
     "", run_tasks_command},
    {"weather", kServices,
     R"(  weather                   the weather the weather program's service reports, and
                            what the program last published for the home screen
  weather set PLACE TEMPERATURE CODE [--icon|--text] [--publish]
                            the service's weather: CODE 0-47, 48 not known, -1 none;
                            --icon (the default): shown as a picture, --text: the
                            temperature is shown. The weather daemon publishes it
                            when it next runs (the weather icon starts it every 30
                            minutes); --publish publishes it at once
  weather nowhere|default [--publish]
                            the service does not know the place / the default weather
)",
     "  lumivale-ctl weather set Oslo -3 14 --publish\n",
     [](const std::string&, const Args& args) { return run_weather(args); }},
    {"card", kServices,
     R"(  card [insert|remove]      whether the storage card is in, or take it out ("\Storage
                            Card" vanishes for every program) and put it back
)",
     "", [](const std::string&, const Args& args) { return run_card(args); }},
    {"applets", kServices,
     R"(  applets [--json]          list every settings library of \Windows as a control panel
                            sees it: LIBRARY,INDEX NAME INFO ICON_ID per applet
                            (tab-separated), "# LIBRARY: ..." for each library (its
                            count, or why it offers nothing: each library is asked
                            in a helper process, LUMIVALE_CPL_TIMEOUT_MS each);
                            --json: an array of libraries with their applets
)",
     "", run_applets_command},
    {"applet", kServices,
     R"(  applet open LIBRARY,INDEX start the control panel on an applet ("cplmain.cpl,17");
                            exit 1 when the library or the applet does not exist
)",
     "  lumivale-ctl applet open cplmain.cpl,17\n", run_applets_command},
    {"icon", kServices,
     R"(  icon PATH --out FILE.png  write the shell's icon for a device file (a program, a
                            shortcut, a settings library, a document, a folder);
                            --index also prints its system image list index
  icon --module MODULE ID --out FILE.png [--size N]
                            write icon resource ID of a library ("outres.dll 10000")
)",
     "", run_applets_command},
    {"lock-queue", kHome,
     R"(  lock-queue [--wait MS]    read the lock message queue "NELM/Lumivale": print each
                            message byte (16 locked, 17 unlocked), one a line, until
                            no message came for MS ms (1000)
)",
     "", run_home_command},
    {"tree", kHome,
     R"(  tree [--json] [--source]  the element tree of the running program's forms on
                            screen, top form last: NAME KIND X,Y WxH shown|hidden
                            "TEXT" state=N, indented; --json: one JSON array of
                            objects with id, kind, x, y, width, height, visible,
                            text, state, children. Positions are the screen's, as
                            tap takes them, also when the program runs in a window.
                            --source adds where each node is in the skin's source
                            (@ default.xml:412; "source" in JSON) when the skin
                            was compiled with its source map
)",
     "  lumivale-ctl tree --json\n  lumivale-ctl tree --source\n", run_home_command},
    {"inspect", kHome,
     R"(  inspect POINT [--json]    the element a tap at POINT lands on (X Y, --id or
                            --text, as tap takes them): its name, kind and
                            rectangle, its place in the skin's source (with a
                            source map: lumivale-skinc compile --source-map, or
                            watch), its parents, its properties as the skin gives
                            them, and the lumivale-ctl tap line that reaches it
)",
     "  lumivale-ctl inspect 120 160\n  lumivale-ctl inspect --id PlusIcon --json\n", run_home_command},
    {"backup", kBackup,
     R"(  backup FILE               write the pages, the icon list file, the launcher's
                            settings, the contacts (vCard) and the calendar
                            (iCalendar) into one zip with a manifest of checksums
)",
     "  lumivale-ctl backup phone.zip\n", run_backup_command},
    {"restore", kBackup,
     R"(  restore FILE [--only pages|settings|contacts|calendar]
                            check the whole archive, keep the current data as
                            ROOT/backups/auto-YYYYMMDD-HHMMSS.zip, then put the
                            archive's data (or one part) in place; a damaged
                            archive changes nothing (exit 1). A running program
                            reads the restored data again
)",
     "  lumivale-ctl restore phone.zip\n  lumivale-ctl restore phone.zip --only contacts\n", run_backup_command},
    {"record", kRecording,
     R"(  record FILE [--seconds N] record every input reaching the device (taps, moves, keys,
                            typed text, phone events, from lumivale-ctl and the desktop
                            window) with its timing until Ctrl-C or SIGTERM (or N s)
)",
     "  lumivale-ctl record session.rec --seconds 30\n", run_recording_command},
    {"mark", kRecording,
     "  mark NAME                 write a marked point into the running recordings\n", "",
     run_recording_command},
    {"replay", kRecording,
     R"(  replay FILE [--speed X] [--screenshots DIR] [--video FILE.webp|FILE.gif [--fps N]]
                            play a recording back with its timing (X times faster);
                            with DIR a screenshot DIR/NAME.png at every "mark NAME";
                            "screenshot NAME" and "tree NAME" lines write NAME.png and
                            NAME.txt into DIR (the current folder without it);
                            --video films the screen while it plays (as screenrecord)
)",
     "  lumivale-ctl replay session.rec --speed 4 --screenshots shots\n"
     "  lumivale-ctl replay session.rec --video session.webp\n",
     run_recording_command},
    {"screenrecord", kRecording,
     R"(  screenrecord FILE.webp|FILE.gif [--seconds N] [--fps N]
                            record what the device shows as an animated picture, with
                            its timing and the stylus drawn where it touches, for N
                            seconds (10, at most 600) at N frames a second (10, at
                            most 30) or until Ctrl-C; stops at 64 MiB. WebP is
                            lossless and small; GIF has 252 colours
)",
     "  lumivale-ctl screenrecord page-turn.webp --seconds 10\n"
     "  lumivale-ctl screenrecord demo.gif --fps 15\n",
     run_recording_command},
    {"monkey", kRecording,
     R"(  monkey --seed N --events COUNT [--throttle MS] [--pct-touch P] [--pct-drag P]
         [--pct-long P] [--pct-key P] [--pct-phone P] [--record FILE] [--start]
         [--program-output FILE] [--hang-ms MS]
                            send COUNT random taps, drags, long presses, keys and phone
                            events (the same seed, the same events) MS ms apart (10)
                            to Lumivale; stop at the first crash, hang (no answer for
                            --hang-ms, 5000) or sanitizer report in the program's
                            output, print the seed and event number and write the
                            events sent as a recording (FILE, else
                            lumivale-monkey-SEED.rec); then check that pages.db loads
                            and kept its icons. --start: start Lumivale headless and
                            watch its output (an orderly exit starts it again);
                            else drive the running one, whose stderr may be named
                            with --program-output. Exit code 1 on a finding
)",
     "  lumivale-ctl monkey --seed 7 --events 2000 --start\n",
     [](const std::string&, const Args& args) { return run_monkey(args); }},
};
// clang-format on

constexpr std::string_view kUsage = R"(Usage: lumivale-ctl [--device DIR] COMMAND [ARGS]
       lumivale-ctl help [COMMAND]      (or COMMAND --help) one command's help

Works a simulated Lumivale device from outside.
)";

// Appended once after the last command's help. Its leading newline leaves a blank line after that
// help, just as each section heading starts with one.
constexpr std::string_view kOptions = R"(
Options:
  --device DIR   the device root (default: $LUMIVALE_DEVICE, else
                 ~/.local/share/lumivale/devices/default); made on first use
                 when its folder exists
  --create       lay out a new device even where its folder is still missing
  --help         show this help, or with a command that command's help
  --version      show the version

Example: switch the program's log on
  lumivale-ctl reg set "HKEY_CURRENT_USER\Software\NELM" Log dword:1
)";

}  // namespace

// Gives callers the whole table as a read-only span in table order. The array has static storage,
// so the span stays valid for the whole run.
std::span<const Command> commands() {
  return kCommands;
}

// A linear scan by exact, case-sensitive name, returning the first match. An unknown name gives
// nullptr, never an exception. For example, "Reg" finds nothing while "reg" finds the registry
// entry.
const Command* find_command(std::string_view name) {
  const auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                               [&](const Command& c) { return c.name == name; });
  // The pointer refers into the static table, so it never dangles and must not be freed.
  return it == std::end(kCommands) ? nullptr : &*it;
}

// Builds the full help screen. It starts from kUsage, then adds each entry's help in table order,
// with a section heading wherever the section differs from the previous entry's.
std::string overview() {
  std::string out(kUsage);
  // It starts empty and no section is empty, so the first entry always opens a heading.
  std::string_view section;
  for (const Command& c : kCommands) {
    // A trace: "reg" (The registry) opens a heading. "profiles" (screen) differs, so it opens the
    // next one. "windows" has the same section text, so its help follows with no heading.
    if (c.section != section) {
      section = c.section;
      // Each heading gets a blank line before it, e.g. "\nThe registry:\n". The help texts end in
      // their own newline, so they need none added.
      out += "\n";
      out += section;
      out += ":\n";
    }
    out += c.help;
  }
  out += kOptions;
  return out;
}

// Reports a malformed command line on stderr and returns 2, so scripts can tell bad usage from a
// failed command (1).
int usage(const std::string& command, const std::string& what) {
  // "contacts list" has its help under "contacts".
  const std::string verb = command.substr(0, command.find(' '));
  // A known verb points the user at its own help. Anything else, including a verb that is not in
  // kCommands, points at the full --help.
  if (find_command(verb))
    std::fprintf(stderr, "lumivale-ctl %s: %s (try lumivale-ctl help %s)\n", command.c_str(), what.c_str(),
                 verb.c_str());
  else
    std::fprintf(stderr, "lumivale-ctl %s: %s (try lumivale-ctl --help)\n", command.c_str(), what.c_str());
  return 2;
}

// The common failure report: one line on stderr naming the command, then exit code 1. Callers
// return its value directly.
int failed(const std::string& command, const std::string& error) {
  std::fprintf(stderr, "lumivale-ctl %s: %s\n", command.c_str(), error.c_str());
  return 1;
}

// One command's help: a usage line with the command name, its help text, and an Examples block
// only when the entry has examples. For example, "profiles" prints no Examples heading, because
// its examples string is empty.
std::string command_help(const Command& command) {
  // The name is followed by a literal " ...", whatever arguments the command actually takes. The
  // exact forms are in the help text that follows.
  std::string out = "Usage: lumivale-ctl [--device DIR] " + std::string(command.name) + " ...\n\n";
  out += command.help;
  if (!command.examples.empty()) {
    out += "\nExamples:\n";
    out += command.examples;
  }
  return out;
}

}  // namespace ctl
