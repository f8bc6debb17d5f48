// Printing for real: a private cupsd with a raw queue and a PDF queue whose
// devices are capture files, and the demo trial balance printed to them by
// the host program.
#include "platform/cups_printing.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "print/page_model.h"
#include "print/text_render.h"
#include "tests/support/hand_off.h"
#include "tests/support/cups_server.h"
#include "tests/support/pdf_text.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::PrivateCups;
using testing::run_program;

// A macro because GTEST_SKIP returns from the function it stands in, and because cups must live
// until the end of the test. It expands to two statements, so it can't be the body of an unbraced
// if. The caller's semicolon ends the skip message.
#define START_CUPS(cups)                                                             \
  PrivateCups cups;                                                                  \
  if (!cups.ok()) GTEST_SKIP() << "no private CUPS server, printing not tested: " << cups.why()

// A demo client in a directory of its own for each test. The order of the members matters, since
// client is initialised from dir.
struct Demo {
  testing::TempDir dir;
  std::string client = dir.file("DEMO");
  Demo() { EXPECT_EQ(run_program({"ledgerly", "demo", client}).status, 0); }
  // The trial balance requested for the printer, its dialog confirmed.
  testing::ProgramRun print(std::vector<std::string> env) const {
    // With the date pinned, the report doesn't depend on the day the test runs.
    env.push_back("LEDGERLY_TODAY=2026-12-21");
    return run_program({"ledgerly", "request", client, "TB", "--mode", "P"}, env);
  }
};

TEST(CupsPrinting, RawQueueGetsTheReportBytesAndPdfQueueThePdf) {
  START_CUPS(cups);
  // The flag is true for the raw queue and false for the one that gets a PDF.
  ASSERT_TRUE(cups.add_queue("epson", true)) << cups.why();
  ASSERT_TRUE(cups.add_queue("office", false)) << cups.why();
  Demo demo;

  // The choice text has fields separated by '*'. The second names the printer, and its ":raw"
  // suffix asks for the report's bytes unchanged.
  const auto raw = demo.print({cups.server_setting(), "LEDGERLY_PRINTER=x*epson:raw*"});
  EXPECT_EQ(raw.status, 0);
  EXPECT_EQ(raw.err, "");
  const std::string report = testing::read_file(demo.client + "/report.txt");
  // Equality covers the printer codes in the report too, not just its words.
  EXPECT_EQ(cups.wait_for_capture("epson"), report);

  const auto pdf = demo.print({cups.server_setting(), "LEDGERLY_PRINTER=x*office*"});
  EXPECT_EQ(pdf.err, "");
  const std::string job = cups.wait_for_capture("office");
  // Must stop the test on failure: with no marker, find gives npos and the substr below would
  // throw. Bytes ahead of the marker are tolerated and cut off.
  ASSERT_NE(job.find("%PDF-"), std::string::npos);
  if (testing::has_tool("pdftotext")) {
    const std::string path = demo.dir.file("office.pdf");
    testing::write_file(path, job.substr(job.find("%PDF-")));
    // The PDF's layout can't be compared with the report directly, so both sides are reduced to
    // lines of text.
    EXPECT_EQ(testing::text_lines(testing::pdf_text(path)), testing::text_lines(print::render_text(print::read_pages(report))));
  }
}

TEST(CupsPrinting, TheMappingChoosesTheQueue) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.add_queue("epson", true)) << cups.why();
  Demo demo;
  testing::TempDir config;
  ::mkdir(config.file("ledgerly").c_str(), 0755);
  testing::write_file(config.file("ledgerly/printers"), "# office printers\nLPT1=epson:raw\n");
  const auto r = demo.print({cups.server_setting(), "XDG_CONFIG_HOME=" + config.path(), "LEDGERLY_PRINTER=x*LPT1:*drv*N",
                             "LEDGERLY_PRINT_LOG=" + demo.dir.file("print.log")});
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(cups.wait_for_capture("epson"), testing::read_file(demo.client + "/report.txt"));
  // The log keeps the command as PRINTFILE built it, naming the run's own
  // copy of the report.
  EXPECT_EQ(testing::without_hand_off_folders(testing::read_file(demo.dir.file("print.log"))),
            demo.client + "\\report.txt,LPT1,drv,/NP /80\n");
}

