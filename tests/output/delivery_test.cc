#include "output/delivery.h"

#include <gtest/gtest.h>

#include "core/library.h"
#include "platform/fake_platform.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

TEST(PrintCommand, JoinsPathFieldsAndOptionWords) {
  struct Case {
    std::string_view choice;
    std::string_view type;
    std::string_view want;
  };
  const Case cases[] = {
      {"x*LPT1:*drv*N", "JRNL", "C\\report.txt,LPT1,drv,/NP /80"},
      {"x*LPT1*drv*Y", "GPA", "C\\report.txt,LPT1,drv, /ZM"},
      {"x*LPT2:", "TB", "C\\report.txt,LPT2,, /80 /ZM"},
      {"x*LPT1::*drv", "CIP", "C\\report.txt,LPT1:,drv, /ZM"},  // only the last ":" goes
      {"x*PRN*d*N", "", "C\\report.txt,PRN,d,/NP"},            // no request yet: no /80
      {"", "TB", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(print_command("C\\report.txt", c.choice, c.type), c.want) << c.choice;
}

TEST(Printfile, ClosesEveryFileAndPrintsTheCommand) {
  testing::TempDir dir;
  FakePlatform platform;
  Library lib(platform);
  lib.state().RPTTYPE = "TB";
  platform.printer_choice = "x*LPT1:*drv*N";
  lib.files().open_output(15, dir.path() + "\\report.txt");
  PRINTFILE(lib, dir.path() + "\\report.txt");
  EXPECT_FALSE(lib.files().is_open(15));
  ASSERT_EQ(platform.events.size(), 2u);
  EXPECT_EQ(platform.events[0], "printer " + dir.path() + "\\report.txt");
  EXPECT_EQ(platform.events[1], "print " + dir.path() + "\\report.txt,LPT1,drv,/NP /80");
}

TEST(Printfile, AnEmptyChoicePrintsNothingButStillClosesFiles) {
  testing::TempDir dir;
  FakePlatform platform;
  Library lib(platform);
  lib.files().open_output(15, dir.path() + "\\report.txt");
  PRINTFILE(lib, dir.path() + "\\report.txt");
  EXPECT_FALSE(lib.files().is_open(15));
  EXPECT_EQ(platform.events.size(), 1u);
}

}  // namespace
}  // namespace qlrpt
