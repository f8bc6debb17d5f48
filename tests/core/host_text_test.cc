/*
 * Checks reading numbers from text and formatting numbers as text against literal expected
 * results.
 */
#include "core/host_text.h"

#include <gtest/gtest.h>

namespace qlrpt {
namespace {

TEST(HostText, LeadingNumberAndWholeNumberForms) {
  struct Case {
    std::string_view text;
    double want;
  };
  const Case cases[] = {{"12", 12}, {" 7x", 7}, {"-3", -3}, {"abc", 0}, {"", 0}, {"2.5", 2.5}, {"0005", 5}};
  for (const Case& c : cases) EXPECT_EQ(text_value(c.text), c.want) << c.text;
  EXPECT_EQ(text_value16("99999"), 32767);
  EXPECT_EQ(number_text(5), " 5");
  EXPECT_EQ(number_text(-5), "-5");
  // The result is cut to the asked width from the left: 12345 keeps its last four digits, and
  // -12345 loses its sign as well.
  EXPECT_EQ(number_right(12345, 4), "2345");
  EXPECT_EQ(number_right(7, 4), "   7");
  EXPECT_EQ(number_right(0, 4), "   0");
  EXPECT_EQ(number_right(-7, 4), "  -7");
  EXPECT_EQ(number_right(-12345, 4), "2345");
  EXPECT_EQ(number_right(123, 4), " 123");
}

}  // namespace
}  // namespace qlrpt
