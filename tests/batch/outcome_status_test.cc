// Every caller's verdict of a run comes from its typed findings: the
// command line's exit status (request, call), the export's, the pack log's
// and the C API's. The words shown are the host's and decide nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>

#include <nlohmann/json.hpp>

#include "batch/batch_job.h"
#include "batch/export_run.h"
#include "batch/headless_platform.h"
#include "batch/report_run.h"
#include "cli/demo_client.h"
#include "core/client_lock.h"
#include "core/run_context.h"
#include "core/run_outcome.h"
#include "platform/fake_platform.h"
#include "qlrpt1.h"
#include "testing/client_builder.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

namespace fs = std::filesystem;
using K = Finding::Kind;
using R = Finding::Reason;

// One run outcome as its four callers would report it. The table tests build outcomes by hand, the
// scenario test gets them from headless runs, and both go through verdicts(), so a rule changed
// for one caller only shows up as a mismatch against the row that lists all four.
struct Verdicts {
  int command_line;                 // ledgerly request, call
  ExportResult::Status export_run;  // ledgerly export, QLEXPORT
  ReportStatus pack;                // the pack's log and index page
  int c_api;                        // QLContextRun
  // EXPECT_EQ needs this; it compares all four members, so one differing caller is enough to fail.
  bool operator==(const Verdicts&) const = default;
};

// Each member comes from that caller's own mapping of the same outcome; no message text is passed
// beside it.
Verdicts verdicts(const RunOutcome& o) { return {exit_status(o), export_status(o), report_status(o), c_api_return(o)}; }

// Found by argument-dependent lookup when an EXPECT_EQ fails, so it has to stay in the namespace
// of Verdicts. The export status prints as its number, the pack status by name.
std::ostream& operator<<(std::ostream& out, const Verdicts& v) {
  return out << "{request/call " << v.command_line << ", export " << v.export_run << ", pack "
             << status_name(v.pack) << ", C API " << v.c_api << "}";
}

constexpr Verdicts kDone{0, ExportResult::kDone, ReportStatus::ok, 0};
constexpr Verdicts kFailed{3, ExportResult::kFailed, ReportStatus::failed, 3};
// The callers differ here: a cancel is 1 for the command line and the C API, a usage error for the
// export, and a plain failure for the pack.
constexpr Verdicts kCancelled{1, ExportResult::kUsage, ReportStatus::failed, 1};
constexpr Verdicts kBusy{75, ExportResult::kBusy, ReportStatus::failed, 75};

TEST(RunOutcomeVerdicts, OneRowPerReason) {
  const struct Row {
    R reason;
    K kind;  // the kind it comes with where it is found
    Verdicts want;
  } rows[] = {
      {R::not_written_whole, K::error, kFailed},
      {R::report_error, K::error, kFailed},
      {R::no_client, K::error, kFailed},
      {R::file_missing, K::warning, kDone},
      {R::file_torn, K::warning, kDone},
      {R::account_refused, K::refused, kFailed},
      {R::no_account, K::refused, kFailed},
      {R::options_refused, K::cancelled, kCancelled},
      {R::print_refused, K::refused, kFailed},
      {R::print_failed, K::not_delivered, kFailed},
      {R::pdf_failed, K::not_delivered, kFailed},
      {R::viewer_failed, K::not_delivered, kFailed},
      {R::busy, K::error, kBusy},
      {R::cancelled, K::cancelled, kCancelled},
      {R::nothing_to_report, K::warning, kDone},
      {R::stopped, K::error, kFailed},
      {R::worker_lost, K::error, kFailed},
      {R::not_run, K::warning, {0, ExportResult::kDone, ReportStatus::skipped, 0}},
      {R::row_outside_columns, K::error, kFailed},
  };
  // Points into rows, which outlives it. If a reason had two rows, the later one would win.
  std::map<R, const Row*> by_reason;
  for (const Row& row : rows) by_reason[row.reason] = &row;
  // Driven by the full list of reasons, not by the table, so a reason added to all_reasons()
  // without a row here fails. That ASSERT ends the test, leaving the reasons after it unchecked.
  for (R reason : all_reasons()) {
    SCOPED_TRACE(std::string(reason_name(reason)));
    ASSERT_TRUE(by_reason.count(reason)) << "a reason without its row";
    const Row& row = *by_reason[reason];
    RunOutcome alone;
    alone.add({row.kind, reason, "f", "any words"});
    EXPECT_EQ(verdicts(alone), row.want);
    // A warning beside it changes nothing; a failure after a warning fails.
    RunOutcome with_warning = alone;
    // Inserted at the front, so a mapping that looked only at the first finding would fail. For
    // print_refused the list becomes nothing_to_report, then print_refused, and the verdict must
    // still be 3, kFailed, failed, 3; for not_run the pack must still say skipped.
    with_warning.findings.insert(with_warning.findings.begin(), {K::warning, R::nothing_to_report, {}, "note"});
    EXPECT_EQ(verdicts(with_warning), row.want);
  }
}

