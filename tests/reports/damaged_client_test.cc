// Every report on client directories whose files are damaged at random:
// short, garbage or absurd counts, record numbers past the ends, NaN and
// huge amounts. Nothing may crash or hang (the sanitizer build runs these
// too), and the control record may change only where a report sets its own
// printed position or the journal total.
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "data/byte_order.h"
#include "data/period_files.h"
#include "core/host_text.h"
#include "entry/report_request.h"
#include "reports/balances/gross_profit.h"
#include "reports/balances/tax_summary.h"
#include "reports/balances/trial_balance.h"
#include "reports/transactions/account_detail.h"
#include "reports/transactions/journal.h"
#include "reports/transactions/ledger.h"
#include "testing/client_builder.h"
#include "statements/statement_run.h"
#include "reports/transactions/ytd_report.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

class Damage {
 public:
  explicit Damage(unsigned seed) : rng_(seed) {}

  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

  // Random bytes, or records made of plausible fields with absurd values.
  std::string file(std::size_t record_length, int max_records) {
    const int records = below(max_records + 1);
    std::string bytes;
    for (int r = 0; r < records; ++r) bytes += record(record_length);
    if (below(3) == 0) bytes.resize(bytes.size() + static_cast<std::size_t>(below(static_cast<int>(record_length))), 'x');
    return bytes;
  }

  std::string record(std::size_t length) {
    std::string rec(length, '\0');
    for (char& c : rec) c = static_cast<char>(below(4) == 0 ? below(256) : "0123456789 RH*PADJ"[below(18)]);
    for (std::size_t off = 0; off + 8 <= length; off += 8 + static_cast<std::size_t>(below(16))) {
      switch (below(7)) {
        case 0: write_f64(rec, off, std::numeric_limits<double>::quiet_NaN()); break;
        case 1: write_f64(rec, off, below(2) ? 1e300 : -1e300); break;
        case 2: write_f64(rec, off, std::numeric_limits<double>::infinity()); break;
        case 3: write_le16(rec, off, static_cast<int16_t>(below(2) ? 32767 : -32768)); break;
        case 4: write_le32(rec, off, below(2) ? 2147483647 : -2147483647 - 1); break;
        case 5: write_f64(rec, off, below(2) ? 8.9e15 : -9.1e13); break;  // beyond the sound range
        default: break;
      }
    }
    return rec;
  }

 private:
  std::mt19937 rng_;
};

void write_damaged_client(Damage& d, const std::string& dir) {
  // Half the clients keep a sound current date and year end, so that the
  // paths that hang on the fiscal period (the year-to-date files) run too.
  std::string client = d.file(151, 3);
  if (client.size() >= 151 && d.below(2) == 0) {
    write_text(client, 120, 6, "113026");
    write_le16(client, 126, 1231);
  }
  testing::write_file(dir + "/CLIENT", client);
  // Half the charts have an index that finds their records, half of them
  // posting accounts, so that accounts are listed with damaged amounts.
  std::string chart = d.file(213, 40);
  std::string index = d.file(8, 40);
  if (d.below(2) == 0) {
    index.clear();
    for (std::size_t k = 0; (k + 1) * 213 <= chart.size(); ++k) {
      if (d.below(2) == 0) chart[k * 213 + 36] = 'R';
      std::string entry = chart.substr(k * 213, 6);
      write_le16(entry, 6, static_cast<int16_t>(k + 1));
      index += entry;
    }
  }
  testing::write_file(dir + "/GLCOA", chart);
  testing::write_file(dir + "/COA.NDX", index);
  testing::write_file(dir + "/GLTRAN", d.file(54, 60));
  testing::write_file(dir + "/QLJDESC", d.file(24, 20));
  // The control count decides how far the reports read: sometimes the most
  // a 16-bit count holds, over a file far shorter.
  std::string ctl = d.file(39, 2);
  if (ctl.size() >= 2 && d.below(2) == 0) write_le16(ctl, 0, static_cast<int16_t>(d.below(2) ? 32767 : -5));
  testing::write_file(dir + "/GLTRAN.CTL", ctl);
  for (int p = 1; p <= 13; ++p)
    if (d.below(4) == 0) testing::write_file(dir + "/GLTRAN" + two_digits(p), d.file(54, 10));
  // Profit centres: garbage, or entries whose records lie past the end of a
  // short file (they read as NULs: a centre with every slot empty).
  const std::string centres = d.file(157, 12);
  std::string centre_index = d.file(8, 30);
  if (d.below(2) == 0)
    for (std::size_t off = 0; off + 8 <= centre_index.size(); off += 8)
      write_le16(centre_index, off + 6, static_cast<int16_t>(1 + d.below(static_cast<int>(centres.size() / 157) * 2 + 2)));
  testing::write_file(dir + "/QLGPA.FIL", centres);
  testing::write_file(dir + "/QLGPA.IDX", centre_index);
  // Year-to-date detail: garbage, with half the records on accounts of the
  // damaged chart, so that some of them are listed.
  const int chart_records = static_cast<int>(chart.size() / 213);
  for (int p = 1; p <= 13; ++p) {
    if (d.below(3) != 0) continue;
    std::string bytes = d.file(54, 30);
    for (std::size_t off = 40; off + 6 <= bytes.size() && chart_records > 0; off += 54)
      if (d.below(2) == 0) bytes.replace(off, 6, chart.substr(213 * static_cast<std::size_t>(d.below(chart_records)), 6));
    testing::write_file(dir + "/YTD" + two_digits(p) + ".fil", bytes);
  }
}

