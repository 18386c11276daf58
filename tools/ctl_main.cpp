// lumivale-ctl: works a simulated device from outside.
#include <cstdio>
#include <string>

#include "base/log.h"
#include "platform/shell.h"
#include "platform/unicode.h"
#include "tools/cli.h"
#include "tools/ctl.h"

namespace {

// kHelp is the whole --help text, printed unchanged. The raw string keeps backslashes in key paths
// exactly as typed. The command list here is plain text, separate from dispatch, so a new command
// needs its lines here as well as its entries in main's check and dispatch.
constexpr const char* kHelp = R"(Usage: lumivale-ctl [--device DIR] COMMAND [ARGS]

Works a simulated Lumivale device from outside.

Commands:
  reg get KEY NAME          print a registry value as dword:N, string:TEXT,
                            binary:HEX or hex(TYPE):HEX for other types
  reg set KEY NAME VALUE    write a value; VALUE is dword:N (decimal or 0x hex),
                            string:TEXT, binary:HEX (pairs of hex digits) or
                            hex(TYPE):HEX (TYPE the type code in hex)
  reg delete KEY [NAME]     delete a value, or the key with everything below it
  reg list KEY              list a key's subkeys ([Name]) and values (Name=VALUE)
  profiles                  list the device profiles (the current one marked *)
  windows                   list the device's top-level windows:
                            HANDLE PROCESS visible|hidden CLASS TITLE
  tap X Y                   tap the screen at X, Y
  drag X1 Y1 X2 Y2 [MS]     press at X1, Y1, move to X2, Y2 in MS ms (300), release
  key NAME [--down|--up]    press and release a phone key (or only one half);
                            NAME is a key name: SOFT_LEFT SOFT_RIGHT CALL_MAKE
                            CALL_END Backspace Enter Left Right Up Down 0-9 * #
                            VOLUME_UP VOLUME_DOWN A-Z Space ...
  screenshot FILE.png       save the device screen of the running program
  type TEXT                 type TEXT on the input panel into the field that has the
                            focus (an edit field the program opened)
  phone                     every state reader's answer, one "reader_name value" a line
                            (unread_sms_count 12, signal_strength 0.75, bluetooth_on true,
                            battery_status 0.40 8, get_profile 1, ...), then the hardware
  phone sms|email|im|missed|tasks N    the unread or active count
  phone operator NAME | operator --none
  phone signal PERCENT
  phone battery PERCENT|unknown [high|low|critical|charging|none]
                            the level and the flag (without one the level gives it)
  phone bluetooth off|on|discoverable  the radio
  phone bttray on|off       the Bluetooth tray program runs or not
  phone wifi|cradle|alarm on|off
  phone profile ring|vibrate|silent
  phone memory PERCENT      the share of memory in use
  phone rotate 0|90|180|270 turn the screen (a running program gets the new size)
  phone sleep|wake          the phone sleeps (screen dark, program deactivated) or wakes;
                            a key or a tap wakes it too
  contacts|calendar VERB    the address book and calendar (see below)

Contacts and calendar (every change reaches running programs as a notice):
  contacts import FILE.vcf  add the contacts of a vCard file (2.1, 3.0, 4.0)
  calendar import FILE.ics  add the events of an iCalendar file; rules the
                            calendar cannot keep are reported by line, skipped
  contacts|calendar export [FILE]   write all as vCard 3.0 / iCalendar
  contacts|calendar list    one item a line, its oid first
  contacts add FIELD=VALUE...       fields: first last middle suffix nickname
                            company department title assistant mobile business
                            business2 home home2 car radio main assistant-tel
                            email email2 email3 web photo=FILE.jpg|png
  calendar add FIELD=VALUE...       start=YYYY-MM-DD[THH:MM] end=... or
                            minutes=N, subject= location= rule=RRULE
                            (e.g. rule="FREQ=WEEKLY;BYDAY=MO,WE;COUNT=10")
  contacts|calendar change OID FIELD=VALUE...   (an empty VALUE removes it)
  contacts|calendar delete OID...
  start [--profile NAME] PATH [ARGS]
                            start a program or open a file (a shortcut, a
                            document, a URL) on the device as the shell does
  ps                        list the running programs:
                            PID PROGRAM CLASS TITLE foreground|background
  starts                    print the shell's start record: VERB FILE PARAMETERS
  install NAME              install a companion program: chatterly, friendface, weather
  uninstall NAME            remove it again
  stores [NAME ...|--none|--default]
                            show or set the device's message stores
  ignore-close PROGRAM on|off
                            make a program (tmail.exe, \Windows\poutlook.exe)
                            ignore close requests, or end on them again
  tasks                     list the windows a task manager shows (visible, with a
                            title): HANDLE PID CLASS TITLE PROGRAM foreground|background
  switch WINDOW             bring a window (a handle or a title) to the front
  close WINDOW              ask a window's program to close (it is never killed)
  process PID [--wait MS]   open a program's process: PROGRAM running|ended,
                            waiting up to MS ms (0) for it to end
  weather                   the weather the weather program's service reports, and
                            what the program last published for the home screen
  weather set PLACE TEMPERATURE CODE [--icon|--text] [--publish]
                            the service's weather: CODE 0-47, 48 not known, -1 none;
                            --icon (the default): shown as a picture, --text: the
                            temperature is shown. The weather daemon publishes it
                            when it next runs (the weather icon starts it every 30
                            minutes); --publish publishes it at once
  weather nowhere|default [--publish]
                            the service does not know the place / the default weather
  card [insert|remove]      whether the storage card is in, or take it out ("\Storage
                            Card" vanishes for every program) and put it back
  applets                   list every settings library of \Windows as a control panel
                            sees it: LIBRARY,INDEX NAME INFO ICON_ID per applet
                            (tab-separated), "# LIBRARY: ..." for each library (its
                            count, or why it offers nothing: each library is asked
                            in a helper process, LUMIVALE_CPL_TIMEOUT_MS each)
  applet open LIBRARY,INDEX start the control panel on an applet ("cplmain.cpl,17");
                            exit 1 when the library or the applet does not exist
  icon PATH --out FILE.png  write the shell's icon for a device file (a program, a
                            shortcut, a settings library, a document, a folder);
                            --index also prints its system image list index
  icon --module MODULE ID --out FILE.png [--size N]
                            write icon resource ID of a library ("outres.dll 10000")
  lock-queue [--wait MS]    read the lock message queue "NELM/Lumivale": print each
                            message byte (16 locked, 17 unlocked), one a line, until
                            no message came for MS ms (1000)
  tree [--json]             the element tree of the running program's forms on
                            screen, top form last: NAME KIND X,Y WxH shown|hidden
                            "TEXT" state=N, indented; --json: one JSON array of
                            objects with id, kind, x, y, width, height, visible,
                            text, state, children

Recorded input and the stress run (the recording's lines are in README, "Testing"):
  record FILE [--seconds N] record every input reaching the device (taps, moves, keys,
                            typed text, phone events, from lumivale-ctl and the desktop
                            window) with its timing until Ctrl-C or SIGTERM (or N s)
  mark NAME                 write a marked point into the running recordings
  replay FILE [--speed X] [--screenshots DIR]
                            play a recording back with its timing (X times faster);
                            with DIR a screenshot DIR/NAME.png at every "mark NAME";
                            "screenshot NAME" and "tree NAME" lines write NAME.png and
                            NAME.txt into DIR (the current folder without it)
  monkey --seed N --events COUNT [--throttle MS] [--pct-touch P] [--pct-drag P]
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

KEY is a textual key path such as "HKEY_CURRENT_USER\Software\NELM"; the roots
are HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_USERS and HKEY_CURRENT_USER.

Options:
  --device DIR   the device root (default: $LUMIVALE_DEVICE, else
                 ~/.local/share/lumivale/devices/default); made on first use
  --help         show this help
  --version      show the version

Example: switch the program's log on
  lumivale-ctl reg set "HKEY_CURRENT_USER\Software\NELM" Log dword:1
)";

}  // namespace