TEST(RunOutcomeVerdicts, BusyOutweighsFailureWhichOutweighsCancel) {
  // One outcome grows from the lightest finding to the heaviest, so each check also covers the
  // findings before it: 1, then 3, then 75 on the command line.
  RunOutcome o;
  o.add({K::cancelled, R::cancelled, {}, "cancelled"});
  EXPECT_EQ(verdicts(o), kCancelled);
  o.add({K::not_delivered, R::pdf_failed, {}, "no PDF"});
  EXPECT_EQ(verdicts(o), kFailed);
  // The cancel was added first, yet it does not count as a failure here: the PDF finding is the
  // one returned.
  EXPECT_EQ(o.first_failure()->reason, R::pdf_failed);
  o.add({K::error, R::busy, {}, "busy"});
  EXPECT_EQ(verdicts(o), kBusy);
}

// -- the reports themselves, run as a batch runs them

// The message boxes' double: every text and title the reports show is
// replaced before anything keeps it.
class RewordedMessages : public HeadlessPlatform {
 public:
  using HeadlessPlatform::HeadlessPlatform;
  // Still forwards to the base class, so a box is handled as in the plain run and only its words
  // differ; the number of messages can then be compared.
  void message_box(std::string_view, std::string_view) override { HeadlessPlatform::message_box("(words)", "(title)"); }
};

void demo(const std::string& dir) { write_demo_client(dir); }

// Two accounts that offset each other, 100.00 and -100.00, with no tax line given to either:
// TAXSUM then ends with its own report_error.
void no_tax_lines(const std::string& dir) {
  ClientBuilder b(dir);
  b.account({.number = "1000", .description = "Cash", .balfwd = {100.0}});
  b.account({.number = "4000", .description = "Sales", .balfwd = {-100.0}});
  b.write();
}

// One case for run(). The cases use designated initializers, so they must name the members in this
// order.
struct Scenario {
  std::string what;
  void (*setup)(const std::string& dir);
  std::string code;
  std::string mode = "P";
  std::vector<DialogAction> actions = {};
  std::vector<std::string> accounts = {};
  // Called after setup, once the client folder exists, and before the headless platform is built
  // over base.
  std::function<void(const std::string& dir, FakePlatform& base)> arrange = {};
  // Empty means that no particular finding is looked for. R::busy also steers run(): it makes it
  // hold the client's lock beforehand.
  std::optional<R> reason;  // the finding the run must hold
  Verdicts want;
};

struct Ran {
  RunOutcome outcome;
  std::vector<std::string> messages;
};

// Plays a scenario in a new folder, so the plain and the reworded run start from the same files.
// The outcome gathers findings in three steps: the client's files, the lock, then the report
// itself.
Ran run(const Scenario& s, bool reworded) {
  testing::TempDir dir;
  const std::string client = dir.file("c");
  s.setup(client);
  FakePlatform base;
  base.home = dir.path();
  if (s.arrange) s.arrange(client, base);
  std::unique_ptr<HeadlessPlatform> platform =
      reworded ? std::make_unique<RewordedMessages>(base) : std::make_unique<HeadlessPlatform>(base);
  // Copied only after arrange has had its chance to set the choice on base; the other scenarios
  // keep the headless platform's own.
  if (s.arrange) platform->print_choice = base.printer_choice;
  Ran ran;
  // Taken before the report runs, because a run can create a missing GLCOA, empty, and the file
  // would no longer count as missing.
  ran.outcome.findings = client_findings(client);
  // Another run holds the client: the run's own lock is refused at once.
  std::optional<RunContext> other;
  // Declared after the context it is built on, so it is destroyed first. It stays held until run()
  // returns.
  std::optional<ClientLock> held;
  if (s.reason == R::busy) {
    other.emplace(base);
    held.emplace(*other, client);
  }
  RunContext locker(*platform);
  // Must come before the lock is taken. The holder in the busy scenario is this same function,
  // which lets go only on return, so waiting could not help.
  locker.set_lock_wait_ms(0);
  const ClientLock lock(locker, client);
  // A refused lock leaves its finding in the context it was given, so the busy verdict comes from
  // here.
  for (Finding& f : locker.outcome().findings) ran.outcome.add(std::move(f));
  if (!lock.refused()) {
    // The looked-up code is dereferenced unchecked: a scenario must use a known report code.
    RequestResult r = run_request(*platform, *find_report_code(s.code),
                                  {.client = client, .mode = s.mode, .actions = s.actions, .accounts = s.accounts});
    for (Finding& f : r.outcome.findings) ran.outcome.add(std::move(f));
    ran.messages = r.messages;
  } else {
    // With no request run there is no result to take messages from, so the boxes shown so far
    // stand in.
    ran.messages = platform->shown();
  }
  return ran;
}