// The statement layout: random or plausible lines (every line kind, codes
// of garbage), index entries of 0, negative or past the end of the line
// file, and a configuration file of any length.
void write_damaged_statements(Damage& d, const std::string& dir) {
  static constexpr std::string_view kCodeBytes = "RNHTA C0123456789PSDN$\x01";
  std::string lines;
  const int count = d.below(40);
  for (int k = 0; k < count; ++k) {
    std::string rec = d.record(146);
    if (d.below(2) == 0)
      for (std::size_t p = 36; p < 56; ++p) rec[p] = kCodeBytes[static_cast<std::size_t>(d.below(static_cast<int>(kCodeBytes.size())))];
    if (d.below(8) == 0) rec.replace(6, 30, std::string(d.below(2) ? "." : "_") + std::string(29, ' '));
    lines += rec;
  }
  testing::write_file(dir + "/QLCIP", d.below(5) == 0 ? std::string() : lines);
  std::string index;
  const int entries = d.below(60);
  for (int k = 0; k < entries; ++k) {
    std::string e(8, ' ');
    const int pick = d.below(6);
    write_le16(e, 6, static_cast<int16_t>(pick == 0 ? 0 : pick == 1 ? -d.below(32768) : pick == 2 ? 32767 : 1 + d.below(count + 3)));
    index += e;
  }
  if (d.below(4) == 0) index.resize(index.size() + static_cast<std::size_t>(d.below(8)), '\x7f');
  testing::write_file(dir + "/CIP.NDX", index);
  std::string config = d.file(35, 10);
  config.resize(static_cast<std::size_t>(d.below(static_cast<int>(config.size()) + 40)), ' ');
  testing::write_file(dir + "/QLCONFIG.F1", config);
}

// The control record after a run may differ from the one before only in
// JRNLTOTAL (bytes 2 to 9) and in the printed positions 2, 3, 4, 5 and 8.
void expect_control_kept(const std::string& before, const std::string& after, unsigned seed) {
  std::string want = before.substr(0, 39);
  want.resize(39, '\0');
  std::string got = after.substr(0, 39);
  got.resize(39, '\0');
  for (std::size_t i = 0; i < 39; ++i) {
    const bool may_change = (i >= 2 && i <= 9) || i == 11 || i == 12 || i == 13 || i == 14 || i == 17;
    if (!may_change) {
      EXPECT_EQ(got[i], want[i]) << "seed " << seed << ", control byte " << i;
    } else if (i > 9 && got[i] != want[i]) {
      EXPECT_EQ(got[i], 'P') << "seed " << seed << ", printed position byte " << i;
    }
  }
  // Past record 1 nothing changes; a file shorter than one record may only
  // have been completed to one.
  const auto tail = [](const std::string& b) { return b.size() > 39 ? b.substr(39) : std::string(); };
  EXPECT_EQ(tail(after), tail(before)) << "seed " << seed;
  EXPECT_TRUE(after.size() == before.size() || (before.size() < 39 && after.size() == 39)) << "seed " << seed;
}

TEST(DamagedClient, EveryReportRunsToTheEndAndKeepsTheControlRecord) {
  using Report = void (*)(RunContext&, std::string&, std::string&);
  const Report reports[] = {
      TRIALBALANCE,
      PRNTJRNL,
      [](RunContext& ctx, std::string& client, std::string& mode) {
        int16_t option = 0;
        PRINTLEDGER(ctx, client, mode, option);
      },
      GPAX,
      [](RunContext& ctx, std::string& client, std::string& mode) {
        ctx.state().PRTDEST = mode == "PX" ? "" : mode;
        std::string date = "113026";
        QLTAX1(ctx, client, date);
      },
      PRTCIPX,
      // The account detail of an account of the damaged index, or of none.
      [](RunContext& ctx, std::string& client, std::string& mode) {
        const std::string index = testing::read_file(client + "/COA.NDX");
        std::string account = index.size() >= 8 && mode != "X" ? index.substr(0, 6) : mode;
        QLDET(ctx, client, account);
      },
      [](RunContext& ctx, std::string& client, std::string& mode) {
        ctx.state().YTDSCOPE = mode == "X" ? "1" : "A";
        ctx.state().YTDACCT = "1000";
        LEDYD(ctx, client, mode);
      },
  };
  const char* modes[] = {"S", "P", "X", "PX", "D"};
  for (unsigned seed = 1; seed <= 140; ++seed) {
    Damage d(seed);
    testing::LibraryFixture f;
    write_damaged_client(d, f.client());
    write_damaged_statements(d, f.client());
    f.platform.printer_choice = "x*LPT1:*drv*N";
    const std::string control = testing::read_file(f.client() + "/GLTRAN.CTL");
    std::string client = f.client();
    std::string mode = modes[d.below(5)];
    f.ctx.state().RPTDATE = d.below(2) ? "113026" : std::string(d.record(8));
    f.ctx.state().JRNLSORT = std::string(1, "NJERX"[d.below(5)]);
    f.ctx.state().STMTTYPE = std::string(1, "1234 "[d.below(5)]);
    f.ctx.files().open_output(15, client + "\\report.txt");
    reports[seed % std::size(reports)](f.ctx, client, mode);
    for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(f.ctx.files().is_open(n)) << "seed " << seed;
    expect_control_kept(control, testing::read_file(f.client() + "/GLTRAN.CTL"), seed);
  }
}

