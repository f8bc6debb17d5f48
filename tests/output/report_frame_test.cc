// The frame's delivery when the report file was not written whole: one
// message naming the file and the reason, nothing shown or printed, no
// printed mark, journal total or year-to-date file. Every report on the
// frame, on real file systems where the fault is real.
#include "output/report_frame.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "reports/balances/gross_profit.h"
#include "reports/balances/tax_summary.h"
#include "reports/balances/trial_balance.h"
#include "reports/transactions/journal.h"
#include "reports/transactions/ledger.h"
#include "data/ytd_writer.h"
#include "statements/statement_run.h"
#include "testing/client_builder.h"
#include "tests/support/faults.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using testing::read_file;
using testing::write_file;

const std::string kOldDetail = "an earlier ledger's detail";
const std::string kOldReport = "an earlier report";

// A client of n transactions over three accounts and n more accounts with
// balances only, period 11, with an old report.txt and an old YTD11.fil.
void write_client(const std::string& dir, int n, const std::string& ytdopt) {
  ClientBuilder b(dir);
  b.profile({.name = "Write Failure Ltd", .curdate = "113026", .ytdopt = ytdopt});
  b.account({.number = "1010", .description = "Cash", .ytd_flag = "Y"})
      .account({.number = "2010", .description = "Payables", .ytd_flag = "Y"})
      .account({.number = "3010", .description = "Capital", .ytd_flag = "Y"});
  for (int k = 0; k < n; ++k)
    b.account({.number = std::to_string(5000 + k), .description = "Expense " + std::to_string(k), .balfwd = {k % 2 ? 75.0 : -75.0}});
  std::vector<TransactionSpec> ts;
  for (int k = 0; k < n; ++k) {
    const char* account = k % 3 == 0 ? "1010" : k % 3 == 1 ? "2010" : "3010";
    ts.push_back({.jcode = "GJ", .date = "110226", .ref = std::to_string(k % 100), .expl = "Entry " + std::to_string(k),
                  .account = account, .amount = k % 2 ? -12.5 : 12.5});
  }
  b.transactions(ts).post_transactions().raw_file("YTD11.fil", kOldDetail).raw_file("report.txt", kOldReport).write();
}

struct Report {
  const char* name;
  const char* type;
  std::function<void(RunContext&, std::string&, std::string&)> run;
  std::vector<const char*> modes;  // the printed modes it writes a file in
};

const Report kReports[] = {
    {"ledger", "LEDG",
     [](RunContext& ctx, std::string& c, std::string& m) {
       int16_t option = 0;
       PRINTLEDGER(ctx, c, m, option);
     },
     {"P", "FJP"}},
    {"journal", "JRNL", [](RunContext& ctx, std::string& c, std::string& m) { PRNTJRNL(ctx, c, m); }, {"P", "FJP"}},
    {"trial balance", "TB", [](RunContext& ctx, std::string& c, std::string& m) { TRIALBALANCE(ctx, c, m); }, {"P"}},
};

// Runs report in mode as REPORTPROC leaves it; the caller has provoked the
// fault. Returns the platform's events.
std::vector<std::string> run_report(testing::LibraryFixture& f, const std::string& client, const Report& report,
                                    std::string mode, const std::function<void()>& fault = {}) {
  f.ctx.state().RECFROM = "1";
  f.ctx.state().RECTO = "0";
  f.platform.printer_choice = "x*LPT1:*drv*N";
  testing::prepare_as_reportproc(f.ctx, client, report.type, mode);
  std::string id = client;
  if (fault) fault();
  report.run(f.ctx, id, mode);
  return f.platform.events;
}

std::string failure_message(const std::string& file, const std::string& reason) {
  return "message [Ledgerly] " + std::string(kReportFailureMessage) + file + ": " + reason;
}

// The one message of a failed report; a ledger whose detail file met the
// same fault before the report file did (its buffer reached the file first)
// has said so first.
void expect_failure(std::vector<std::string> events, const Report& r, bool ytd, const std::string& file,
                    const std::string& reason, const std::string& where) {
  if (ytd && std::string_view(r.type) == "LEDG" && events.size() == 2) {
    EXPECT_TRUE(events[0].starts_with("message [Ledgerly] " + std::string(YtdDetailWriter::kFailureMessage))) << events[0];
    events.erase(events.begin());
  }
  EXPECT_EQ(events, std::vector<std::string>{failure_message(file, reason)}) << where;
}

