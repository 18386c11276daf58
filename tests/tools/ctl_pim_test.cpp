// lumivale-ctl contacts and calendar on a temporary device: what a file or an
// argument cannot give the store is refused or reported, never changed.
#include <fstream>

#include "tests/testing/temp_device.h"

namespace {

class CtlPim : public testing_support::DeviceTest {
 protected:
  // Writes the bytes exactly as given, in binary mode, to a file of that name in the device root,
  // replacing any file already there, and returns the full path so it can be passed to an import
  // command.
  std::string file(const std::string& name, const std::string& bytes) {
    const auto path = device_.root() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Takes the printed calendar listing as a snapshot; comparing snapshots taken before and after a
  // refused add shows that the store did not change.
  std::string calendar() const { return ctl({"calendar", "list"}).out; }
};

TEST_F(CtlPim, AnAppointmentWithARuleTheCalendarCannotKeepIsNotStored) {
  struct Case {
    std::vector<std::string> fields;
    int exit_code;
    const char* said;
  };
  // Exit code 2 marks a field that does not parse, and 1 marks a rule that parses but that the
  // calendar cannot keep (hourly). The line-break case shows that a CRLF and a second property
  // inside the rule value are refused as part of the frequency, not read as a new line.
  const Case cases[] = {
      {{"rule=FREQ=SOMETIMES"}, 2, "FREQ=SOMETIMES is not a frequency"},
      {{"rule=FREQ=DAILY;INTERVAL=0"}, 2, "INTERVAL=0 is outside"},
      {{"rule=FREQ=DAILY\r\nRDATE:20261216T180000"}, 2, "is not a frequency"},
      {{"rule=FREQ=HOURLY"}, 1, "frequency finer than daily"},
      {{"minutes=-5"}, 2, "minutes="},
      {{"minutes=abc"}, 2, "minutes="},
  };
  const std::string before = calendar();
  for (const auto& c : cases) {
    std::vector<std::string> args = {"calendar", "add", "subject=Yoga", "start=2026-12-14T18:00"};
    args.insert(args.end(), c.fields.begin(), c.fields.end());
    const auto r = ctl(args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.fields[0];
    EXPECT_NE(r.err.find(c.said), std::string::npos) << c.fields[0] << ": " << r.err;
    // A refused add prints nothing on standard output, so no partial result is reported.
    EXPECT_TRUE(r.out.empty()) << c.fields[0];
  }
  EXPECT_EQ(calendar(), before);
  const auto kept = ctl({"calendar", "add", "subject=Yoga", "start=2026-12-14T18:00", "minutes=60",
                         "rule=FREQ=WEEKLY;BYDAY=MO"});
  ASSERT_EQ(kept.exit_code, 0) << kept.err;
  // The kept rule is listed in full form: the INTERVAL=1 and WKST=SU that were not given are
  // filled in.
  EXPECT_NE(calendar().find("Yoga\tFREQ=WEEKLY;INTERVAL=1;BYDAY=MO;WKST=SU"), std::string::npos);
}

TEST_F(CtlPim, ImportsReportRepeatedAndDeepProblemsInOneLine) {
  std::string cards = "BEGIN:VCARD\nVERSION:3.0\nN:Lee;Ann\n";
  for (int i = 0; i < 100'000; ++i) cards += "TEL;TYPE=CAR:+44 1\n";
  cards += "END:VCARD\n";
  const std::string vcf = file("many.vcf", cards);
  const auto contacts = ctl({"contacts", "import", vcf});
  ASSERT_EQ(contacts.exit_code, 0) << contacts.err;
  EXPECT_EQ(contacts.out,
            vcf + ":5: no room for another car number, skipped (99999 times, the last at line 100003)\n" +
                "added 1 contacts, skipped 99999\n");

  // A million alarms nested in an event used to overflow the stack.
  std::string deep = "BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTSTART:20261201T090000\nSUMMARY:Deep\n";
  for (int i = 0; i < 1'000'000; ++i) deep += "BEGIN:VALARM\n";
  for (int i = 0; i < 1'000'000; ++i) deep += "END:VALARM\n";
  deep += "END:VEVENT\nEND:VCALENDAR\n";
  const std::string ics = file("deep.ics", deep);
  const auto events = ctl({"calendar", "import", ics});
  ASSERT_EQ(events.exit_code, 0) << events.err;
  EXPECT_EQ(events.out, ics + ":19: components nested more than 16 deep are left out\n" +
                            "added 1 appointments, skipped 1\n");
  EXPECT_NE(calendar().find("\tDeep"), std::string::npos);

  // A folder opens as a file would, but is not read as an empty one.
  const auto folder = ctl({"contacts", "import", device_.root().string()});
  // Passing the device root folder to import fails with exit code 1 and "cannot read" instead of
  // reporting zero contacts.
  EXPECT_EQ(folder.exit_code, 1);
  EXPECT_NE(folder.err.find("cannot read"), std::string::npos) << folder.err;
}

}  // namespace
