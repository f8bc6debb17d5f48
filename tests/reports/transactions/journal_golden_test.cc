// Whole journal listings of small clients, one golden file a case under
// tests/golden/journal/: page breaks inside entries, memo lines, the sort
// codes over a record range, missing descriptions, closed periods, the
// prior-period buckets and the wide double rule.
#include <string>

#include <gtest/gtest.h>

#include "testing/client_builder.h"
#include "core/host_text.h"
#include "tests/reports/transactions/journal_fixture.h"
#include "tests/support/golden.h"

namespace qlrpt {
namespace {

using testing::JournalClient;
using testing::tx;

// Seventeen balanced entries of three lines: the first page ends inside
// the sixteenth.
void entries_across_a_page_break(JournalClient& j) {
  j.b.journal_description("GJ", "GENERAL JOURNAL");
  for (int k = 1; k <= 17; ++k) {
    const std::string ref = "E" + two_digits(k);
    j.b.transaction(tx("GJ", "111026", ref, "Debit", "1000", 10.25 * k));
    j.b.transaction(tx("GJ", "111026", ref, "Debit", "1001", 5));
    j.b.transaction(tx("GJ", "111026", ref, "Credit", "2000", -(10.25 * k + 5)));
  }
}

void memo_lines_inside_entries(JournalClient& j) {
  j.b.journal_description("CD", "CASH DISBURSEMENTS").journal_description("CR", "CASH RECEIPTS");
  j.b.transactions({
      tx("CD", "110326", "101", "Rent", "6100", 500),
      tx("CD", "110326", "101", "Rent\rpaid", "1010", -500),
      tx("CD", "110426", "102", "Phone", "6120", 45.5),
      tx("CD", "110426", "102", "Note on the bill", "*", 999.99),
      tx("CD", "110426", "102", "Phone", "1010", -40),
      tx("CR", "110526", "R1", "Deposit", "1010", 250),
      tx("CR", "110526", "R1", "Deposit", "4010", -250),
      tx("CR", "110526", "R1", "Cheque 4411 memo", "*", -12.34),
  });
}

// Ten one-line records of mixed journals, explanations and references; the
// cases list records 3 to 8.
void mixed_records(JournalClient& j) {
  j.b.journal_description("CD", "CASH DISBURSEMENTS");
  j.b.transactions({
      tx("GJ", "110126", "  9", "Zeta", "1000", 1),
      tx("CD", "110126", "5", "Alpha", "1000", 2),
      tx("SJ", "110126", " 30", "Mike", "1000", 3),
      tx("CD", "110126", "12", "Alpha", "1000", 4),
      tx("AP", "110126", "7", "Bravo", "1000", -5),
      tx("SJ", "110126", "  1", "Mike", "1000", 6),
      tx("CD", "110126", "12", "Echo", "1000", 7),
      tx("AP", "110126", "30", "Alpha", "1000", 8),
      tx("AA", "110126", "0", "Aaa", "1000", 9),
      tx("ZZ", "110126", "99", "Zzz", "1000", 10),
  });
  j.ctx.state().RECFROM = "3";
  j.ctx.state().RECTO = "8";
}
void sorted_by_journal(JournalClient& j) {
  mixed_records(j);
  j.ctx.state().JRNLSORT = "J";
}
void sorted_by_explanation(JournalClient& j) {
  mixed_records(j);
  j.ctx.state().JRNLSORT = "E";
}
void sorted_by_reference(JournalClient& j) {
  mixed_records(j);
  j.ctx.state().JRNLSORT = "R";
}

// No "\QLJDESC": every journal is titled "JOURNAL " and its code.
void without_descriptions(JournalClient& j) {
  j.b.transactions({
      tx("CD", "110326", "101", "Rent", "6100", 500),
      tx("CD", "110326", "101", "Rent", "1010", -500),
      tx("CR", "110526", "R1", "Deposit", "1010", 250),
      tx("CR", "110526", "R1", "Deposit", "4010", -250),
  });
}

// A closed period whose records name it, beside a current period whose
// record must not be listed.
void closed_period(JournalClient& j, int period) {
  const std::string name = "Period " + two_digits(period);
  j.b.closed_period(period, {tx("GJ", "090326", "201", name + " accrual", "1000", 75),
                             tx("GJ", "090326", "201", name + " accrual", "2000", -75),
                             tx("GJ", "091526", "202", name + " fee", "6500", 12.5),
                             tx("GJ", "091526", "202", name + " fee", "1010", -12.5)});
}
void current_period(JournalClient& j) {
  j.b.journal_description("GJ", "GENERAL JOURNAL");
  j.b.transactions({tx("GJ", "113026", "1", "CURRENT", "1000", 1)});
  j.ctx.state().RPTDATE = "093026";
}
// September with 12 periods: FISCALPER 11 goes back two, to 9.
void closed_period_of_12(JournalClient& j) {
  current_period(j);
  closed_period(j, 9);
}
// 13 periods: FISCALPER 12 goes back two, to 10, but the period asked for
// (PRIORPER) is the file listed.
void closed_period_of_13(JournalClient& j) {
  j.b.profile().periods_code = 13;
  current_period(j);
  closed_period(j, 10);
  closed_period(j, 5);
  j.ctx.state().PRIORPER = 5;
}

// 12 periods from November 26: October 26 (bucket 10), January 25 (13) and
// June 25 (14), each balanced; a memo line and another journal stay out.
void balanced_adjustments(JournalClient& j) {
  j.b.transactions({
      tx("PADJ", "103126", "J1", "Fuel", "6310", 185), tx("PADJ", "103126", "J1", "Memo", "*", 50),
      tx("PADJ", "103126", "J1", "Fuel", "6300", -185), tx("PADJ", "013125", "J2", "Old", "1000", 20),
      tx("PADJ", "013125", "J2", "Old", "2000", -20), tx("PADJ", "063025", "J3", "Older", "1000", 7.5),
      tx("PADJ", "063025", "J3", "Older", "2000", -7.5), tx("GJ", "103126", "J4", "Not PADJ", "1000", 3),
      tx("GJ", "103126", "J4", "Not PADJ", "2000", -3),
  });
}

// 13 periods from November 30, 26: periods end November 2 and October 5;
// the second period is a cent out, and so is the prior year.
void unbalanced_adjustments(JournalClient& j) {
  j.b.profile().periods_code = 13;
  j.b.transactions({
      tx("PADJ", "110226", "J1", "On the end", "1000", 40), tx("PADJ", "100626", "J1", "27 before", "2000", -40),
      tx("PADJ", "100526", "J2", "Two back", "1000", 30), tx("PADJ", "100526", "J2", "Two back", "2000", -30.01),
      tx("PADJ", "010124", "J3", "Long ago", "1000", 1), tx("PADJ", "010124", "J3", "Long ago", "2000", -2),
      tx("PADJ", "112026", "J4", "This period", "1000", 5),
  });
}

void debits_of_a_million(JournalClient& j) {
  j.b.transactions({tx("GJ", "113026", "1", "Big", "1000", 1000000), tx("GJ", "113026", "1", "Big", "2000", -1000000)});
}

TEST(JournalGolden, SmallClients) {
  struct Case { const char* golden; void (*fixture)(JournalClient&); const char* mode; };
  const Case cases[] = {
      {"page_break_screen", entries_across_a_page_break, "S"},
      {"page_break_printed", entries_across_a_page_break, "P"},
      {"memo_lines", memo_lines_inside_entries, "S"},
      {"sort_journal_range", sorted_by_journal, "S"},
      {"sort_explanation_range", sorted_by_explanation, "S"},
      {"sort_reference_range", sorted_by_reference, "S"},
      {"no_descriptions", without_descriptions, "S"},
      {"closed_period_12", closed_period_of_12, "S"},
      {"closed_period_13", closed_period_of_13, "S"},
      {"adjustments_balanced", balanced_adjustments, "S"},
      {"adjustments_unbalanced", unbalanced_adjustments, "S"},
      {"debits_of_a_million", debits_of_a_million, "S"},
  };
  for (const Case& c : cases) {
    JournalClient j;
    c.fixture(j);
    EXPECT_GOLDEN("journal/" + std::string(c.golden) + ".txt", j.run(c.mode)) << c.golden;
  }
}

}  // namespace
}  // namespace qlrpt
