// What became of a run, as data: every failure, refusal, lost delivery,
// cancel and warning the run met is a typed finding, added where it
// happened. Every caller reads its verdict from these findings through one
// of the functions below (the command line's exit status, a batch's report
// status, the C API's return); none reads a message's wording, which stays
// the host's own.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qlrpt {

struct Finding {
  enum class Kind {
    error,          // the run failed: what it made is not the report asked for
    refused,        // the request was refused: nothing was made for it
    not_delivered,  // the report was made, its delivery failed
    cancelled,      // the user cancelled
    warning,        // the run went on, and the user should know
  };
  enum class Reason {
    not_written_whole,  // a report or output file not written whole
    report_error,       // the report's own error message ended its run
    no_client,          // no client file where the client was named
    file_missing,       // a file the run reads is not there; it runs without it
    file_torn,          // a file the run reads is damaged; it reads what is there
    account_refused,    // an account the account detail could not report on
    no_account,         // an account detail chain in which no account ran
    options_refused,    // the options dialog refused what it was given
    print_refused,      // a print command that would hold a control character
    print_failed,       // nothing was printed although printing was asked
    pdf_failed,         // no PDF could be made
    viewer_failed,      // the viewer could not be started or failed
    busy,               // another run kept the client's files
    cancelled,          // the user cancelled the dialog
    nothing_to_report,  // the report found nothing to print and said so
    stopped,            // the run stopped on an unexpected failure
    worker_lost,        // the process running the report ended abnormally
    not_run,            // the report was not run (an option it needs is missing)
    row_outside_columns,  // an exported row held a cell of no column of the report, or of another type
  };

  Kind kind = Kind::error;
  Reason reason = Reason::report_error;
  std::string file;  // the file it concerns, when one; this machine's path or as the host names it
  std::string text;  // what the user was shown, or is told
  bool operator==(const Finding&) const = default;
};

std::string_view kind_name(Finding::Kind kind);
std::string_view reason_name(Finding::Reason reason);
// Every reason, in the order of the enum (for tables and tests).
std::span<const Finding::Reason> all_reasons();

// The verdict of a run, in one word.
enum class RunStatus { done, cancelled, failed, busy };

struct RunOutcome {
  int entries_called = 0;
  std::vector<Finding> findings;
  // The statement configuration the run looked for and did not find (this
  // machine's path), for the command line's wording of its warning; empty
  // when it was there or not looked for.
  std::string missing_statement_config;

  void add(Finding finding) { findings.push_back(std::move(finding)); }
  bool has(Finding::Reason reason) const;
  // A finding that makes the run fail (an error, a refusal, a lost
  // delivery), the first; null when none.
  const Finding* first_failure() const;
  bool failed() const { return first_failure() != nullptr; }
};

// busy before failed before cancelled before done: a run that another run
// kept out is busy whatever else it met; a failure outweighs a cancel.
RunStatus run_status(const RunOutcome& outcome);

// The exit statuses of every ledgerly subcommand.
inline constexpr int kExitDone = 0;          // made and delivered as asked
inline constexpr int kExitCancelled = 1;     // the user cancelled
inline constexpr int kExitUsage = 2;         // a wrong command line or environment variable
inline constexpr int kExitFailed = 3;        // the run failed
inline constexpr int kExitBusy = 75;         // the client stayed busy
inline constexpr int kExitInterrupted = 130;  // stopped by Ctrl-C (128 + SIGINT)

// The command line's exit status of a run (request, call, export): 0, 1, 3
// or 75. Usage (2) and an interrupt (130) are the command line's own.
int exit_status(const RunOutcome& outcome);

// A report's status in a batch (its run log, its index page, an export's
// result).
enum class ReportStatus { ok, failed, skipped };
std::string_view status_name(ReportStatus status);
ReportStatus report_status(const RunOutcome& outcome);

// What QLContextRun returns for the run: 0 done, 1 cancelled, 3 failed, 75
// busy.
int c_api_return(const RunOutcome& outcome);

}  // namespace qlrpt
