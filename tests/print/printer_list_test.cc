/*
 * Checks the menu that asks where a report is to be printed: first the list built from the known
 * destinations, then the dialogue that turns a typed number into a choice text. The list's
 * preselected index links the two, since an empty answer takes that entry.
 */
#include "print/printer_list.h"

#include <gtest/gtest.h>

#include <sstream>

namespace qlrpt::print {
namespace {

TEST(PrinterList, DestinationsThenPdfFileThenDoNotPrint) {
  // A choice is parted by asterisks, as in x*epson*, so a destination with one in its name gets no
  // entry: three destinations and the two fixed entries make 4, not 5.
  const PrinterList list = printer_list({{"officejet", true}, {"star*name", false}, {"epson", false}});
  ASSERT_EQ(list.entries.size(), 4u);
  EXPECT_EQ(list.entries[0].label, "officejet (default)");
  EXPECT_EQ(list.entries[0].choice, "x*officejet*");
  EXPECT_EQ(list.entries[1].choice, "x*epson*");
  EXPECT_EQ(list.entries[2].label, "PDF file");
  EXPECT_EQ(list.entries[2].choice, "x*PDF*");
  EXPECT_EQ(list.entries[3].label, "do not print");
  EXPECT_EQ(list.entries[3].choice, "");
  EXPECT_EQ(list.preselected, 0u);
  EXPECT_EQ(printer_list({}).preselected, 1u);  // no default: "do not print"
}

TEST(PrinterList, TheAnswerBecomesTheChoiceText) {
  const PrinterList list = printer_list({{"officejet", false}, {"epson", true}});
  struct Case {
    std::string_view typed;
    std::string_view choice;
  };
  const Case cases[] = {
      {"1\n", "x*officejet*"}, {"\n", "x*epson*"}, {" 3 \n", "x*PDF*"}, {"4\n", ""},
      {"9\n0\n2\n", "x*epson*"},     // asked again after a wrong answer
      {"x\ny\nz\n1\n", ""},          // three wrong answers: nothing printed
      {"", ""},                      // end of input
  };
  for (const Case& c : cases) {
    // The numbers typed count from 1, the index from 0: epson is preselected at index 1, is
    // offered as [2], and an empty line takes it.
    std::istringstream in{std::string(c.typed)};
    std::ostringstream out;
    EXPECT_EQ(ask_printer(in, out, "C\\report.txt", list, ""), c.choice) << c.typed;
  }
  std::istringstream in("4\n");
  std::ostringstream out;
  ask_printer(in, out, "C\\report.txt", list, "no CUPS");
  EXPECT_EQ(out.str(),
            "Print C\\report.txt on:\n  (no CUPS)\n  1  officejet\n  2  epson (default)\n  3  PDF file\n"
            "  4  do not print\nNumber [2]: ");
}

}  // namespace
}  // namespace qlrpt::print
