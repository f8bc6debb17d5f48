// A caller of the batch layer other than the command line: it runs a job in
// worker processes and hears of each report and each client as they end.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "batch/batch_job.h"
#include "batch/worker_pool.h"
#include "cli/demo_client.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

TEST(WorkerPool, TellsOfEachReportAndEachClientOnce) {
  testing::TempDir dir;
  for (const char* name : {"a", "b", "c"}) write_demo_client(dir.file(std::string("clients/") + name));
  std::string error;
  BatchJob job;
  // The three calls report through the same error string, and the assert on it ends the test
  // before a badly parsed job reaches run_batch.
  job.clients = find_clients({}, dir.file("clients"), "", error);
  // Given in the reverse of the report table's order, so the later check of "JRNL ok" before "TB
  // ok" proves that the table decides the order, not the request.
  job.reports = parse_reports("tb, Jrnl", error);
  job.formats = parse_formats("Text,CSV", error);
  ASSERT_EQ(error, "");
  job.out = dir.file("out");

  std::map<std::size_t, std::vector<std::string>> reported;
  std::vector<std::size_t> finished;
  BatchEvents events;
  // The callbacks fill locals of this test by reference, so those must outlive run_batch.
  events.report_done = [&](std::size_t client, const ReportResult& r, const std::string& line) {
    EXPECT_EQ(line, log_line(r));
    EXPECT_EQ(r.folder, job.clients[client].dir);
    reported[client].push_back(r.report + " " + std::string(status_name(r.status)));
  };
  events.client_done = [&](std::size_t client) {
    // Checked at the moment of the call, so a client announced after only one of its two reports
    // fails here even if the other follows.
    EXPECT_EQ(reported[client].size(), 2u) << "a client is done after its reports";
    finished.push_back(client);
  };
  events.worker_lost = [&](std::size_t, const std::string& how) { ADD_FAILURE() << how; };
  volatile std::sig_atomic_t stop = 0;
  const BatchRun run = run_batch(job, 2, events, stop);

  EXPECT_FALSE(run.interrupted);
  // Clients may finish in any order across workers. Sorting removes the order but keeps
  // duplicates, so a client told of twice still fails.
  std::sort(finished.begin(), finished.end());
  EXPECT_EQ(finished, (std::vector<std::size_t>{0, 1, 2}));
  ASSERT_EQ(run.results.size(), 3u);
  for (std::size_t c = 0; c < 3; ++c) {
    EXPECT_EQ(reported[c], (std::vector<std::string>{"JRNL ok", "TB ok"})) << "in the table's order";
    ASSERT_EQ(run.results[c].size(), 2u);
    const std::string stem = job.clients[c].id + "/TB-2026-11";
    // Index 1 is TB, second after JRNL. The paths are relative to the output folder, and text
    // comes before CSV.
    EXPECT_EQ(run.results[c][1].files, (std::vector<std::string>{stem + ".txt", stem + ".csv"}));
    EXPECT_TRUE(std::filesystem::exists(job.out + "/" + stem + ".csv"));
  }
}

TEST(WorkerPool, ParsesNamesInAnyLetterCase) {
  std::string error;
  const BatchFormats f = parse_formats("PDF,Csv", error);
  EXPECT_EQ(error, "");
  EXPECT_TRUE(f.pdf && f.csv && !f.text);
  EXPECT_EQ(parse_reports("taxsum,tb", error).size(), 2u);
  EXPECT_EQ(error, "");
  // One unknown name empties the whole list, the valid tb included.
  EXPECT_TRUE(parse_reports("tb,nope", error).empty());
  EXPECT_NE(error.find("no report 'nope'"), std::string::npos) << error;
}

}  // namespace
}  // namespace qlrpt
