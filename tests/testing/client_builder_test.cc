/*
 * Tests that write a small client folder with ClientBuilder and read it back, either as records
 * through the file table or as raw bytes. Each test has its own LibraryFixture, so no test sees
 * another's files. The builder calls only collect what the client is to hold; the checks come
 * after write(), which puts the files in the fixture's client folder. The expected values
 * therefore pin down the layout on disk: padding, record order, index entries and file names.
 */
#include "testing/client_builder.h"

#include <string>

#include <gtest/gtest.h>

#include "data/chart_file.h"
#include "data/journal_descriptions.h"
#include "data/period_files.h"
#include "data/profit_centres.h"
#include "data/statement_config.h"
#include "data/statement_layout.h"
#include "data/ytd_detail.h"
#include "core/host_text.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using testing::file_exists;
using testing::LibraryFixture;
using testing::read_file;

// Reads record n of a client file through the file table, as a report does.
template <class Record>
Record read_record(LibraryFixture& f, std::string_view name, long long n) {
  FileTable& files = f.ctx.files();
  // File number 9 is opened and closed within one call, so calls can follow each other on files
  // with different record lengths.
  files.open_records(9, client_path(f.client(), name), Record::kLength);
  const Record r(files.record(9, n));
  files.close(9);
  return r;
}

// The caller gives the record length because the count depends on it: 24 bytes are three index
// entries of 8 bytes.
long long count(LibraryFixture& f, std::string_view name, std::size_t length) {
  FileTable& files = f.ctx.files();
  files.open_records(9, client_path(f.client(), name), length);
  const long long n = files.record_count(9);
  files.close(9);
  return n;
}

// A heading takes a chart record and an index entry like an account does, so the three calls give
// three entries and account 1010 is number 2 in both files.
TEST(ClientBuilder, WritesTheChartAndAnIndexInTheOrderGiven) {
  LibraryFixture f;
  ClientBuilder(f.client())
      .heading("1000", "ASSETS")
      .account({.number = "1010", .description = "Cash at bank", .ytd_flag = "Y", .tax_code = "A1",
                .curpost = {1.5, -2.25, 0}, .balfwd = {100.05, -0.5}})
      .account({.number = "4000", .description = "Sales", .posting_flag = true})
      .write();
  EXPECT_EQ(count(f, kChartIndexFileName, kChartIndexRecordLength), 3);
  const auto e2 = read_record<ChartIndexEntry>(f, kChartIndexFileName, 2);
  // Account numbers are stored six wide, padded with blanks, and compare equal only with the
  // padding.
  EXPECT_EQ(e2.ACCTNO(), "1010  ");
  EXPECT_EQ(e2.COAREC(), 2);
  EXPECT_TRUE(read_record<ChartRecord>(f, kChartFileName, 1).is_heading());
  // The chart record is found through the index entry's COAREC, so this also checks that the two
  // files agree.
  const auto cash = read_record<ChartRecord>(f, kChartFileName, e2.COAREC());
  EXPECT_EQ(cash.ACCTDESC(), fixed("Cash at bank", 30));
  EXPECT_TRUE(cash.is_posting_account());
  EXPECT_EQ(cash.YTDFLAG(), "Y");
  EXPECT_EQ(cash.TAXCODE(), "A1      ");
  EXPECT_EQ(cash.CURPOST1(), 1.5);
  EXPECT_EQ(cash.CURPOST2(), -2.25);
  // 100.05 has no exact binary form, so it is compared with gtest's tolerance of four units in the
  // last place. 1.5, -2.25 and -0.5 are exact and can use EXPECT_EQ.
  EXPECT_DOUBLE_EQ(cash.BALFWD1(), 100.05);
  EXPECT_EQ(cash.BALFWD(2), -0.5);
  const auto sales = read_record<ChartRecord>(f, kChartFileName, 3);
  // The account given posting_flag holds two Rs in its code. The cash account above does not set
  // the flag and is a posting account all the same.
  EXPECT_EQ(sales.ACCTCODE(), "R          R               ");
}

// index_order changes the order of the entries, not of the chart: 2000 comes first in the index
// but still points to chart record 2. Entries from index_entry follow the real ones with the
// record number as given, even 0 or 77, which no chart record has.
TEST(ClientBuilder, IndexKnobsReorderAndAddGarbageEntries) {
  LibraryFixture f;
  ClientBuilder(f.client())
      .account({.number = "1000"})
      .account({.number = "2000"})
      .index_order({"2000", "1000"})
      .index_entry("9999", 0)
      .index_entry("9998", 77)
      .write();
  struct Want { const char* acctno; int16_t coarec; };
  const Want want[] = {{"2000  ", 2}, {"1000  ", 1}, {"9999  ", 0}, {"9998  ", 77}};
  for (int n = 1; n <= 4; ++n) {
    // Records count from 1 and the array from 0, hence n - 1 below.
    const auto e = read_record<ChartIndexEntry>(f, kChartIndexFileName, n);
    EXPECT_EQ(e.ACCTNO(), want[n - 1].acctno) << n;
    EXPECT_EQ(e.COAREC(), want[n - 1].coarec) << n;
  }
  // COAREC past the end of the chart reads as a zero record of no kind.
  EXPECT_FALSE(read_record<ChartRecord>(f, kChartFileName, 77).is_posting_account());
}