TEST(CupsPrinting, EveryFailureIsAMessage) {
  START_CUPS(cups);
  ASSERT_TRUE(cups.add_queue("closed", true)) << cups.why();
  ASSERT_TRUE(cups.reject("closed")) << cups.why();
  Demo demo;
  struct Case {
    std::string choice;
    std::string message;
  };
  const Case cases[] = {
      {"x*closed:raw*", "ledgerly: [Ledgerly] Nothing was printed: the printer \"closed\" refused the job: "},
      {"x*nosuch*", "ledgerly: [Ledgerly] Nothing was printed: there is no printer \"nosuch\" in CUPS\n"},
      {"x*LPT1*", "ledgerly: [Ledgerly] Nothing was printed: no default printer is set up in CUPS\n"},
  };
  for (const Case& c : cases) {
    const auto r = demo.print({cups.server_setting(), "LEDGERLY_PRINTERS=", "LEDGERLY_PRINTER=" + c.choice});
    EXPECT_EQ(r.err.substr(0, c.message.size()), c.message) << c.choice;
  }
  cups.stop();
  const auto stopped = demo.print({cups.server_setting(), "LEDGERLY_PRINTER=x*closed*"});
  EXPECT_EQ(stopped.status, 3);  // printing was asked and failed
  EXPECT_NE(stopped.err.find("ledgerly: [Ledgerly] Nothing was printed: the print service (CUPS) at "), std::string::npos)
      << stopped.err;
  EXPECT_NE(stopped.err.find("cannot be reached"), std::string::npos) << stopped.err;
}

TEST(Printing, PdfFileChoiceWritesThePdfAndSaysWhere) {
  Demo demo;
  const auto beside = demo.print({"LEDGERLY_PRINTER=x*PDF*"});
  EXPECT_EQ(beside.err, "ledgerly: [Ledgerly] The report was saved as " + demo.client + "/report.pdf\n");
  EXPECT_EQ(testing::read_file(demo.client + "/report.pdf").substr(0, 5), "%PDF-");
  const std::string named = demo.dir.file("tb.pdf");
  const auto given = demo.print({"LEDGERLY_PRINTER=x*PDF*" + named});
  EXPECT_EQ(given.err, "ledgerly: [Ledgerly] The report was saved as " + named + "\n");
  EXPECT_TRUE(testing::file_exists(named));
  const auto unwritable = demo.print({"LEDGERLY_PRINTER=x*PDF*" + demo.dir.file("no/such/dir/tb.pdf")});
  EXPECT_NE(unwritable.err.find("ledgerly: [Ledgerly] Nothing was printed: cannot write "), std::string::npos) << unwritable.err;
  // The folder that is missing is named.
  EXPECT_NE(unwritable.err.find(demo.dir.file("no/such/dir") + ": no such folder\n"), std::string::npos) << unwritable.err;
}

// The host's usual choice names the driver in field 3; with the port mapped
// to PDF the PDF goes beside the report, and a file in the PDF's place that
// is not a PDF stays as it was.
TEST(Printing, PdfFileNeverReplacesAFileThatIsNotAPdf) {
  Demo demo;
  const std::string driver = demo.dir.file("EPSON");
  testing::write_file(driver, "driver notes");
  const auto mapped = demo.print({"LEDGERLY_PRINTERS=LPT1=PDF", "LEDGERLY_PRINTER=x*LPT1:*" + driver + "*N"});
  EXPECT_EQ(mapped.err, "ledgerly: [Ledgerly] The report was saved as " + demo.client + "/report.pdf\n");
  EXPECT_EQ(testing::read_file(driver), "driver notes");
  EXPECT_EQ(testing::read_file(demo.client + "/report.pdf").substr(0, 5), "%PDF-");
  // An earlier PDF is replaced; anything else is not.
  const auto again = demo.print({"LEDGERLY_PRINTER=x*PDF*"});
  EXPECT_EQ(again.err, "ledgerly: [Ledgerly] The report was saved as " + demo.client + "/report.pdf\n");
  const std::string named = demo.dir.file("Notes.PDF");
  testing::write_file(named, "my notes");
  testing::write_file(demo.client + "/report.pdf", "");
  for (const std::string& path : {named, demo.client + "/report.pdf"}) {
    const std::string field3 = path == named ? named : "";
    const auto refused = demo.print({"LEDGERLY_PRINTER=x*PDF*" + field3});
    EXPECT_EQ(refused.err, "ledgerly: [Ledgerly] Nothing was printed: " + path + " exists and is not a PDF; it was left as it is\n");
  }
  EXPECT_EQ(testing::read_file(named), "my notes");
  EXPECT_EQ(testing::read_file(demo.client + "/report.pdf"), "");
}

TEST(Printing, WithoutAChoiceNothingIsPrintedAndStandardErrorSaysWhy) {
  Demo demo;
  // Standard input is not a terminal here.
  const auto unset = demo.print({"LEDGERLY_PRINT_LOG=" + demo.dir.file("print.log")});
  EXPECT_EQ(unset.status, 3);  // printing was asked, nothing printed
  EXPECT_EQ(unset.err,
            "ledgerly: nothing printed: no printer was chosen (LEDGERLY_PRINTER is not set and there is no terminal to "
            "ask on)\n");
  const auto empty = demo.print({"LEDGERLY_PRINTER=", "LEDGERLY_PRINT_LOG=" + demo.dir.file("print.log")});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.err, "");  // set but empty: "do not print"
  EXPECT_FALSE(testing::file_exists(demo.dir.file("print.log")));
}

}  // namespace
}  // namespace qlrpt
