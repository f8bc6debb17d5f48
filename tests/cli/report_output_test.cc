// What `request -o` writes: the formats by their extension, the PDF drawn as
// the printer's PDF of the same report, the period in a PDF's name.
#include "cli/report_output.h"

#include <gtest/gtest.h>

#include "core/run_state.h"
#include "output/dates.h"
#include "output/row.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::run_program;
using testing::run_tool;

// The lines of pdfinfo that say how the PDF was set up.
std::string pdf_setup(const std::string& path) {
  const testing::ProgramRun info = run_tool({"pdfinfo", path});
  std::string kept;
  std::size_t start = 0;
  while (start < info.out.size()) {
    const std::size_t end = info.out.find('\n', start);
    const std::string line = info.out.substr(start, end - start);
    for (std::string_view key : {"Title:", "Pages:", "Page size:", "Page rot:"})
      if (line.starts_with(key)) kept += line + "\n";
    start = end == std::string::npos ? info.out.size() : end + 1;
  }
  return kept;
}

TEST(ReportOutput, APdfOfTheRequestIsThePrintersPdf) {
  if (!testing::has_tool("pdfinfo")) GTEST_SKIP() << "no pdfinfo";
  testing::TempDir dir;
  const std::string client = dir.file("demo");
  ASSERT_EQ(run_program({"ledgerly", "demo", client}).status, 0);
  // The journal prints with "/80": portrait, titled with the client's name.
  for (const std::string code : {"JRNL", "GPA"}) {
    const std::string requested = dir.file(code + "-o.pdf"), printed = dir.file(code + "-printed.pdf");
    const auto o = run_program({"ledgerly", "request", client, code, "-o", requested});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto p = run_program({"ledgerly", "request", client, code, "--mode", "P"},
                               {"LEDGERLY_PRINTER=x*PDF*" + printed, "LEDGERLY_PAPER=a4"});
    ASSERT_EQ(p.status, 0) << p.err;
    const auto a4 = run_program({"ledgerly", "request", client, code, "-o", requested}, {"LEDGERLY_PAPER=a4"});
    ASSERT_EQ(a4.status, 0) << a4.err;
    const std::string setup = pdf_setup(requested);
    EXPECT_NE(setup.find("Title:"), std::string::npos) << setup;
    EXPECT_NE(setup.find(" - "), std::string::npos) << "titled with the client: " << setup;
    EXPECT_EQ(setup, pdf_setup(printed)) << code;
  }
}

TEST(ReportOutput, TheExtensionChoosesTheFormatInAnyLetterCase) {
  const struct {
    std::string path;
    ReportOutput::Kind kind;
  } cases[] = {
      {"tb.pdf", ReportOutput::Kind::kPdf},          {"TB.PDF", ReportOutput::Kind::kPdf},
      {"a.b/tb.Txt", ReportOutput::Kind::kText},     {"tb.prn", ReportOutput::Kind::kPrinterBytes},
      {"tb.csv", ReportOutput::Kind::kPrinterBytes}, {"pdf", ReportOutput::Kind::kPrinterBytes},
      {"x.pdf/tb", ReportOutput::Kind::kPrinterBytes},
  };
  for (const auto& c : cases) EXPECT_EQ(report_output_for(c.path).kind, c.kind) << c.path;
}

// A two-digit year takes one century wherever it is read: the PDF's name,
// the export's dates and the printed headings.
TEST(ReportOutput, APdfNameTakesTheCenturyTheReportsPrint) {
  for (const std::string yy : {"00", "49", "50", "65", "79", "80", "99"}) {
    RunState s;
    s.RPTTYPE = "TB";
    s.RPTDATE = "0331" + yy;
    const std::string year = iso_date(s.RPTDATE).substr(0, 4);
    EXPECT_EQ(report_pdf_name(s), "TB-" + year + "-03.pdf") << yy;
    EXPECT_EQ(long_date(s.RPTDATE), "March 31, " + year) << yy;
  }
  RunState s;
  s.RPTTYPE = "TB";
  s.RPTDATE = "033165";
  EXPECT_EQ(report_pdf_name(s), "TB-2065-03.pdf");
  s.RPTDATE = "033180";
  EXPECT_EQ(report_pdf_name(s), "TB-1980-03.pdf");
}

// The period a report's files are named by: its report date, else the
// client's current date; the account detail's date box holds an account.
TEST(ReportOutput, ThePeriodOfAReportsFiles) {
  const struct {
    std::string type, rptdate, curdate, period;
  } cases[] = {
      {"TB", "11/30/26", "103126", "2026-11"},  {"TB", "", "103126", "2026-10"},  {"TB", "13/01/26", "103126", "2026-10"},
      {"TB", "abc", "", ""},                    {"DET", "113026", "103126", "2026-10"},
      {"TAXSUM", "033125", "113026", "2025-03"},
  };
  for (const auto& c : cases) {
    RunState s;
    s.RPTTYPE = c.type;
    s.RPTDATE = c.rptdate;
    s.CURDATE = c.curdate;
    EXPECT_EQ(report_period(s), c.period) << c.type << " " << c.rptdate;
  }
  EXPECT_EQ(report_file_stem("JRNL", "2026-11"), "JRNL-2026-11");
  EXPECT_EQ(report_file_stem("JRNL", ""), "JRNL");
  EXPECT_EQ(report_file_stem("../x", "2026-11"), "");
}

}  // namespace
}  // namespace qlrpt
