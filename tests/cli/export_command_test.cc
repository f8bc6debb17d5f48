// ledgerly export as a user runs it: the format from -o's name, standard
// output, the schema listing, and the exit statuses of bad input.
#include <gtest/gtest.h>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using testing::read_file;
using testing::run_program;
using testing::TempDir;

class ExportCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(run_program({"ledgerly", "demo", client()}).status, 0); }
  std::string client() const { return dir.file("demo"); }
  TempDir dir;
};

TEST_F(ExportCommand, FormatFollowsTheOutputNameAndDefaultsToCsvOnStandardOutput) {
  const auto to_stdout = run_program({"ledgerly", "export", client(), "TB"});
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_TRUE(to_stdout.out.starts_with("kind,account,description,ledger_debit,")) << to_stdout.out;

  const auto json = run_program({"ledgerly", "export", client(), "GPA", "-o", dir.file("gp.json")});
  ASSERT_EQ(json.status, 0) << json.err;
  EXPECT_TRUE(read_file(dir.file("gp.json")).starts_with("{\n\t\"report\": \"GPA\""));

  const auto html = run_program({"ledgerly", "export", client(), "TB", "-f", "html", "-o", "-"});
  ASSERT_EQ(html.status, 0) << html.err;
  EXPECT_TRUE(html.out.starts_with("<!DOCTYPE html>"));
  EXPECT_EQ(html.out.find("<script"), std::string::npos);
  EXPECT_EQ(html.out.find("http"), std::string::npos);
}

TEST_F(ExportCommand, ColumnsListsTheSchema) {
  const auto r = run_program({"ledgerly", "export", "--columns", "TAXSUM"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "kind\ttext\ntax_form\ttext\ntax_line\ttext\ndescription\ttext\nline_total\tamount\nform_total\tamount\n");
}

TEST_F(ExportCommand, BadInputExitsWithOneLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const std::string nowhere = dir.file("nowhere");
  const Case cases[] = {
      {{"XYZ"}, 2, "ledgerly: no report type 'XYZ'; the report types are JRNL LEDG TB CIP YTD GPA DET TAXSUM\n"},
      {{"TB", "-f", "pdf"}, 2, "ledgerly: unknown format 'pdf' (csv, json, xlsx or html)\n"},
      {{"TB", "-f", "xlsx"}, 2, "ledgerly: an XLSX workbook cannot go to standard output; name a file with -o\n"},
      {{"TB", "-o", dir.file("tb.txt")}, 2,
       "ledgerly: " + dir.file("tb.txt") + ": no format known for this name; give -f csv, json, xlsx or html\n"},
      {{"TB", "-o", nowhere + "/tb.csv"}, 3, "ledgerly: " + nowhere + ": no such folder\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> argv = {"ledgerly", "export", client()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto r = run_program(argv);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_TRUE(r.out.empty()) << c.args[0];
  }
  const auto no_client = run_program({"ledgerly", "export", nowhere, "TB"});
  EXPECT_EQ(no_client.status, 3);
  EXPECT_EQ(no_client.err, "ledgerly: " + nowhere + ": no client here (no CLIENT file)\n");
}

}  // namespace
}  // namespace qlrpt
