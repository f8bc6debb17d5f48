// The demo client of `ledgerly demo` is read by every report: its books must
// agree with themselves the way a real client's do.
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "data/chart_file.h"
#include "data/period_files.h"
#include "data/ytd_detail.h"
#include "data/client_profile.h"
#include "core/host_text.h"
#include "tests/support/library_fixture.h"
#include "tests/support/process.h"

namespace qlrpt {
namespace {

using testing::LibraryFixture;
using testing::read_file;

// Writes a demo client before each test, reads its record files back as typed records, and checks
// the chart, the transactions and the year-to-date details against one another. Amounts are
// compared as whole cents: each one is scaled by 100 and rounded before it is summed, so 0.10 +
// 0.20 becomes 10 + 20 and equals 30 exactly. The tests net a transaction list per account and
// hold the result against chart fields or against another list.
int64_t cents(double amount) { return std::llround(amount * 100); }

class DemoClient : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto r = testing::run_program({"ledgerly", "demo", f.client()});
    ASSERT_EQ(r.status, 0) << r.err;
  }

  // Every record of a client file through the file table.
  template <class Record>
  std::vector<Record> records(std::string_view name) {
    FileTable& files = f.ctx.files();
    files.open_records(9, client_path(f.client(), name), Record::kLength);
    std::vector<Record> out;
    // Record numbers run from 1 to the count inclusive, so a file with no records gives an empty
    // vector.
    for (long long n = 1, count = files.record_count(9); n <= count; ++n) out.emplace_back(files.record(9, n));
    files.close(9);
    return out;
  }

  // Posted amount per account (trimmed number), memo lines left out.
  static std::map<std::string, int64_t> postings(const std::vector<TransactionRecord>& ts) {
    // A new key starts at 0, so 12.50 and -2.50 posted to one account leave 1250 - 250 = 1000. An
    // account with memo lines alone gets no key, which is why callers read a missing key as 0; one
    // whose postings cancel out keeps a key holding 0.
    std::map<std::string, int64_t> by_account;
    for (const TransactionRecord& t : ts)
      if (!t.is_memo()) by_account[trim(t.ACCTNO())] += cents(t.AMOUNT());
    return by_account;
  }

  LibraryFixture f;
};

TEST_F(DemoClient, IsTheSameOnEveryRun) {
  LibraryFixture again;
  ASSERT_EQ(testing::run_program({"ledgerly", "demo", again.client()}).status, 0);
  std::set<std::string> names;
  // The names come from the folder itself, so a file added to the demo later is compared too.
  for (const auto& e : std::filesystem::directory_iterator(f.client())) names.insert(e.path().filename().string());
  EXPECT_GE(names.size(), 20u);
  for (const std::string& n : names) EXPECT_EQ(read_file(f.dir.file(n)), read_file(again.dir.file(n))) << n;
}

TEST_F(DemoClient, ProfileIsANovemberClientWithAFullYearToDate) {
  LOADCLIENT(f.ctx, f.client());
  const RunState& s = f.ctx.state();
  EXPECT_EQ(s.CURDATE, "113026");
  EXPECT_EQ(s.FYEND, "1231");
  // The trailing blanks are part of the expected value; the state keeps this field padded.
  EXPECT_EQ(s.FIRSTINC, "400   ");
  EXPECT_EQ(s.PERIODSPERYEAR, 12);
  EXPECT_EQ(s.FISCALPER, 11);
  EXPECT_EQ(s.YTDOPT, "A");
}