TEST(RunOutcomeVerdicts, ReportsGiveTheirVerdictWhateverTheirMessagesSay) {
  using A = DialogAction::Kind;
  // The setup lambdas capture nothing, since Scenario::setup is a plain function pointer.
  const auto chartless = [](const std::string& d) {
    demo(d);
    fs::remove(d + "/GLCOA");
  };
  // A folder under the report file's name keeps that file from being opened for writing.
  const auto report_file_a_folder = [](const std::string& d) {
    demo(d);
    fs::create_directory(d + "/report.txt");
  };
  // The failure is preset on the fake platform; no PDF is attempted at the path.
  const auto pdf_fails = [](const std::string&, FakePlatform& base) {
    base.printer_choice = "x*PDF*/nowhere/tb.pdf*";
    base.print_result = Finding{K::not_delivered, R::pdf_failed, "/nowhere/tb.pdf", "Nothing was printed"};
  };
  const Scenario scenarios[] = {
      {.what = "a trial balance", .setup = demo, .code = "TB", .want = kDone},
      {.what = "a client without a chart file", .setup = chartless, .code = "TB", .reason = R::file_missing, .want = kDone},
      {.what = "an account the account detail refuses", .setup = demo, .code = "DET", .accounts = {"9999"},
       .reason = R::account_refused, .want = kFailed},
      {.what = "an account detail with no account", .setup = demo, .code = "DET", .reason = R::no_account, .want = kFailed},
      {.what = "the tax summary of a chart without tax lines", .setup = no_tax_lines, .code = "TAXSUM",
       .reason = R::report_error, .want = kFailed},
      {.what = "a PDF that could not be made", .setup = demo, .code = "TB", .arrange = pdf_fails, .reason = R::pdf_failed,
       .want = kFailed},
      {.what = "a report file that cannot be written", .setup = report_file_a_folder, .code = "TB",
       .reason = R::not_written_whole, .want = kFailed},
      {.what = "a dialog cancelled", .setup = demo, .code = "TB", .actions = {{A::kCancel}}, .reason = R::cancelled,
       .want = kCancelled},
      {.what = "a record range the dialog refuses", .setup = demo, .code = "JRNL",
       .actions = {{A::kType, 110, "5"}, {A::kType, 112, "3"}}, .reason = R::options_refused, .want = kCancelled},
      {.what = "a client another run holds", .setup = demo, .code = "TB", .reason = R::busy, .want = kBusy},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    const Ran plain = run(s, false);
    const Ran reworded = run(s, true);
    // Only the plain run is asked for the reason; the reworded one is held to the same verdict.
    if (s.reason) {
      EXPECT_TRUE(plain.outcome.has(*s.reason));
    }
    EXPECT_EQ(verdicts(plain.outcome), s.want);
    EXPECT_EQ(verdicts(reworded.outcome), s.want) << "the words changed the verdict";
    // Shows that the replacement took effect, so that equal verdicts mean something.
    for (const std::string& m : reworded.messages) EXPECT_EQ(m, "(words)");
    EXPECT_EQ(plain.messages.size(), reworded.messages.size());
  }
}

// -- the same named cases from the command line and the C API

class NamedCases : public ::testing::Test {
 protected:
  void SetUp() override {
    demo(client);
    no_tax_lines(taxless);
    demo(chartless);
    fs::remove(chartless + "/GLCOA");
  }
  // Puts the program name first as argv[0] and points the home at the test folder. The printer
  // variable is set but empty.
  testing::ProgramRun ledgerly(std::vector<std::string> args) {
    args.insert(args.begin(), "ledgerly");
    return testing::run_program(args, {"LEDGERLY_HOME=" + dir.path(), "LEDGERLY_PRINTER="});
  }
  // Returns the status on the log's first line; the pack's exit status is ignored. All calls share
  // one output folder, so the log must start afresh on each run: the chartless pack is expected to
  // be ok after two that failed.
  std::string pack_status(const std::string& folder, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"pack", folder, "--out", dir.file("pack"), "--quiet", "--format", "text,pdf,csv"};
    args.insert(args.end(), more.begin(), more.end());
    ledgerly(args);
    const std::string log = testing::read_file(dir.file("pack/pack.jsonl"));
    return nlohmann::json::parse(log.substr(0, log.find('\n'))).at("status");
  }
  testing::TempDir dir;
  // Built from dir, which must therefore be declared above them. The folder names double as the
  // client ids given to QLContextRun.
  std::string client = dir.file("demo"), taxless = dir.file("taxless"), chartless = dir.file("chartless");
};