// What a run that failed leaves: the control record and the detail file as
// they were.
void expect_nothing_written_back(const std::string& dir, const std::string& control_before, const char* name) {
  EXPECT_EQ(read_file(dir + "/GLTRAN.CTL"), control_before) << name;
  EXPECT_EQ(read_file(dir + "/YTD11.fil"), kOldDetail) << name;
}

// A file size limit stops the write part-way, as a full disk does.
TEST(ReportFrame, AReportCutShortIsNeitherShownPrintedNorMarked) {
  for (const Report& r : kReports) {
    std::vector<const char*> modes = r.modes;
    modes.push_back("S");
    for (const char* mode : modes) {
      testing::LibraryFixture f;
      write_client(f.client(), 600, "A");
      const std::string control = read_file(f.dir.file("GLTRAN.CTL"));
      std::vector<std::string> events;
      {
        testing::FileSizeLimit limit(8192);
        events = run_report(f, f.client(), r, mode);
      }
      expect_failure(events, r, true, f.dir.file("report.txt"), "File too large", std::string(r.name) + " " + mode);
      expect_nothing_written_back(f.client(), control, r.name);
    }
  }
}

// Without the limit the same runs deliver, mark and write back.
TEST(ReportFrame, AWholeReportIsDeliveredAsBefore) {
  for (const Report& r : kReports) {
    testing::LibraryFixture f;
    write_client(f.client(), 600, "A");
    const std::string control = read_file(f.dir.file("GLTRAN.CTL"));
    const std::vector<std::string> events = run_report(f, f.client(), r, "P");
    ASSERT_FALSE(events.empty()) << r.name;
    EXPECT_TRUE(events.back().starts_with("print ")) << r.name << ": " << events.back();
    EXPECT_NE(read_file(f.dir.file("GLTRAN.CTL")), control) << r.name;
  }
}

// A FIFO or a device in the report's place: no wait, no delivery.
TEST(ReportFrame, AReportFileThatIsNoRegularFileIsNotDelivered) {
  struct Case { const char* what; std::function<void(const std::string&)> plant; const char* reason; };
  const Case cases[] = {
      {"FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, "No such device or address"},
      {"link to a device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/null", p.c_str()), 0); },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    for (const Report& r : kReports) {
      testing::LibraryFixture f;
      write_client(f.client(), 10, "A");
      ::unlink(f.dir.file("report.txt").c_str());
      c.plant(f.dir.file("report.txt"));
      const std::string control = read_file(f.dir.file("GLTRAN.CTL"));
      expect_failure(run_report(f, f.client(), r, "S"), r, false, f.dir.file("report.txt"), c.reason,
                     std::string(c.what) + " / " + r.name);
      expect_nothing_written_back(f.client(), control, r.name);
    }
  }
}

