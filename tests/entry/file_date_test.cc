#include "entry/file_date.h"

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

TEST(WildcardMatch, StarAndQuestionMarkIgnoringCase) {
  struct Case {
    std::string_view pattern, name;
    bool want;
  };
  const Case cases[] = {{"*.txt", "a.TXT", true}, {"GL?OA", "glcoa", true}, {"GL?OA", "glcoax", false},
                        {"*", "", true},           {"a*b*c", "aXbYc", true}, {"a*b*c", "aXbY", false},
                        {"[x]", "[x]", true}};
  for (const Case& c : cases) EXPECT_EQ(wildcard_match(c.pattern, c.name), c.want) << c.pattern << " ~ " << c.name;
}

TEST(FileDateTime, GivesTheShortDateOfTheFirstMatch) {
  testing::TempDir dir;
  testing::write_file(dir.file("b.dat"), "x");
  testing::write_file(dir.file("a.dat"), "x");
  // 2024-03-05 12:00 UTC: the same calendar day in every time zone but the extremes.
  struct utimbuf times{1709640000, 1709640000};
  ::utime(dir.file("a.dat").c_str(), &times);
  ::setenv("LC_ALL", "C", 1);
  const auto date = FILEDATETIME(dir.path() + "\\*.DAT");
  ASSERT_TRUE(date.has_value());
  EXPECT_EQ(*date, "03/05/24");  // the C locale's %x
  EXPECT_FALSE(FILEDATETIME(dir.path() + "/none*").has_value());
  EXPECT_FALSE(FILEDATETIME(dir.path() + "/missing.dat").has_value());
  // A relative name from a directory given, not the current one.
  EXPECT_EQ(FILEDATETIME("A.dat", dir.path()), date);
  EXPECT_FALSE(FILEDATETIME("A.dat").has_value());
}

}  // namespace
}  // namespace qlrpt
