// The workbook and the page as their readers see them: the XLSX read back by
// openpyxl against the CSV of the same run, the HTML drawn by headless
// Chromium into a picture that must show something.
#include <unistd.h>

#include <sstream>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "batch/export_run.h"
#include "platform/fake_platform.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::TempDir;

// Debian's own interpreter, which has openpyxl and PIL, whatever else is on PATH.
constexpr const char* kPython = "/usr/bin/python3";

// Each test gets a fresh directory with its own demo client, and the platform's home points at it,
// so no test sees another's files.
class ExportForms : public ::testing::Test {
 protected:
  void SetUp() override {
    write_demo_client(dir.file("demo"));
    platform.home = dir.file("demo");
  }

  // Runs a whole export to the given path. What the run writes to its stream is dropped; the tests
  // judge the result and the file.
  ExportResult write(std::string_view code, ExportFormat format, const std::string& output) {
    ExportRequest r;
    r.client = dir.file("demo");
    r.code = std::string(code);
    r.format = format;
    r.output = output;
    std::ostringstream unused;
    return run_export(platform, r, unused);
  }

  TempDir dir;
  FakePlatform platform;
};

// Built on the source directory set at compile time, so the scripts are found whatever directory
// the test runs in.
std::string source(std::string_view path) { return std::string(LEDGERLY_SOURCE_DIR) + "/" + std::string(path); }

TEST_F(ExportForms, WorkbookReadsBackEqualToTheCsv) {
  for (std::string_view code : {"TB", "LEDG", "GPA", "JRNL"}) {
    const std::string xlsx = dir.file(std::string(code) + ".xlsx"), csv = dir.file(std::string(code) + ".csv");
    // This result is kept because its document title goes to the script, which checks the workbook
    // against it.
    const ExportResult result = write(code, ExportFormat::kXlsx, xlsx);
    ASSERT_EQ(result.status, ExportResult::kDone) << result.message;
    ASSERT_EQ(write(code, ExportFormat::kCsv, csv).status, ExportResult::kDone);
    const testing::ProgramRun run = testing::run_tool(
        {kPython, source("tests/output/xlsx_readback.py"), xlsx, csv, result.document.title, "HARBOUR HARDWARE SUPPLY CO."});
    EXPECT_EQ(run.status, 0) << code << ": " << run.out << run.err;
  }
}

// The month-end pack puts several reports into one workbook: a sheet each,
// named by its code.
TEST_F(ExportForms, WorkbookHoldsOneSheetPerReport) {
  std::vector<ExportDocument> docs;
  // TB comes twice on purpose: sheet names in a workbook must differ, so the second becomes "TB
  // 2".
  for (std::string_view code : {"TB", "GPA", "TB"}) {
    ExportRequest r;
    r.client = dir.file("demo");
    r.code = std::string(code);
    // Only collects the document: no output path is set, and all the documents are written
    // together below.
    ExportResult result = collect_export(platform, r);
    ASSERT_EQ(result.status, ExportResult::kDone) << result.message;
    docs.push_back(std::move(result.document));
  }
  std::string error;
  ASSERT_TRUE(write_xlsx(dir.file("pack.xlsx"), docs, error)) << error;
  const testing::ProgramRun run = testing::run_tool(
      {kPython, "-c", "import openpyxl, sys; print(openpyxl.load_workbook(sys.argv[1]).sheetnames)", dir.file("pack.xlsx")});
  // The expected text is Python's own way of printing a list, quotes and line end included.
  EXPECT_EQ(run.out, "['TB', 'GPA', 'TB 2']\n") << run.err;
}

TEST_F(ExportForms, HtmlPageRendersToAPicture) {
  for (std::string_view code : {"TB", "CIP"}) {
    const std::string html = dir.file(std::string(code) + ".html"), png = dir.file(std::string(code) + ".png");
    ASSERT_EQ(write(code, ExportFormat::kHtml, html).status, ExportResult::kDone);
    // Each report gets its own browser profile inside the test's directory, so a run neither meets
    // a lock left by the one before nor touches the user's profile.
    std::vector<std::string> argv = {"chromium", "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                     "--hide-scrollbars", "--user-data-dir=" + dir.file("profile-" + std::string(code)),
                                     "--window-size=1280,1600", "--screenshot=" + png};
    // Chromium does not start as root with its sandbox on, as in many containers.
    if (::geteuid() == 0) argv.push_back("--no-sandbox");
    // The path must be absolute, or its first part would be read as a host name.
    argv.push_back("file://" + html);
    const testing::ProgramRun shot = testing::run_tool(argv);
    ASSERT_EQ(shot.status, 0) << shot.err;
    // A zero exit status only says that Chromium ran; whether the page drew anything is decided
    // from the pixels.
    const testing::ProgramRun check = testing::run_tool({kPython, source("tests/output/png_not_blank.py"), png});
    EXPECT_EQ(check.status, 0) << code << ": " << check.out << check.err;
  }
}

}  // namespace
}  // namespace qlrpt