// A client on a small file system that fills up while the report is written.
TEST(ReportFrame, AFullFileSystemStopsTheDelivery) {
  testing::SmallTmpfs fs(512 * 1024);
  if (!fs.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << fs.why() << "): full file system not tested";
  const std::string client = fs.path() + "/client";
  for (const Report& r : kReports) {
    testing::LibraryFixture f;
    std::filesystem::remove_all(client);
    write_client(client, 600, "N");
    const std::string control = read_file(client + "/GLTRAN.CTL");
    // Fill the file system but for a few pages.
    struct statvfs v;
    ASSERT_EQ(::statvfs(fs.path().c_str(), &v), 0);
    const long long free_bytes = static_cast<long long>(v.f_bavail) * static_cast<long long>(v.f_frsize);
    ASSERT_GT(free_bytes, 16384);
    write_file(client + "/filler", std::string(static_cast<std::size_t>(free_bytes - 8192), 'f'));
    expect_failure(run_report(f, client, r, "P"), r, false, client + "/report.txt", "No space left on device", r.name);
    EXPECT_EQ(read_file(client + "/GLTRAN.CTL"), control) << r.name;
  }
}

// A read-only client directory once handed the previous report.txt to the
// printer as if it were new.
TEST(ReportFrame, AReadOnlyClientDirectoryPrintsNoOldReport) {
  testing::SmallTmpfs fs(4 << 20);
  if (!fs.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here (" << fs.why() << "): read-only directory not tested";
  const std::string client = fs.path() + "/client";
  write_client(client, 30, "A");
  const std::string control = read_file(client + "/GLTRAN.CTL");
  ASSERT_EQ(::mount(nullptr, fs.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  for (const Report& r : kReports) {
    for (const char* mode : r.modes) {
      testing::LibraryFixture f;
      expect_failure(run_report(f, client, r, mode), r, true, client + "/report.txt", "Read-only file system",
                     std::string(r.name) + " " + mode);
    }
  }
  EXPECT_EQ(read_file(client + "/report.txt"), kOldReport);
  EXPECT_EQ(read_file(client + "/GLTRAN.CTL"), control);
}

// The reports with numbered messages of their own tell a report file that
// was not written whole as the others do; their numbers stay for the rest.
TEST(ReportFrame, ReportsWithNumberedMessagesNameTheFileTooWhenItIsNotWrittenWhole) {
  struct Numbered {
    const char* name;
    const char* type;
    const char* file;  // the report file it writes
    std::function<void(RunContext&, std::string&)> run;
  };
  const Numbered reports[] = {
      {"gross profit", "GPA", "report.txt",
       [](RunContext& ctx, std::string& c) {
         std::string mode = "P";
         GPAX(ctx, c, mode);
       }},
      {"statements", "CIP", "report.txt",
       [](RunContext& ctx, std::string& c) {
         ctx.state().STMTTYPE = "1";
         std::string mode = "P";
         PRTCIPX(ctx, c, mode);
       }},
      {"tax summary", "TAXSUM", "ITAXSUM.DSK",
       [](RunContext& ctx, std::string& c) {
         std::string date = "113026";
         QLTAX1(ctx, c, date);
       }},
  };
  struct Fault {
    const char* what;
    std::function<void(const std::string&)> plant;  // before the run, at the report file's path
    long long limit;                                // a file size limit during the run, or 0
    const char* reason;
  };
  const Fault faults[] = {
      {"cut short", [](const std::string&) {}, 2048, "File too large"},
      {"a FIFO in its place", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, 0,
       "No such device or address"},
  };
  for (const Numbered& r : reports) {
    for (const Fault& fault : faults) {
      const std::string where = std::string(r.name) + ", " + fault.what;
      testing::LibraryFixture f;
      write_demo_client(f.client());
      f.platform.printer_choice = "x*LPT1:*drv*N";
      const std::string path = f.dir.file(r.file);
      std::filesystem::remove(path);
      fault.plant(path);
      const std::string control = read_file(f.dir.file("GLTRAN.CTL"));
      testing::prepare_as_reportproc(f.ctx, f.client(), r.type, "P");
      std::string id = f.client();
      {
        std::optional<testing::FileSizeLimit> limit;
        if (fault.limit > 0) limit.emplace(fault.limit);
        r.run(f.ctx, id);
      }
      EXPECT_EQ(f.platform.events, std::vector<std::string>{failure_message(path, fault.reason)}) << where;
      EXPECT_EQ(read_file(f.dir.file("GLTRAN.CTL")), control) << where;
      for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(f.ctx.files().is_open(n)) << where;
    }
  }
}

}  // namespace
}  // namespace qlrpt

namespace qlrpt {
namespace {

// A failure raised in the body ends it where it stands, closes every file
// and reaches the style with its number; a body without one runs to its end
// and the style is never asked. Outside the guard nothing is armed again.
TEST(ReportFrame, RunGuardedTurnsAFailureIntoTheReportsMessage) {
  struct Case {
    const char* name;
    int raise;  // 0: none
    bool completed;
  };
  const Case cases[] = {{"no failure", 0, true}, {"file not found", 53, false}, {"device fault", 25, false}};
  for (const Case& c : cases) {
    testing::LibraryFixture f;
    std::string mode = "P";
    ReportFrame frame(f.ctx, f.client(), mode);
    f.ctx.files().open_output(kReportFileNumber, report_path(f.client()));
    std::vector<int> shown;
    bool after_failure = false;
    const bool completed = frame.run_guarded(
        [&] {
          EXPECT_TRUE(f.ctx.failures().armed());
          if (c.raise != 0) f.ctx.failures().raise(static_cast<ErrorNumber>(c.raise));
          after_failure = true;
        },
        [&](int number) {
          EXPECT_FALSE(f.ctx.files().is_open(kReportFileNumber)) << c.name;
          shown.push_back(number);
        });
    EXPECT_EQ(completed, c.completed) << c.name;
    EXPECT_EQ(after_failure, c.completed) << c.name;
    EXPECT_EQ(shown, c.raise ? std::vector<int>{c.raise} : std::vector<int>{}) << c.name;
    EXPECT_EQ(f.ctx.files().is_open(kReportFileNumber), c.completed) << c.name;
    EXPECT_FALSE(f.ctx.failures().armed()) << c.name;
    EXPECT_EQ(f.ctx.outcome().failed(), !c.completed) << c.name;
  }
}

}  // namespace
}  // namespace qlrpt