TEST_F(DemoClient, ChartBalancesInEveryPeriodAndAgreesWithTheCurrentTransactions) {
  const auto index = records<ChartIndexEntry>(kChartIndexFileName);
  const auto chart = records<ChartRecord>(kChartFileName);
  ASSERT_GE(chart.size(), 55u);
  ASSERT_EQ(index.size(), chart.size());
  bool dept_heading = false, deleted = false;
  int64_t balfwd[kBalFwdCount] = {};
  int64_t curpost = 0;
  const auto posted = postings(records<TransactionRecord>(kTransactionFileName));
  for (const ChartIndexEntry& e : index) {
    // COAREC counts chart records from 1. These two checks are fatal because the value, less 1,
    // indexes the vector on the next line.
    ASSERT_GE(e.COAREC(), 1);
    ASSERT_LE(e.COAREC(), static_cast<int>(chart.size()));
    const ChartRecord& a = chart[static_cast<std::size_t>(e.COAREC() - 1)];
    EXPECT_EQ(a.ACCTNO(), e.ACCTNO());
    EXPECT_TRUE(a.is_heading() || a.is_posting_account()) << a.ACCTNO();
    dept_heading |= a.is_heading() && a.ACCTNO().starts_with("DEPT");
    deleted |= a.is_deleted();
    for (int k = 1; k <= kBalFwdCount; ++k) balfwd[k - 1] += cents(a.BALFWD(k));
    curpost += cents(a.current_postings());
    const auto p = posted.find(trim(a.ACCTNO()));
    // The chart's own posting total must equal the netted transactions, and must be 0 for an
    // account without any.
    EXPECT_EQ(cents(a.CURPOST1()), p == posted.end() ? 0 : p->second) << a.ACCTNO();
  }
  EXPECT_TRUE(dept_heading);
  EXPECT_TRUE(deleted);
  for (int k = 1; k <= kBalFwdCount; ++k) EXPECT_EQ(balfwd[k - 1], 0) << "BALFWD" << k;
  EXPECT_EQ(curpost, 0);
}

TEST_F(DemoClient, CurrentPeriodHoldsBalancedEntriesInSeveralJournals) {
  const auto ts = records<TransactionRecord>(kTransactionFileName);
  EXPECT_EQ(read_control(f.ctx, 4, client_path(f.client(), kControlFileName)).TRANCOUNT(), static_cast<int>(ts.size()));
  std::map<std::string, int64_t> entries;
  std::set<std::string> journals;
  int memos = 0, adjustments = 0;
  for (const TransactionRecord& t : ts) {
    journals.insert(trim(t.JCODE()));
    memos += t.is_memo();
    adjustments += t.JCODE() == "PADJ";
    if (t.is_memo()) {
      EXPECT_EQ(t.AMOUNT(), 0);
    }
    // The key joins journal code and reference, so the same reference used in two journals counts
    // as two entries, each of which must net to 0.
    entries[t.JCODE() + t.REF()] += cents(t.AMOUNT());
  }
  for (const auto& [entry, net] : entries) EXPECT_EQ(net, 0) << entry;
  EXPECT_GE(journals.size(), 5u);
  EXPECT_GE(memos, 3);
  EXPECT_GE(adjustments, 2);
}

TEST_F(DemoClient, ClosedOctoberAndItsYearToDateDetailExplainTheBalancesBroughtForward) {
  const auto october = records<TransactionRecord>(closed_transaction_file_name(10));
  const ControlRecord control = read_control(f.ctx, 4, client_path(f.client(), closed_control_file_name(10)));
  EXPECT_EQ(control.TRANCOUNT(), static_cast<int>(october.size()));
  EXPECT_TRUE(control.is_printed(kPrintedJournal));
  const auto moved = postings(october);
  for (const ChartRecord& a : records<ChartRecord>(kChartFileName)) {
    const auto m = moved.find(trim(a.ACCTNO()));
    // The first balance brought forward less the second is what October moved: 500.00 against
    // 420.00 needs October postings of 8000 cents.
    EXPECT_EQ(cents(a.BALFWD(1)) - cents(a.BALFWD(2)), m == moved.end() ? 0 : m->second) << a.ACCTNO();
  }
  for (int period = 1; period <= 10; ++period) {
    const auto detail = records<YtdDetailRecord>(ytd_detail_file_name(period));
    EXPECT_FALSE(detail.empty()) << period;
    for (const YtdDetailRecord& t : detail) EXPECT_FALSE(t.is_memo()) << period;
  }
  // Comparing whole maps requires the same set of accounts as well as the same net amount for
  // each.
  EXPECT_EQ(postings(records<YtdDetailRecord>(ytd_detail_file_name(10))), moved);
}

}  // namespace
}  // namespace qlrpt
