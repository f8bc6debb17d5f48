// A client's books as a plain-text accounting journal reads them: the
// chart's posting accounts, the balances brought forward into the first
// period written, and the transactions of the periods written grouped into
// entries, each entry balanced.
//
//   RunContext ctx(platform);
//   const Books books = read_books(ctx, "C", {.first = 1, .last = 11});
//   const std::string text = journal_text(books, JournalFormat::kBeancount);
//
// Nothing is changed to make the books read: what they cannot say as they
// stand (an entry that does not balance, a posting to an account the chart
// does not hold, a damaged record, a chart balance the transactions do not
// give) is carried by the suspense account, each such posting with a note
// saying why. Every chart account then ends the journal at the balance the
// chart gives it, so the tools' balances are the trial balance's.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cents.h"

namespace qlrpt {

class RunContext;

// The chart's side of an account: below FIRSTINC the balance sheet, from it
// upward the income statement.
enum class BookSide { kBalanceSheet, kIncomeStatement };

struct BookAccount {
  std::string number;       // as the index gives it, trailing blanks dropped
  std::string description;  // UTF-8, blanks at the ends dropped
  BookSide side = BookSide::kBalanceSheet;
  // The index entry the account comes from (1 onward); a number the index
  // gives twice is a second account, told apart by it.
  long long entry = 0;
  bool repeated_number = false;
  Cents opening;  // brought forward into the first period written
  Cents closing;  // the chart's balance at the end of the last period written
};

// Which posting account of the books a posting goes to.
inline constexpr int kSuspenseAccount = -1;
inline constexpr int kOpeningAccount = -2;

struct BookPosting {
  int account = kSuspenseAccount;  // index into Books::accounts, or one of the two above
  Cents amount;
  std::string note;  // why the posting is where it is, or the record's own explanation
};

struct BookEntry {
  std::string date;  // YYYY-MM-DD
  std::string code;  // the reference
  std::string journal;
  std::string description;
  std::vector<std::string> notes;  // memo lines and remarks, in order
  std::vector<BookPosting> postings;
};

struct Books {
  std::string client_id;
  std::string client_name;  // UTF-8
  std::string first_income;  // FIRSTINC, trailing blanks dropped
  int fiscal_period = 0;     // the client's current period
  int first = 0, last = 0;   // the periods written
  std::string opening_date;  // YYYY-MM-DD: the opening entry and the accounts' opening
  std::vector<std::string> notes;  // about the books as a whole, in order
  std::vector<BookAccount> accounts;
  BookEntry opening;                 // the balances brought forward
  std::vector<BookEntry> entries;    // in the order of the year
  std::optional<BookEntry> closing;  // chart balances the transactions do not give
};

// The periods written: first to last, 1 <= first <= last <= the client's
// current period; 0 for last means the current period, and for first the
// same as last.
struct BookPeriods {
  int first = 0;
  int last = 0;
};

// Reads the books of a client directory, which holds its client file. Reads
// only: a file the client lacks is taken as empty and never created.
Books read_books(RunContext& ctx, const std::string& client, BookPeriods periods);

// The client's current fiscal period, as every report works it out.
int current_fiscal_period(RunContext& ctx, const std::string& client);

enum class JournalFormat { kHledger, kLedger, kBeancount };
std::optional<JournalFormat> parse_journal_format(std::string_view name);
std::string_view journal_format_name(JournalFormat format);

// The books in the format's own syntax, handed to sink piece by piece.
using JournalSink = std::function<void(std::string_view)>;
void write_journal(const Books& books, JournalFormat format, const JournalSink& sink);
std::string journal_text(const Books& books, JournalFormat format);

}  // namespace qlrpt