// The order of steps matters. Set the module name, parse the common options, answer --help and
// --version, require a known command, open the device, log the call, and dispatch.
int main(int argc, char** argv) {
  // A program of its own on the device, so its log never truncates Lumivale's.
  platform::set_module_file_name(u"\\Windows\\lumivale-ctl.exe");
  cli::CommonOptions options;
  std::string error;
  // parse_common leaves the words after the common options in options.rest. A parse failure exits
  // 2 like the other usage errors, while failing to open the device exits 1.
  if (!cli::parse_common(argc, argv, options, error)) {
    std::fprintf(stderr, "lumivale-ctl: %s\n", error.c_str());
    return 2;
  }
  // --help and --version are answered before a command is required or the device is opened. If
  // both are given, help wins.
  if (options.help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (options.version) {
    std::puts(cli::version_line("lumivale-ctl").c_str());
    return 0;
  }
  if (options.rest.empty()) {
    std::fputs("lumivale-ctl: missing command (try --help)\n", stderr);
    return 2;
  }
  const std::string command = options.rest.front();
  const std::vector<std::string> args(options.rest.begin() + 1, options.rest.end());
  // Unknown commands are refused before the device is opened, so a typo never opens or makes a
  // device root. This list must match the dispatch below: a name accepted here but handled by no
  // branch ends in run_device_command, which runs screenshot for it.
  if (command != "reg" && command != "phone" && !ctl::is_device_command(command) &&
      !ctl::is_pim_command(command) && !ctl::is_programs_command(command) && !ctl::is_text_command(command) &&
      !ctl::is_home_command(command) && !ctl::is_applets_command(command) &&
      !ctl::is_tasks_command(command) && !ctl::is_recording_command(command) && command != "monkey" &&
      command != "weather" && command != "card") {
    std::fprintf(stderr, "lumivale-ctl: unknown command '%s' (try --help)\n", command.c_str());
    return 2;
  }
  // `device` lives until main returns, so the device stays open for the whole command.
  const auto device = cli::open_device(options, error);
  if (!device) {
    std::fprintf(stderr, "lumivale-ctl: %s\n", error.c_str());
    return 1;
  }
  // The call is logged with its arguments joined by single spaces and no quoting. An argument
  // containing spaces cannot be told apart from two in the log.
  std::string line = "lumivale-ctl " + command;
  for (const auto& a : args) line += " " + a;
  lv::log() << platform::from_utf8(line) << u"\n";
  // Each group predicate is tested again here, because the check above only rejected unknown
  // names.
  if (command == "phone") return ctl::run_phone(args);
  if (command == "monkey") return ctl::run_monkey(args);
  if (ctl::is_recording_command(command)) return ctl::run_recording_command(command, args);
  if (command == "weather") return ctl::run_weather(args);
  if (command == "card") return ctl::run_card(args);
  if (ctl::is_home_command(command)) return ctl::run_home_command(command, args);
  if (ctl::is_applets_command(command)) return ctl::run_applets_command(command, args);
  if (ctl::is_pim_command(command)) return ctl::run_pim_command(command, args);
  if (ctl::is_programs_command(command)) return ctl::run_programs_command(command, args);
  if (ctl::is_text_command(command)) return ctl::run_text_command(command, args);
  if (ctl::is_tasks_command(command)) return ctl::run_tasks_command(command, args);
  // By elimination, every name reaching this line other than reg passed is_device_command above,
  // e.g. "tap" or "drag".
  if (command != "reg") return ctl::run_device_command(command, args);
  // reg is the last case left, so it needs no test of its own.
  return ctl::run_reg(args);
}
