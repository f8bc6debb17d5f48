// The month-end pack's work for one client: its reports in the order of the
// report-type table, each on a fresh run context in mode "P" as REPORTPROC
// runs it after OK, the printer hand-off kept as the pack's outputs, and one
// result per report for the run log.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/report_type.h"
#include "core/run_state.h"

namespace qlrpt {

struct PackClient {
  std::string id;   // CLIENTID: the folder's name, or its path below the root
  std::string dir;  // the directory handed to the reports
};

// The formats a pack writes: the printed text and its PDF, and the export
// formats from the rows of the same run (OUT/CLIENTID/CODE.csv, .json,
// .html; one workbook OUT/CLIENTID/CLIENTID.xlsx, a sheet per report).
struct PackFormats {
  bool text = false;
  bool pdf = false;
  bool csv = false;
  bool json = false;
  bool html = false;
  bool xlsx = false;
  bool any_export() const { return csv || json || html || xlsx; }
};

// Parses "text,pdf,..."; the error in words when a name is unknown or not
// available.
PackFormats parse_formats(const std::string& list, std::string& error);
// Parses "JRNL,TB,..." into rows of the table, in the table's order, each
// once; every report when list is empty.
std::vector<const ReportType*> parse_reports(const std::string& list, std::string& error);

struct PackSettings {
  std::string out;
  PackFormats formats;
  std::vector<const ReportType*> reports;
  std::vector<std::pair<const RunStateField*, std::string>> settings;
  std::vector<std::string> accounts;
  std::string print_choice;  // --print: the printer choice; empty: nothing printed
};

struct ReportResult {
  std::string client;
  std::string report;
  std::string status;  // "ok", "failed", "skipped"
  std::vector<std::string> messages;
  int pages = 0;
  std::uint64_t bytes = 0;
  double ms = 0;  // the report's own time, to a hundredth of a millisecond
  std::vector<std::string> files;       // below the pack's directory
  std::vector<std::string> writebacks;  // the client files the run rewrote
};

nlohmann::json to_json(const ReportResult& r);
ReportResult result_from_json(const nlohmann::json& j);
// One line of the run log, without its line end; bytes that are not UTF-8
// (a client's name in the host's code page) are replaced.
std::string log_line(const ReportResult& r);

// The clients: the named directories, every directory below root holding a
// client file, and one per line of list_file; sorted by CLIENTID, each
// directory once. Empty with error set when a directory is not a client, an
// identifier is taken twice or a file cannot be read.
std::vector<PackClient> find_clients(const std::vector<std::string>& named, const std::string& root,
                                     const std::string& list_file, std::string& error);

// Whether a message box shown by a run says that the run failed: a report
// file not written, a host error, a refusal of the hardening rules, the lock.
bool is_failure_message(std::string_view text, std::string_view title);

class PackPlatform;

// What a worker process runs its clients on: one platform for all of them,
// so that the printer and PDF module is opened once.
class PackWorker {
 public:
  explicit PackWorker(const PackSettings& settings);
  ~PackWorker();
  PackWorker(const PackWorker&) = delete;
  PackWorker& operator=(const PackWorker&) = delete;

  // Runs the client's reports in order, handing each result on as it
  // finishes; stops before the next report once stop is set.
  void run(const PackClient& client, const std::function<void(const ReportResult&)>& done,
           const volatile std::sig_atomic_t& stop);

 private:
  const PackSettings& settings_;
  std::unique_ptr<PackPlatform> platform_;
};

// The bytes of a file; none when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

// Writes bytes to path as every output file is written (core/output_file.h),
// so the path holds either nothing new or the whole file; "PATH: reason"
// when it fails.
std::string write_whole_file(const std::string& path, std::string_view bytes);
// The prefix of those temporary names.
inline constexpr std::string_view kPartialPrefix = ".part-";

}  // namespace qlrpt