// A thousand amounts of 8.9e15 once wrapped a 64-bit total; beyond 9e13 an
// amount counts as damaged, that is as zero, in every report.
TEST(DamagedClient, AmountsBeyondTheSoundRangeCountAsZero) {
  testing::LibraryFixture f;
  std::string transactions;
  for (int n = 0; n < 1000; ++n) {
    std::string rec(54, ' ');
    rec.replace(40, 6, "1000  ");
    write_f64(rec, 46, n % 2 ? 8.9e15 : 12.5);
    transactions += rec;
  }
  testing::write_file(f.client() + "/GLTRAN", transactions);
  std::string ctl(39, ' ');
  write_le16(ctl, 0, 1000);
  testing::write_file(f.client() + "/GLTRAN.CTL", ctl);
  std::string client = f.client(), mode = "S";
  testing::prepare_as_reportproc(f.ctx, client, "JRNL", mode);
  f.ctx.state().RECFROM = "1";
  f.ctx.state().RECTO = "1000";
  f.ctx.state().RPTDATE = "113026";
  PRNTJRNL(f.ctx, client, mode);
  const std::string report = testing::read_file(f.client() + "/report.txt");
  EXPECT_NE(report.find("6,250.00"), std::string::npos) << "500 x 12.50, the damaged amounts as zero";
}

// The tax summary of 5,000 selected accounts, with index entries that have
// no chart record or point past its end, and amounts at the ends of the
// packed range: every account is listed once.
TEST(DamagedClient, TaxSummaryOfFiveThousandAccounts) {
  testing::LibraryFixture f;
  ClientBuilder b(f.client());
  b.profile({.name = "BIG CLIENT", .curdate = "113026", .firstinc = "400"});
  for (int k = 0; k < 5000; ++k) {
    AccountSpec a{.number = std::to_string(100000 + k), .description = "Account", .tax_code = "L    A01"};
    a.balfwd[0] = 1;
    b.account(a);
  }
  b.index_entry("NOREC", 0).index_entry("PAST", 9999).index_entry("NEG", -7);
  std::string chart = b.files().at("GLCOA");
  for (std::size_t r = 0; r < 5000; r += 97)
    write_le32(chart, r * 213 + 63 + 5 * (r % 3), r % 2 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int32_t>::min());
  b.raw_file("GLCOA", chart);
  b.write();
  f.ctx.state().PRTDEST = "S";
  std::string client = f.client();
  std::string date = "113026";
  f.ctx.files().open_output(15, client + "\\report.txt");
  QLTAX1(f.ctx, client, date);
  const std::string report = testing::read_file(f.client() + "/ITAXSUM.DSK");
  std::size_t lines = 0;
  for (std::size_t p = 0; (p = report.find("\nSCHEDULE L ", p)) != std::string::npos; ++p) ++lines;
  EXPECT_EQ(lines, 5000u);
  EXPECT_EQ(f.platform.events, std::vector<std::string>{"run notepad " + client + "\\ITAXSUM.DSK"});
  for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(f.ctx.files().is_open(n));
}

TEST(DamagedClient, RequestsOfEveryTypeRunToTheEnd) {
  const char* types[] = {"TB", "JRNL", "LEDG", "CIP", "YTD", "GPA", "DET", "TAXSUM", "??"};
  for (unsigned seed = 1; seed <= 27; ++seed) {
    Damage d(seed * 7919);
    testing::LibraryFixture f;
    write_damaged_client(d, f.client());
    write_damaged_statements(d, f.client());
    std::string client = f.client();
    std::string mode = d.below(2) ? "S" : "lpt1";
    std::string type = types[seed % 9];
    int16_t option = 0;
    REPORTPROC(f.ctx, client, mode, type, option);
    for (int n = 1; n <= FileTable::kMaxFileNumber; ++n) EXPECT_FALSE(f.ctx.files().is_open(n)) << "seed " << seed;
  }
}

}  // namespace
}  // namespace qlrpt
