// The books of any client directory as a journal, every period of the year,
// in each format.
#include "books/books.h"
#include "data/period_files.h"
#include "tests/fuzz/fuzz_entry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qlrpt::fuzz::run_entry(data, size, [](qlrpt::RunContext& ctx, std::string& client, qlrpt::fuzz::EntryCall&) {
    const int current = qlrpt::current_fiscal_period(ctx, client);
    const qlrpt::Books books = qlrpt::read_books(ctx, client, {qlrpt::is_fiscal_period(current) ? 1 : 0, 0});
    for (const qlrpt::JournalFormat f : {qlrpt::JournalFormat::kHledger, qlrpt::JournalFormat::kLedger, qlrpt::JournalFormat::kBeancount})
      (void)qlrpt::journal_text(books, f);
  });
}
