// The check of a client's files: one damaged client per finding, each named
// once and only it, and a sound client (the demo's too) with nothing found.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli/demo_client.h"
#include "data/client_check.h"
#include "testing/client_builder.h"
#include "tests/support/small_client.h"
#include "tests/support/temp_dir.h"

namespace qlrpt {
namespace {

using Kind = ClientFileKind;

// The small client, with a year-to-date file in the chart's order.
void sound_client(ClientBuilder& b) {
  // The small client has chart records for accounts 1000 and 4000 in that order, two index entries
  // and two transactions, so what a damage adds to those files starts at number 3.
  testing::small_client(b);
  // The detail lists 1000 before 4000, as the chart does; the other way round would itself be a
  // finding.
  b.ytd_detail(1, {{.jcode = "CR", .date = "013126", .ref = "1", .account = "1000", .amount = 5},
                   {.jcode = "CR", .date = "013126", .ref = "1", .account = "4000", .amount = -5}});
}

// A row of the table: damage changes the builder before the files are written, and the fields
// after it give the one finding expected. record counts from 1, with 0 for a finding about the
// file as a whole. what is matched as a substring, so the rest of the wording may change freely.
struct Damage {
  const char* name;
  std::function<void(ClientBuilder&)> damage;
  Kind kind;
  const char* file;
  RecordNumber record;
  const char* what;  // a part of the finding's words
};

// A row must harm one thing without upsetting another check, or the test sees two findings.
// Cutting GLTRAN to 54 bytes leaves exactly one record, so the file is not torn and the
// disagreement is with the control's count of 2. Cutting YTD01.fil to 54 + 20 = 74 bytes leaves
// part of a second record, which is reported as record 0.
const Damage kDamages[] = {
    {"torn chart", [](ClientBuilder& b) { b.truncate("GLCOA.", 2 * 213 - 10); }, Kind::kChart, "GLCOA", 0,
     "416 bytes, not a whole number of 213-byte records"},
    {"client shorter than its first record", [](ClientBuilder& b) { b.truncate("CLIENT.", 100); }, Kind::kClient,
     "CLIENT", 1, "shorter than its first record (100 of 151 bytes)"},
    {"count above the transactions", [](ClientBuilder& b) { b.control({.trancount = 5}); }, Kind::kTransactions,
     "GLTRAN.CTL", 1, "counts 5 transactions, the transaction file holds 2"},
    {"transactions cut at a record", [](ClientBuilder& b) { b.truncate("GLTRAN", 54); }, Kind::kTransactions,
     "GLTRAN.CTL", 1, "counts 2 transactions, the transaction file holds 1"},
    {"index past the chart", [](ClientBuilder& b) { b.index_entry("9999", 40); }, Kind::kChartIndex, "COA.NDX", 3,
     "leads to record 40, past the chart's 2 records"},
    {"index at no record", [](ClientBuilder& b) { b.index_entry("9999", -1); }, Kind::kChartIndex, "COA.NDX", 3,
     "leads to record -1, no record of the chart"},
    {"index at another kind of record",
     [](ClientBuilder& b) {
       // No index_entry is called here: the builder indexes the account itself, so entry 3 leads
       // to a record whose code is X.
       b.account({.number = "5000", .description = "Not an account", .kind = "X"});
     },
     Kind::kChartIndex, "COA.NDX", 3, "neither a heading nor an account"},
    {"index at another account's record", [](ClientBuilder& b) { b.index_entry("1000", 2); }, Kind::kChartIndex,
     "COA.NDX", 3, "entry of account '1000' leads to record 2 of account '4000'"},
    {"chart record no entry reaches",
     [](ClientBuilder& b) { b.account({.number = "2000", .description = "Bank"}).index_order({"1000", "4000"}); },
     Kind::kChart, "GLCOA", 3, "account '2000' is reached by no index entry"},
    {"year-to-date out of order",
     [](ClientBuilder& b) {
       // The chart has 1000 before 4000, so the second line is the one out of place. Period 2 gets
       // its own file, which leaves the sound one of period 1 as it was.
       b.ytd_detail(2, {{.date = "022826", .account = "4000", .amount = -1}, {.date = "022826", .account = "1000", .amount = 1}});
     },
     Kind::kYtdDetail, "YTD02.fil", 2, "account '1000' after account '4000', out of the chart's order"},
    {"year-to-date torn", [](ClientBuilder& b) { b.truncate("YTD01.fil", 54 + 20); }, Kind::kYtdDetail, "YTD01.fil", 0,
     "74 bytes, not a whole number of 54-byte records"},
    {"profit centre index out of range", [](ClientBuilder& b) { b.profit_centre_index_entry("GP1", 9); },
     Kind::kProfitCentreIndex, "QLGPA.IDX", 1, "leads to record 9, outside the 0 records of QLGPA.FIL"},
    {"statement index out of range", [](ClientBuilder& b) { b.statement_index_entry("L1", 0); },
     Kind::kStatementIndex, "CIP.NDX", 1, "leads to record 0, outside the 0 records of QLCIP"},
    {"period date that does not read", [](ClientBuilder& b) { b.profile().curdate = "1330xx"; }, Kind::kClient,
     "CLIENT", 1, "period date '1330xx' does not read as MMDDYY"},
    {"year end that does not read", [](ClientBuilder& b) { b.profile().fyend = 1399; }, Kind::kClient, "CLIENT", 1,
     "fiscal year end 1399 does not read as MMDD"},
    {"periods code", [](ClientBuilder& b) { b.profile().periods_code = 7; }, Kind::kClient, "CLIENT", 2,
     "periods per year code 7, neither 12 nor 13"},
    {"transaction date that does not read",
     [](ClientBuilder& b) {
       // A memo line's date is text, never read: only the posting's is found.
       b.transaction({.jcode = "GJ", .date = "", .account = "*"}).transaction({.jcode = "GJ", .date = "02/30/", .account = "1000"});
     },
     Kind::kTransactions,
     "GLTRAN", 4, "date '02/30/' does not read as MMDDYY"},
    {"closed period's count",
     [](ClientBuilder& b) { b.closed_period(3, {{.date = "033126", .account = "1000", .amount = 1}}, {.trancount = 4}); },
     Kind::kClosedTransactions, "GLTRAN03.ctl", 1, "counts 4 transactions, the transaction file holds 1"},
};

// A count of exactly one shows two things: the harm is noticed, and no neighbouring check reports
// it again.
TEST(ClientCheck, EachDamageIsFoundOnceAndAlone) {
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    // A new folder and builder for each row keep one damage from carrying over to the next.
    testing::TempDir dir;
    ClientBuilder b(dir.path());
    sound_client(b);
    // The damage comes after the sound contents and before write, since it edits what the builder
    // is about to put on disk.
    d.damage(b);
    b.write();
    const std::vector<ClientFinding> found = check_client_files(dir.path());
    // ASSERT stops the test on a wrong count, so found[0] below exists. The message names up to
    // two findings, enough to see which other check fired.
    ASSERT_EQ(found.size(), 1u) << (found.empty() ? "" : finding_text(found[0]) + (found.size() > 1 ? " / " + finding_text(found[1]) : ""));
    const ClientFinding& f = found[0];
    EXPECT_EQ(f.kind, d.kind);
    EXPECT_EQ(f.file, d.file);
    EXPECT_EQ(f.record, d.record);
    EXPECT_NE(f.what.find(d.what), std::string::npos) << f.what;
    // The wording of effect is left open, but a finding must say something there.
    EXPECT_FALSE(f.effect.empty());
  }
}

TEST(ClientCheck, SoundClientsHaveNothingFound) {
  testing::TempDir sound, demo, nothing_posted;
  ClientBuilder b(sound.path());
  sound_client(b);
  b.write();
  EXPECT_TRUE(check_client_files(sound.path()).empty());
  write_demo_client(demo.path());
  // A failure per finding puts its text in the test output, which a bare empty() check would not.
  for (const ClientFinding& f : check_client_files(demo.path())) ADD_FAILURE() << finding_text(f);
  // Only a client file: every other file missing reads as empty, as the
  // host has it, and is no finding.
  ClientBuilder(nothing_posted.path()).without("GLCOA.").without("COA.NDX").without("GLTRAN").without("GLTRAN.CTL").write();
  for (const ClientFinding& f : check_client_files(nothing_posted.path())) ADD_FAILURE() << finding_text(f);
}

// findings_read_by picks out, by report code, the findings in files which that report reads, and
// keeps them in their given order.
TEST(ClientCheck, ReportsSeeTheFindingsOfTheFilesTheyRead) {
  const std::vector<ClientFinding> all = {
      {Kind::kClient, "CLIENT", 1, "a", "b"},       {Kind::kChart, "GLCOA", 2, "a", "b"},
      {Kind::kTransactions, "GLTRAN", 3, "a", "b"}, {Kind::kYtdDetail, "YTD01.fil", 0, "a", "b"},
      {Kind::kStatementIndex, "CIP.NDX", 1, "a", "b"},
  };
  // Joining the file names in order lets a single comparison check both which findings are kept
  // and their sequence.
  const auto files = [&](std::string_view code) {
    std::string s;
    for (const ClientFinding& f : findings_read_by(all, code)) s += f.file + " ";
    return s;
  };
  // The client file goes with each of the five codes tried here. JRNL leaves out the chart, TB the
  // transactions, and CIP takes its statement index without the chart.
  EXPECT_EQ(files("JRNL"), "CLIENT GLTRAN ");
  EXPECT_EQ(files("TB"), "CLIENT GLCOA ");
  EXPECT_EQ(files("YTD"), "CLIENT GLCOA YTD01.fil ");
  EXPECT_EQ(files("CIP"), "CLIENT CIP.NDX ");
  EXPECT_EQ(files("DET"), "CLIENT GLCOA GLTRAN ");
}

// Files of many records, read in stretches: records that straddle two
// stretches, an index that walks the chart backwards, and damage at both
// ends give the findings of the records where they lie.
TEST(ClientCheck, LargeFilesReadOutOfOrderKeepTheirFindings) {
  testing::TempDir dir;
  ClientBuilder b(dir.path());
  testing::small_client(b);
  constexpr int kAccounts = 3000;  // 639,000 bytes of chart
  std::vector<std::string> reversed;
  for (int i = 0; i < kAccounts; ++i) {
    const std::string number = std::to_string(10000 + i);
    b.account({.number = number, .description = "Account " + number});
    // Inserting at the front turns the order round, so the index starts near the end of the chart.
    // The last account, 12999, is left out and becomes the chart record that no entry reaches.
    if (i != kAccounts - 1) reversed.insert(reversed.begin(), number);
  }
  reversed.insert(reversed.end(), {"1000", "4000"});
  // The index has 2999 + 2 = 3001 entries before the extra one, which is therefore entry 3002. It
  // leads to record 3009, while the chart ends at 2 + 3000 = 3002.
  b.index_order(reversed).index_entry("99999", kAccounts + 9);
  for (int t = 0; t < 6000; ++t)  // 324,000 bytes of transactions
    b.transaction({.jcode = "GJ", .date = t == 5990 ? "13xx26" : "113026", .account = "1000", .amount = 1});
  b.write();
  std::vector<std::string> found;
  // The checks below rely on the order of the findings: index, then chart, then transactions.
  for (const ClientFinding& f : check_client_files(dir.path(), "LEDG")) found.push_back(finding_text(f));
  ASSERT_EQ(found.size(), 3u) << ::testing::PrintToString(found);
  // The small client's two accounts come first in the chart and last in
  // the index, before the extra entry.
  EXPECT_EQ(found[0].substr(0, found[0].find(':')), "COA.NDX record 3002") << found[0];
  EXPECT_NE(found[0].find("'99999' leads to record 3009, past the chart's 3002 records"), std::string::npos) << found[0];
  EXPECT_EQ(found[1].substr(0, found[1].find(':')), "GLCOA record 3002") << found[1];
  EXPECT_NE(found[1].find("account '12999' is reached by no index entry"), std::string::npos) << found[1];
  // t = 5990 is the 5991st transaction added, after the small client's two: 2 + 5991 = 5993.
  EXPECT_EQ(found[2].substr(0, found[2].find(':')), "GLTRAN record 5993") << found[2];
  EXPECT_NE(found[2].find("date '13xx26'"), std::string::npos) << found[2];
}

TEST(ClientCheck, DialogDates) {
  // 022924 is good because 2024 is a leap year; 022926 below fails for want of one.
  for (const char* good : {"113026", "022924", "123199", "010100"}) EXPECT_TRUE(is_mmddyy(good)) << good;
  // The others fail by length, by month 13 or 0, by a 31st of November or by characters that are
  // not digits. 11-30-26 reads as a date to a person but is eight characters long.
  for (const char* bad : {"", "11302", "1130266", "133026", "113126", "022926", "000126", "ab/c/x", "11-30-26"})
    EXPECT_FALSE(is_mmddyy(bad)) << bad;
}

}  // namespace
}  // namespace qlrpt