TEST(ClientBuilder, PostedTransactionsLandInCurpostOneAndMemosDoNot) {
  LibraryFixture f;
  ClientBuilder(f.client())
      .account({.number = "1010", .curpost = {10.00}})
      .account({.number = "4000"})
      .transactions({
          {.jcode = "SJ", .date = "110226", .ref = "1", .expl = "Sale", .account = "1010", .amount = 0.10},
          {.jcode = "SJ", .date = "110226", .ref = "1", .expl = "Sale", .account = "4000", .amount = -0.10},
          {.jcode = "SJ", .date = "110226", .ref = "1", .expl = "Memo", .account = "*", .amount = 99},
          {.jcode = "SJ", .date = "110326", .ref = "2", .expl = "Sale", .account = "1010", .amount = 0.20},
      })
      .post_transactions()
      .write();
  EXPECT_DOUBLE_EQ(read_record<ChartRecord>(f, kChartFileName, 1).CURPOST1(), 10.30);
  EXPECT_DOUBLE_EQ(read_record<ChartRecord>(f, kChartFileName, 2).CURPOST1(), -0.10);
  const auto control = read_record<ControlRecord>(f, kControlFileName, 1);
  // The memo is not posted, but it is a transaction record and is counted.
  EXPECT_EQ(control.TRANCOUNT(), 4);
  EXPECT_EQ(control.PRINTFLAGS(), std::string(25, ' '));
  // These bytes default to zeros, unlike the print flags above, which default to blanks.
  EXPECT_EQ(control.CTLEXTRA(), std::string(4, '\0'));
  // Transactions keep the order given, so the memo is record 3.
  const auto memo = read_record<TransactionRecord>(f, kTransactionFileName, 3);
  EXPECT_TRUE(memo.is_memo());
  EXPECT_EQ(memo.EXPL(), fixed("Memo", 25));
}

// The period number becomes two digits in the file names: 3 gives GLTRAN03, GLTRAN03.ctl and
// YTD03.fil.
TEST(ClientBuilder, WritesClosedPeriodsJournalsAndYearToDateDetailUnderTheirNames) {
  LibraryFixture f;
  const TransactionSpec t{.jcode = "GJ", .date = "031526", .ref = "7", .expl = "Accrual", .account = "2100", .amount = -40};
  ClientBuilder(f.client())
      .closed_period(3, {t, t}, {.jrnltotal = 0, .printflags = "    P"})
      .journal_description("CD", "CASH DISBURSEMENTS")
      .journal_description("GJ", "GENERAL JOURNAL")
      .ytd_detail(3, {t})
      .write();
  EXPECT_TRUE(file_exists(f.dir.file("GLTRAN03")));
  EXPECT_TRUE(file_exists(f.dir.file("GLTRAN03.ctl")));
  EXPECT_TRUE(file_exists(f.dir.file("YTD03.fil")));
  EXPECT_EQ(read_record<ControlRecord>(f, closed_control_file_name(3), 1).TRANCOUNT(), 2);
  // The P in fifth place of printflags is the flag that is_printed looks at for kPrintedJournal.
  EXPECT_TRUE(read_record<ControlRecord>(f, closed_control_file_name(3), 1).is_printed(kPrintedJournal));
  EXPECT_EQ(read_record<TransactionRecord>(f, closed_transaction_file_name(3), 2).AMOUNT(), -40);
  // The period holds t twice and the detail holds it once, so the whole detail file must equal the
  // period file's first record: both use the same bytes for a transaction.
  EXPECT_EQ(read_file(f.dir.file("YTD03.fil")), read_file(f.dir.file("GLTRAN03")).substr(0, kYtdDetailRecordLength));
  const auto gj = read_record<JournalDescriptionRecord>(f, kJournalDescriptionsFileName, 2);
  EXPECT_EQ(gj.JDCODE(), "GJ  ");
  EXPECT_EQ(gj.JDDESC(), fixed("GENERAL JOURNAL", 20));
  // The current period is always there, empty when no transactions are given.
  EXPECT_EQ(read_file(f.dir.file("GLTRAN")), "");
  EXPECT_EQ(read_record<ControlRecord>(f, kControlFileName, 1).TRANCOUNT(), 0);
}

