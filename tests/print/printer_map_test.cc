/*
 * Checks how the printer field of a request becomes a print target. Text of name=destination
 * entries is parsed into a map; the field is looked up there, and the result is a named CUPS
 * destination, the default one or a PDF file. For a PDF the path comes from field 3 or, failing
 * that, from the report's own path.
 */
#include "print/printer_map.h"

#include <gtest/gtest.h>

namespace qlrpt::print {
namespace {

TEST(PrinterMap, ParsesEntriesFromTheSettingOrTheFile) {
  // Semicolons and line ends both part the entries. An entry needs text on both sides of its
  // equals sign, so the empty one, junk, =x and y= are dropped and three remain.
  const PrinterMap map = parse_printer_map(" LPT1 = officejet ;LPT2=epson:raw;;junk;=x;y=\n# a comment\nPRN=PDF\r\n");
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[0].name, "LPT1");
  EXPECT_EQ(map[0].destination, "officejet");
  // The parser leaves the :raw suffix on; resolve_print_target splits it off.
  EXPECT_EQ(map[1].destination, "epson:raw");
  EXPECT_EQ(map[2].name, "PRN");
  EXPECT_EQ(map[2].destination, "PDF");
}

TEST(PrinterMap, ChoosesTheDestinationOfAPrinterField) {
  using K = PrintTarget::Kind;
  // LPT2 finds the entry lpt2, whose epson:RAW gives destination epson with raw set: neither the
  // name nor the suffix depends on letter case.
  const PrinterMap map = parse_printer_map("LPT1=officejet;lpt2=epson:RAW;COM1=PDF");
  struct Case {
    std::string_view field2, field3;
    K kind;
    std::string_view destination;
    bool raw;
    std::string_view pdf;
  };
  const Case cases[] = {
      {"LPT1", "", K::kCupsNamed, "officejet", false, ""},
      {"lpt1", "", K::kCupsNamed, "officejet", false, ""},  // names ignore letter case
      {"LPT2", "drv", K::kCupsNamed, "epson", true, ""},
      {"LPT3", "", K::kCupsDefault, "", false, ""},       // an unmapped port: the default destination
      {"PRN", "", K::kCupsDefault, "", false, ""},
      {"", "", K::kCupsDefault, "", false, ""},
      {"office-2", "", K::kCupsNamed, "office-2", false, ""},  // a destination of its own
      {"epson:raw", "", K::kCupsNamed, "epson", true, ""},
      {"PDF", "/home/a/tb.pdf", K::kPdfFile, "", false, "/home/a/tb.pdf"},
      {"PDF", "", K::kPdfFile, "", false, "/c/DEMO/report.pdf"},
      {"PDF", "/home/a/TB.Pdf", K::kPdfFile, "", false, "/home/a/TB.Pdf"},
      // Field 3 as the host fills it, a driver name: the PDF goes beside the report.
      {"PDF", "EPSON", K::kPdfFile, "", false, "/c/DEMO/report.pdf"},
      {"PDF", "/home/a/notes.txt", K::kPdfFile, "", false, "/c/DEMO/report.pdf"},
      {"PDF", ".pdf", K::kPdfFile, "", false, "/c/DEMO/report.pdf"},
      {"COM1", "EPSON", K::kPdfFile, "", false, "/c/DEMO/report.pdf"},
      {"COM1", "", K::kPdfFile, "", false, "/c/DEMO/report.pdf"},
  };
  for (const Case& c : cases) {
    const PrintTarget t = resolve_print_target(c.field2, c.field3, "/c/DEMO/report.txt", map);
    EXPECT_EQ(t.kind, c.kind) << c.field2;
    EXPECT_EQ(t.destination, c.destination) << c.field2;
    EXPECT_EQ(t.raw, c.raw) << c.field2;
    EXPECT_EQ(t.pdf_path, c.pdf) << c.field2;
  }
}

TEST(PrinterMap, PdfBesideTheReport) {
  EXPECT_EQ(pdf_beside("/c/DEMO/report.txt"), "/c/DEMO/report.pdf");
  EXPECT_EQ(pdf_beside("/c/DEMO/ITAXSUM.DSK"), "/c/DEMO/ITAXSUM.pdf");
  // Only a dot inside the last path component starts an extension; the one in my.dir and the
  // leading one of .hidden do not.
  EXPECT_EQ(pdf_beside("/c/my.dir/REPORT"), "/c/my.dir/REPORT.pdf");
  EXPECT_EQ(pdf_beside("/c/.hidden"), "/c/.hidden.pdf");
}

}  // namespace
}  // namespace qlrpt::print
