/*
 * Declares the journal subcommand and hands its parsed options to run_journal as a JournalRequest.
 * An unknown format or a period of zero ends the command with the usage status before the books
 * are touched. The journal may go to standard output, so messages go to standard error and do not
 * mix with it in a pipe.
 */
#include "cli/journal_command.h"

#include <CLI/CLI.hpp>

#include <iostream>

#include "books/journal_run.h"
#include "cli/exit_status.h"

namespace qlrpt {

JournalCommand::JournalCommand(CLI::App& app) {
  command_ = app.add_subcommand("journal", "Write a client's books as a journal for hledger, ledger or beancount");
  command_->add_option("CLIENT", client_, "Client directory")->required();
  command_->add_option("-f,--format", format_, "hledger (the default), ledger or beancount");
  command_->add_option("-o,--output", output_, "Output file, or - for standard output (the default)");
  CLI::Option* period = command_->add_option("--period", period_, "One period of the year, 1 to the current one (default: the current one)");
  // CLI11 refuses a command line that gives both --year and --period, so run need not choose
  // between them.
  command_->add_flag("--year", year_, "Every period of the year up to the current one")->excludes(period);
  command_->footer(
      "The chart's posting accounts, the balances brought forward into the first period, and the\n"
      "periods' transactions grouped into entries by reference and journal code. What the books cannot\n"
      "say as they stand (an entry that does not balance, an account the chart does not hold, a damaged\n"
      "record, a chart balance the transactions do not give) goes to the suspense account with a note.\n"
      "Nothing of the client changes. Example: ledgerly journal CLIENT | hledger -f - bal");
}

bool JournalCommand::chosen() const { return command_->parsed(); }

int JournalCommand::run(Platform& platform) const {
  JournalRequest request;
  request.client = client_;
  const std::optional<JournalFormat> format = parse_journal_format(format_);
  if (!format) {
    std::cerr << "ledgerly: unknown journal format '" << format_ << "' (hledger, ledger or beancount)\n";
    return kExitUsage;
  }
  request.format = *format;
  request.output = output_;
  request.period = period_;
  request.year = year_;
  // The count tells a typed --period 0 from an option left out. Only zero is refused here; any
  // other number goes on to run_journal in the request.
  if (command_->count("--period") && period_ == 0) {
    std::cerr << "ledgerly: --period wants a period from 1 to the current one\n";
    return kExitUsage;
  }
  try {
    const JournalResult result = run_journal(platform, request, std::cout);
    if (result.status != JournalResult::kDone) std::cerr << "ledgerly: " << result.message << '\n';
    // The result's status serves directly as the exit status.
    return result.status;
  } catch (const std::exception& e) {
    std::cerr << "ledgerly: the journal failed: " << e.what() << '\n';
    return kExitFailed;
  }
}

}  // namespace qlrpt
