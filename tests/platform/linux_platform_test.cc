/*
 * Checks the pieces that tie a run to its Linux surroundings: choosing and starting a viewer,
 * finding the printer mapping, reading the date, and turning bytes and run state fields into text
 * and back. Many of the inputs are environment variables, which belong to the whole test process.
 * Each test therefore sets what it needs before the call and unsets it afterwards, so that a later
 * test does not inherit it.
 */
#include "platform/linux_platform.h"

#include <sys/stat.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include "cli/escapes.h"
#include "core/run_state.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

TEST(ViewerArgv, ProgramAndArgumentsThenThePath) {
  ::setenv("LEDGERLY_VIEWER", "myview  --plain -n", 1);
  ::setenv("LEDGERLY_VGA", "vgaprog", 1);
  // The command's first word picks the setting: notepad takes LEDGERLY_VIEWER, vga takes
  // LEDGERLY_VGA. The setting is split at blanks, and the double blank after myview yields no
  // empty argument. Backslashes in the path become slashes.
  EXPECT_EQ(viewer_argv("notepad /tmp/c\\report.txt", false),
            (std::vector<std::string>{"myview", "--plain", "-n", "/tmp/c/report.txt"}));
  EXPECT_EQ(viewer_argv("vga /tmp/c\\report.txt", false), (std::vector<std::string>{"vgaprog", "/tmp/c/report.txt"}));
  ::unsetenv("LEDGERLY_VIEWER");
  ::unsetenv("LEDGERLY_VGA");
  ::setenv("PAGER", "more", 1);
  EXPECT_TRUE(viewer_argv("notepad /tmp/c\\report.txt", false).empty());  // no terminal, no viewer
  EXPECT_EQ(viewer_argv("notepad /tmp/c\\report.txt", true), (std::vector<std::string>{"more", "/tmp/c/report.txt"}));
  ::unsetenv("PAGER");
  // less keeps a wide report's columns (-S) and names the report in its
  // prompt, its own prompt characters escaped.
  EXPECT_EQ(viewer_argv("notepad /tmp/c\\report.txt", true, "Trial Balance (c1.old)"),
            (std::vector<std::string>{"less", "-RS", "-PsTrial Balance (c1\\.old) ?pB(%pB\\%).", "/tmp/c/report.txt"}));
  EXPECT_EQ(local_path_text("c1\\report.txt"), "c1/report.txt");
}

TEST(ViewerArgv, APathWithShellCharactersIsOneArgument) {
  ::setenv("LEDGERLY_VIEWER", "cat", 1);
  // The command is cut at its first blank alone; the rest, blanks and semicolon included, stays
  // one path.
  EXPECT_EQ(viewer_argv("notepad /tmp/a b;rm -rf x\\report.txt", false),
            (std::vector<std::string>{"cat", "/tmp/a b;rm -rf x/report.txt"}));
  ::unsetenv("LEDGERLY_VIEWER");
}

TEST(PrinterMapText, TheSettingElseTheConfigurationFile) {
  testing::TempDir config;
  ::mkdir(config.file("ledgerly").c_str(), 0755);
  // The file is in place through all three steps, so the first two results show that the setting
  // wins over it.
  testing::write_file(config.file("ledgerly/printers"), "LPT1=officejet\n");
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  ::setenv("LEDGERLY_PRINTERS", "LPT2=epson:raw", 1);
  EXPECT_EQ(printer_map_text(), "LPT2=epson:raw");
  ::setenv("LEDGERLY_PRINTERS", "", 1);  // set but empty: no mapping, whatever the file says
  EXPECT_EQ(printer_map_text(), "");
  ::unsetenv("LEDGERLY_PRINTERS");
  // The text comes back as stored, line end included; it is not parsed here.
  EXPECT_EQ(printer_map_text(), "LPT1=officejet\n");
  ::unsetenv("XDG_CONFIG_HOME");
}