TEST_F(NamedCases, RequestExportCallPackAndTheCApiAgree) {
  // A refused account: 3 everywhere, and no file for it.
  const std::string pdf = dir.file("det.pdf"), csv = dir.file("det.csv");
  const auto det = ledgerly({"request", client, "DET", "--account", "9999", "-o", pdf});
  EXPECT_EQ(det.status, 3) << det.err;
  EXPECT_NE(det.err.find("Invalid Account"), std::string::npos) << det.err;
  EXPECT_FALSE(fs::exists(pdf));
  EXPECT_EQ(ledgerly({"export", client, "DET", "--account", "9999", "-o", csv}).status, 3);
  EXPECT_FALSE(fs::exists(csv));
  EXPECT_EQ(ledgerly({"call", "QLDET", client, "9999"}).status, 3);
  EXPECT_EQ(pack_status(client, {"--reports", "det", "--account", "9999"}), "failed");
  EXPECT_FALSE(fs::exists(dir.file("pack/demo/DET.csv")));

  // The tax summary's own error: failed, no PDF.
  const std::string tax_pdf = dir.file("tax.pdf");
  EXPECT_EQ(ledgerly({"request", taxless, "TAXSUM", "-o", tax_pdf}).status, 3);
  EXPECT_FALSE(fs::exists(tax_pdf));
  EXPECT_EQ(ledgerly({"export", taxless, "TAXSUM", "-o", dir.file("tax.csv")}).status, 3);
  EXPECT_EQ(pack_status(taxless, {"--reports", "TaxSum"}), "failed");
  EXPECT_FALSE(fs::exists(dir.file("pack/taxless/TAXSUM.pdf")));
  // Kept open for the later chartless run as well, so a failed run followed by good ones is tried
  // in one context.
  QLContext* ctx = QLContextOpen(dir.path().c_str());
  ASSERT_NE(ctx, nullptr);
  EXPECT_EQ(QLContextRun(ctx, "taxless", "X", "TAXSUM", 0), 3);
  EXPECT_EQ(QLContextRun(ctx, "demo", "X", "TB", 0), 0) << "the next run answers for itself";

  // No chart file: a warning from request and export, a finding in the
  // pack's log; each run is done.
  const auto tb = ledgerly({"request", chartless, "TB", "--mode", "X", "--ok"});
  EXPECT_EQ(tb.status, 0) << tb.err;
  EXPECT_NE(tb.err.find("warning: " + chartless + ": no chart of accounts (GLCOA)"), std::string::npos) << tb.err;
  fs::remove(chartless + "/GLCOA");  // the run made it, empty, as the host does
  const auto exported = ledgerly({"export", chartless, "TB", "-o", dir.file("tb.csv")});
  EXPECT_EQ(exported.status, 0) << exported.err;
  EXPECT_NE(exported.err.find("no chart of accounts"), std::string::npos) << exported.err;
  // No removal is needed after the export, which leaves the client's files as they were.
  EXPECT_EQ(pack_status(chartless, {"--reports", "tb"}), "ok");
  const std::string log = testing::read_file(dir.file("pack/pack.jsonl"));
  EXPECT_NE(log.find(R"("reason":"file_missing")"), std::string::npos) << log;
  // Gone again, so that the C API run also meets a client without a chart; removing an absent file
  // is no error.
  fs::remove(chartless + "/GLCOA");
  EXPECT_EQ(QLContextRun(ctx, "chartless", "X", "TB", 0), 0);
  QLContextClose(ctx);

  // A PDF that could not be made: nothing was printed, 3.
  const auto printed = testing::run_program({"ledgerly", "request", client, "TB", "--mode", "P", "--ok"},
                                            {"LEDGERLY_HOME=" + dir.path(), "LEDGERLY_PRINTER=x*PDF*" + dir.file("no/such/tb.pdf") + "*"});
  // The PDF's folder, no/such, does not exist. The ledgerly() helper cannot be used here because
  // it fixes the printer variable as empty.
  EXPECT_EQ(printed.status, 3) << printed.err;
  EXPECT_NE(printed.err.find("Nothing was printed"), std::string::npos) << printed.err;
}

}  // namespace
}  // namespace qlrpt
