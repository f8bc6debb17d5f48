/*
 * Runs the `ledgerly render` command as a separate program on one stored trial balance and judges
 * it by exit status, standard output, standard error and the files it writes. Text output is
 * compared with a golden file, terminal output is searched for escape sequences, and PDFs are read
 * back through `pdfinfo`. The tests share just the input path, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "tests/support/golden.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::run_program;

const std::string kPrintedTb = std::string(LEDGERLY_SOURCE_DIR) + "/tests/golden/trial_balance/demo_printed.txt";

TEST(RenderCommand, TextAndTerminalTextOnStandardOutput) {
  const auto text = run_program({"ledgerly", "render", kPrintedTb, "--text"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_GOLDEN("render/trial_balance_printed.txt", text.out);
  const auto ansi = run_program({"ledgerly", "render", kPrintedTb, "--ansi"}, {"NO_COLOR=1"});
  EXPECT_EQ(ansi.status, 0) << ansi.err;
  EXPECT_EQ(ansi.out.find("\x1b[2;36m"), std::string::npos);  // no colour between the pages
  // The date must still follow an empty line, so a run that dropped text along with the colour
  // fails here.
  EXPECT_NE(ansi.out.find("\n\n11/30/26"), std::string::npos);
  const auto colour = run_program({"ledgerly", "render", kPrintedTb, "--ansi"}, {"TERM=xterm", "NO_COLOR="});
  EXPECT_NE(colour.out.find("\x1b[2;36m"), std::string::npos);
}

TEST(RenderCommand, PdfOnThePaperAskedFor) {
  if (!testing::has_tool("pdfinfo")) GTEST_SKIP() << "poppler-utils is not installed";
  testing::TempDir dir;
  // No `--paper` is given here, so this run pins letter as the default size.
  const auto letter = run_program({"ledgerly", "render", kPrintedTb, "--pdf", dir.file("tb.pdf")});
  EXPECT_EQ(letter.status, 0) << letter.err;
  const auto a4 = run_program({"ledgerly", "render", kPrintedTb, "--pdf", dir.file("a4.pdf"), "--paper", "A4"});
  EXPECT_EQ(a4.status, 0) << a4.err;
  const std::string info_letter = testing::run_tool({"pdfinfo", dir.file("tb.pdf")}).out;
  const std::string info_a4 = testing::run_tool({"pdfinfo", dir.file("a4.pdf")}).out;
  EXPECT_NE(info_letter.find("(letter)"), std::string::npos) << info_letter;
  EXPECT_NE(info_a4.find("(A4)"), std::string::npos) << info_a4;
  // The title is the input's file name without its directories; the run of spaces is `pdfinfo`'s
  // column padding and must match exactly.
  EXPECT_NE(info_letter.find("Title:           demo_printed.txt"), std::string::npos) << info_letter;
}

TEST(RenderCommand, WrongCommandLines) {
  testing::TempDir dir;
  struct Case {
    std::vector<std::string> argv;
    int status;
    std::string message;
  };
  // Status 2 marks a command line that is refused, 3 a file that cannot be read or written. The
  // last path fails because `no/dir` is never created under the temporary directory.
  const Case cases[] = {
      {{"ledgerly", "render", kPrintedTb}, 2, "one of --pdf, --text, --ansi"},
      {{"ledgerly", "render", kPrintedTb, "--text", "--ansi"}, 2, "excludes"},
      {{"ledgerly", "render", kPrintedTb, "--pdf", dir.file("x.pdf"), "--paper", "legal"}, 2, "legal"},
      {{"ledgerly", "render", dir.file("missing.txt"), "--text"}, 3, "ledgerly: cannot read " + dir.file("missing.txt")},
      {{"ledgerly", "render", kPrintedTb, "--pdf", dir.file("no/dir/x.pdf")}, 3, "ledgerly: cannot write "},
  };
  for (const Case& c : cases) {
    const auto r = run_program(c.argv);
    EXPECT_EQ(r.status, c.status) << c.argv.back();
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace qlrpt