TEST(ViewerArgv, ThePathIsNeverAnOption) {
  ::setenv("LEDGERLY_VIEWER", "cat", 1);
  struct Case { std::string_view command; std::string_view want; };
  const Case cases[] = {
      {"notepad -n\\report.txt", "./-n/report.txt"},
      {"notepad --help", "./--help"},
      {"notepad client\\report.txt", "./client/report.txt"},
      {"notepad ./c\\report.txt", "./c/report.txt"},
      {"notepad /abs\\report.txt", "/abs/report.txt"},
  };
  // The path is the last argument. A relative one gets "./" in front unless it already has it, so
  // -n/report.txt becomes ./-n/report.txt and cannot be read as an option.
  for (const Case& c : cases) EXPECT_EQ(viewer_argv(c.command, false).back(), c.want) << c.command;
  // An empty client or a NUL byte names no file: nothing is started.
  EXPECT_TRUE(viewer_argv("notepad \\report.txt", false).empty());
  // The length 22 is spelled out because a string built from the bare literal would stop at the
  // NUL and leave "notepad C", a usable name.
  EXPECT_TRUE(viewer_argv(std::string("notepad C\0x\\report.txt", 22), false).empty());
  ::unsetenv("LEDGERLY_VIEWER");
}

TEST(SpawnAndWait, GivesTheExitStatus) {
  EXPECT_EQ(spawn_and_wait({"true"}), 0);
  EXPECT_EQ(spawn_and_wait({"false"}), 1);
  // A program that cannot be started gives -1, which no exit status (0 to 255) can be mistaken
  // for.
  EXPECT_EQ(spawn_and_wait({"/nonexistent/ledgerly-program"}), -1);
}

TEST(LinuxPlatform, TodayCanBePinned) {
  ::setenv("LEDGERLY_TODAY", "2024-02-29", 1);
  // The variable is set before the object is made, so the test holds whether it is read then or in
  // today().
  LinuxPlatform p;
  const CalendarDate d = p.today();
  EXPECT_EQ(d.year, 2024);
  EXPECT_EQ(d.month, 2);
  EXPECT_EQ(d.day, 29);
  ::unsetenv("LEDGERLY_TODAY");
}

TEST(Escapes, RoundTripControlBytes) {
  // The explicit length 8 keeps the NUL in the string. The backslash of C:\D is left as it is.
  EXPECT_EQ(escape_bytes(std::string("A\x1b\xc4\0C:\\D", 8)), "A\\x1B\\xC4\\x00C:\\D");
  // Hex digits may be in either case, and an escape takes exactly two: in \x00C the C stays text
  // although it is a hex digit too.
  EXPECT_EQ(unescape_bytes("A\\x1B\\xc4\\x00C:\\D"), std::string("A\x1b\xc4\0C:\\D", 8));
  EXPECT_EQ(unescape_bytes("\\x1"), "\\x1");  // not an escape: stands for itself
  EXPECT_EQ(unescape_bytes("C:\\DATA\\"), "C:\\DATA\\");
}

TEST(RunStateFields, EveryFieldByNameWithItsType) {
  RunState s;
  // An unknown name gives a null pointer, as the last check shows, so dereferencing directly suits
  // known names alone.
  set_field_text(s, *find_run_state_field("FISCALPER"), "7");
  set_field_text(s, *find_run_state_field("RPTDATE"), "113026");
  set_field_text(s, *find_run_state_field("CTLAMT"), "-12.5");
  EXPECT_EQ(s.FISCALPER, 7);
  EXPECT_EQ(s.RPTDATE, "113026");
  // Exact comparison works because -12.5 has an exact binary form.
  EXPECT_EQ(s.CTLAMT, -12.5);
  EXPECT_EQ(field_text(s, *find_run_state_field("FISCALPER")), "7");
  EXPECT_EQ(find_run_state_field("NOSUCH"), nullptr);
}

}  // namespace
}  // namespace qlrpt