// The builder makes the index entry for PC1 itself; the one given by hand for PC0 comes after it,
// as entry 2, and points to record 0.
TEST(ClientBuilder, WritesProfitCentresAndTheStatementLayout) {
  LibraryFixture f;
  ClientBuilder(f.client())
      .profit_centre({.key = "PC1", .description = "Hand tools", .type = "P",
                      .sales = {"4000", "4010"}, .costs = {"5000"}})
      .profit_centre_index_entry("PC0", 0)
      .statement_line({.key = "L1", .text = std::string(30, 'x') + "TAIL!", .code = "R  0     1",
                       .amt = {-12.34, 1, 2}, .bal = {5}})
      .write();
  const auto e2 = read_record<ProfitCentreIndexEntry>(f, kProfitCentreIndexFileName, 2);
  EXPECT_EQ(e2.GPKEY(), "PC0   ");
  EXPECT_EQ(e2.GPREC(), 0);
  const auto pc = read_record<ProfitCentreRecord>(f, kProfitCentreFileName, 1);
  EXPECT_EQ(pc.GPDESC(), fixed("Hand tools", 30));
  EXPECT_EQ(pc.GPTYPE(), "P");
  EXPECT_EQ(pc.SALESACCT(2), "4010  ");
  // Account slots count from 1, and a sales slot that was not given holds blanks.
  EXPECT_EQ(pc.SALESACCT(3), "      ");
  EXPECT_EQ(pc.COSTACCT(1), "5000  ");
  // This slot reads as six zero bytes instead of blanks, so a comparison with blanks alone would
  // not find it empty.
  EXPECT_EQ(pc.COSTACCT(11), std::string(6, '\0'));

  const auto index = read_record<StatementIndexEntry>(f, kStatementIndexFileName, 1);
  EXPECT_EQ(index.record_number(), 1);
  const auto line = read_record<StatementLineRecord>(f, kStatementLayoutFileName, 1);
  // The text of 35 characters is split over two fields: the first 30 go to DESC and the last 5 to
  // DESCX.
  EXPECT_EQ(line.DESC(), std::string(30, 'x'));
  EXPECT_EQ(line.DESCX(), "TAIL!");
  EXPECT_EQ(line.LINECODE(), fixed("R  0     1", 20));
  // An amount is stored as its floor and a count of hundredths that is not negative: -12.34 is -13
  // + 0.66.
  EXPECT_EQ(line.AMT(1).whole, -13);
  EXPECT_EQ(line.AMT(1).hundredths, 66);
  EXPECT_EQ(line.BAL(1).cents(), 500);
  EXPECT_EQ(line.BAL(14).cents(), 0);

  const std::string config = ClientBuilder::statement_config_bytes({.pitch = "12", .currsym = "$", .lines = {"", "", "", "Title"}});
  // ASSERT instead of EXPECT, because the substr below throws when the string is shorter than 140
  // bytes.
  ASSERT_EQ(config.size(), 8 * kStatementConfigRecordLength);
  EXPECT_EQ(StatementConfigRecord(config).PITCH(), "12");
  EXPECT_EQ(StatementConfigRecord(config).CURRSYM(), "$");
  // The fourth line starts at byte 140, in the fifth record of 35 bytes: one record of settings
  // comes before the lines.
  EXPECT_EQ(StatementConfigRecord(config.substr(4 * 35)).LINE(), fixed("Title", 35));
}

// The knobs act on files the builder would otherwise write whole. An empty raw_file and without()
// differ: the first leaves a file of no bytes, the second no file.
TEST(ClientBuilder, DamageKnobsLeaveOutCutOrReplaceFiles) {
  LibraryFixture f;
  ClientBuilder(f.client())
      .account({.number = "1000"})
      .without(kControlFileName)
      .truncate(kChartFileName, 100)
      .truncate(kChartIndexFileName, 500)  // longer than the file: unchanged
      .raw_file(kJournalDescriptionsFileName, "")
      .write();
  EXPECT_FALSE(file_exists(f.dir.file("GLTRAN.CTL")));
  EXPECT_EQ(read_file(f.dir.file("GLCOA")).size(), 100u);
  // One index entry takes 8 bytes: six for the account number and two for the record number.
  EXPECT_EQ(read_file(f.dir.file("COA.NDX")).size(), 8u);
  EXPECT_TRUE(file_exists(f.dir.file("QLJDESC")));
  EXPECT_EQ(read_file(f.dir.file("QLJDESC")), "");
  // The cut-off record reads as zeros from byte 100 on.
  EXPECT_EQ(read_record<ChartRecord>(f, kChartFileName, 1).BALFWD(5), 0);
}

}  // namespace
}  // namespace qlrpt
