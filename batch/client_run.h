// One client of a batch: its reports in the order of the job, each on a
// fresh run context in mode "P" as REPORTPROC runs it after OK on its dialog,
// on the headless platform; the printer hand-off kept as the batch's text
// and PDF, the rows as its export formats; one typed result per report.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "batch/batch_job.h"
#include "core/run_outcome.h"

namespace qlrpt {

struct ReportResult {
  std::string client;  // CLIENTID
  std::string folder;  // the client's directory, as the job named it
  std::string name;    // the client's name (UTF-8)
  std::string period;  // "YYYY-MM" its files are named by (CODE-YYYY-MM.pdf); empty: none read
  std::string report;  // the report type's code
  ReportStatus status = ReportStatus::ok;  // report_status() of the run's outcome
  std::vector<Finding> findings;           // what the run met, typed
  std::vector<std::string> messages;       // the message boxes, as shown, then the batch's own notes
  int pages = 0;  // the sheets of its PDF; 0 when no PDF was made
  std::uint64_t bytes = 0;
  double ms = 0;                        // the report's own time, to a hundredth of a millisecond
  std::vector<std::string> files;       // the outputs, below the job's out folder
  std::vector<std::string> writebacks;  // the client files the run rewrote
};

// The run log's line of a result, and back.
nlohmann::json to_json(const ReportResult& r);
ReportResult result_from_json(const nlohmann::json& j);
// One line of the run log, without its line end; bytes that are not UTF-8
// (a client's name in the host's code page) are replaced.
std::string log_line(const ReportResult& r);

// The clients a run log (its text, one line per report) names to run again:
// each with a failed report, or a report of reports without its line (not
// run: interrupted, or its line lost with its worker). Taken from given when
// it holds any (a client the log does not name has run nothing), else from
// the log's own folders; sorted by CLIENTID.
std::vector<BatchClient> clients_to_rerun(const std::string& log, const std::vector<BatchClient>& given,
                                          const std::vector<const ReportType*>& reports);

class HeadlessPlatform;
class LinuxPlatform;

// Runs the clients of a job, one after another, on one platform, so that
// the printer and PDF module is opened once.
class ClientRun {
 public:
  explicit ClientRun(const BatchJob& job);
  ~ClientRun();
  ClientRun(const ClientRun&) = delete;
  ClientRun& operator=(const ClientRun&) = delete;

  // Runs the client's reports in order, under one hold of the client's
  // lock, handing each result to done as it finishes; stops before the next
  // report once stop is set.
  void run(const BatchClient& client, const std::function<void(const ReportResult&)>& done,
           const volatile std::sig_atomic_t& stop);

 private:
  const BatchJob& job_;
  std::unique_ptr<LinuxPlatform> base_;
  std::unique_ptr<HeadlessPlatform> platform_;
};

}  // namespace qlrpt
