/*
 * Turns the findings a run has gathered into its verdicts: one run status, from which the exit
 * status, the batch report status and the C API's return are all derived, so that they cannot
 * disagree on what counts as failed. Kinds decide failure and cancelling, while two reasons, busy
 * and not_run, are looked for by themselves and come first. The names of kinds, reasons and
 * statuses are given here as text too.
 */
#include "core/run_outcome.h"

#include <algorithm>
#include <array>

namespace qlrpt {

namespace {

using K = Finding::Kind;
using R = Finding::Reason;

// Kept in the order of the enum, which all_reasons() promises. A reason left out of this table
// would be missing from that list, and reason_name would call it "report_error".
constexpr std::array kReasons{
    std::pair{R::not_written_whole, "not_written_whole"}, std::pair{R::report_error, "report_error"},
    std::pair{R::no_client, "no_client"},                 std::pair{R::file_missing, "file_missing"},
    std::pair{R::file_torn, "file_torn"},                 std::pair{R::account_refused, "account_refused"},
    std::pair{R::no_account, "no_account"},               std::pair{R::options_refused, "options_refused"},
    std::pair{R::print_refused, "print_refused"},         std::pair{R::print_failed, "print_failed"},
    std::pair{R::pdf_failed, "pdf_failed"},               std::pair{R::viewer_failed, "viewer_failed"},
    std::pair{R::busy, "busy"},                           std::pair{R::cancelled, "cancelled"},
    std::pair{R::nothing_to_report, "nothing_to_report"}, std::pair{R::stopped, "stopped"},
    std::pair{R::worker_lost, "worker_lost"},             std::pair{R::not_run, "not_run"},
    std::pair{R::row_outside_columns, "row_outside_columns"},
};

constexpr std::array kReasonList = [] {
  std::array<R, kReasons.size()> list{};
  for (std::size_t i = 0; i < kReasons.size(); ++i) list[i] = kReasons[i].first;
  return list;
}();

// Cancels and warnings don't count, so a run with nothing but warnings still ends as done.
bool fails(const Finding& f) { return f.kind == K::error || f.kind == K::refused || f.kind == K::not_delivered; }

}  // namespace

std::string_view kind_name(Finding::Kind kind) {
  switch (kind) {
    case K::error: return "error";
    case K::refused: return "refused";
    case K::not_delivered: return "not_delivered";
    case K::cancelled: return "cancelled";
    case K::warning: return "warning";
  }
  return "error";
}

std::string_view reason_name(Finding::Reason reason) {
  for (const auto& [r, name] : kReasons)
    if (r == reason) return name;
  return "report_error";
}

std::span<const Finding::Reason> all_reasons() { return kReasonList; }

bool RunOutcome::has(Finding::Reason reason) const {
  return std::any_of(findings.begin(), findings.end(), [reason](const Finding& f) { return f.reason == reason; });
}

// The pointer goes into the findings vector, so adding a finding may leave it dangling.
const Finding* RunOutcome::first_failure() const {
  const auto it = std::find_if(findings.begin(), findings.end(), fails);
  return it == findings.end() ? nullptr : &*it;
}

// Busy goes by the reason, whatever the finding's kind; cancelled goes by the kind. Findings of a
// cancel and an error give failed, and exit status 3.
RunStatus run_status(const RunOutcome& outcome) {
  if (outcome.has(R::busy)) return RunStatus::busy;
  if (outcome.failed()) return RunStatus::failed;
  const bool cancelled =
      std::any_of(outcome.findings.begin(), outcome.findings.end(), [](const Finding& f) { return f.kind == K::cancelled; });
  return cancelled ? RunStatus::cancelled : RunStatus::done;
}

int exit_status(const RunOutcome& outcome) {
  switch (run_status(outcome)) {
    case RunStatus::done: return kExitDone;
    case RunStatus::cancelled: return kExitCancelled;
    case RunStatus::failed: return kExitFailed;
    case RunStatus::busy: return kExitBusy;
  }
  return kExitFailed;
}

std::string_view status_name(ReportStatus status) {
  switch (status) {
    case ReportStatus::ok: return "ok";
    case ReportStatus::failed: return "failed";
    case ReportStatus::skipped: return "skipped";
  }
  return "failed";
}

ReportStatus report_status(const RunOutcome& outcome) {
  // Asked before the run status, since a not_run finding of a failing kind would otherwise read as
  // failed.
  if (outcome.has(R::not_run)) return ReportStatus::skipped;
  // Nobody sits before a batch to cancel: a dialog that ended cancelled
  // made nothing of what was asked.
  return run_status(outcome) == RunStatus::done ? ReportStatus::ok : ReportStatus::failed;
}

int c_api_return(const RunOutcome& outcome) { return exit_status(outcome); }

}  // namespace qlrpt
