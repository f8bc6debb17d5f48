// The pack's run log: every line whole or absent, whatever the disk does,
// and the reports it could not take named in the summary and on the page.
#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "batch/index_page.h"
#include "batch/run_log.h"
#include "cli/demo_client.h"
#include "core/report_type.h"
#include "tests/support/faults.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace qlrpt {
namespace {

using testing::read_file;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A file size limit cuts a write short part-way, as a full disk does: the
// line that does not fit goes whole, the log keeps its whole lines, and a
// later line that fits follows them.
TEST(RunLog, ALineThatDoesNotFitIsCutBackWhole) {
  testing::TempDir dir;
  const std::string path = dir.file("pack.jsonl");
  RunLog log;
  std::string error;
  ASSERT_TRUE(log.open(path, error)) << error;
  const std::string first(40, 'a'), too_long(100, 'b'), none_fits(30, 'c'), fits(10, 'd');
  {
    testing::FileSizeLimit limit(64);
    EXPECT_TRUE(log.append(first));       // 41 bytes
    EXPECT_FALSE(log.append(too_long));   // 23 of 101 would go in: cut back
    EXPECT_EQ(read_file(path), first + "\n");
    EXPECT_FALSE(log.append(std::string(80, 'x')));
    EXPECT_TRUE(log.append(fits));        // 11 more: 52
    EXPECT_FALSE(log.append(none_fits));  // 12 of 31
  }
  EXPECT_TRUE(log.append("last"));
  log.close();
  EXPECT_EQ(read_file(path), first + "\n" + fits + "\nlast\n");

  EXPECT_FALSE(log.open(dir.file("no/such/folder/pack.jsonl"), error));
  EXPECT_NE(error.find("no/such/folder/pack.jsonl: "), std::string::npos) << error;
}

TEST(RunLog, SummaryAndPageNameTheReportsNotRecorded) {
  PackTotals totals;
  totals.clients = 2;
  totals.reports = 3;
  totals.unlogged = {"c01 TB", "c02 <LEDG>"};
  std::ostringstream summary;
  write_summary(summary, totals);
  EXPECT_NE(summary.str().find("not in the run log: c01 TB, c02 <LEDG>\n"), std::string::npos) << summary.str();
  const std::string page = index_page({}, {}, {}, totals, {});
  EXPECT_NE(page.find("could not record: c01 TB, c02 &lt;LEDG&gt;</p>"), std::string::npos) << page;

  totals.unlogged.clear();
  std::ostringstream quiet;
  write_summary(quiet, totals);
  EXPECT_EQ(quiet.str().find("run log"), std::string::npos);
  EXPECT_EQ(index_page({}, {}, {}, totals, {}).find("could not record"), std::string::npos);
}

// The pack's output folder on a small tmpfs that fills up: the pack fails
// (3), its log holds only whole lines, and each report is either in the log
// or named by the summary as not recorded, never both, never neither.
TEST(RunLog, AFullDiskLeavesOnlyWholeLinesAndNamesTheRest) {
  testing::TempDir dir;
  const std::string clients = dir.file("clients");
  for (const char* id : {"a", "b", "c"}) write_demo_client(clients + "/" + id);
  testing::SmallTmpfs disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.why();
  // Ballast leaves the outputs and the log a few pages.
  testing::write_file(disk.path() + "/ballast", std::string(52 * 1024, '\0'));
  const std::string out = disk.path() + "/out";
  const testing::ProgramRun run = testing::run_program(
      {"ledgerly", "pack", "--all", clients, "--out", out, "--format", "text,csv", "--jobs", "2", "--quiet"},
      {"LEDGERLY_TODAY=2026-12-01", "LEDGERLY_HOME=" + dir.file("home"), "LEDGERLY_PRINTER=x*LPT1:*drv*"});
  EXPECT_EQ(run.status, 3) << run.err;

  const std::string log = read_file(out + "/pack.jsonl");
  EXPECT_TRUE(log.empty() || log.back() == '\n');
  std::multiset<std::string> recorded;
  for (const std::string& line : lines_of(log)) {
    const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "a log line is not whole: " << line;
    recorded.insert(j.at("client").get<std::string>() + " " + j.at("report").get<std::string>());
  }
  std::multiset<std::string> named;
  const std::string head = "not in the run log: ";
  for (const std::string& line : lines_of(run.out))
    if (line.starts_with(head)) {
      std::istringstream items(line.substr(head.size()));
      for (std::string item; std::getline(items, item, ',');) named.insert(item.substr(item.starts_with(' ')));
    }
  ASSERT_FALSE(named.empty()) << "the disk held every line:\n" << run.out;
  EXPECT_NE(run.err.find("could not record " + std::to_string(named.size())), std::string::npos) << run.err;

  std::multiset<std::string> every;
  for (const char* id : {"a", "b", "c"})
    for (const ReportType& t : report_types()) every.insert(std::string(id) + " " + std::string(t.code));
  std::multiset<std::string> both = recorded;
  both.insert(named.begin(), named.end());
  EXPECT_EQ(both, every) << log << "\n" << run.out;
}

}  // namespace
}  // namespace qlrpt
