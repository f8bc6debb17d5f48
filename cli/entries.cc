#include "cli/entries.h"

#include <array>

#include "core/host_text.h"
#include "core/library.h"
#include "entry/report_request.h"
#include "reports/balances/trial_balance.h"
#include "reports/transactions/journal.h"
#include "reports/transactions/ledger.h"

namespace qlrpt {

namespace {

const std::array<CliEntry, 4> kEntries = {{
    {"TRIALBALANCE", "OUTMODE", 1, [](Library& lib, std::string& client, std::vector<std::string>& args) { TRIALBALANCE(lib, client, args[0]); }},
    {"PRNTJRNL", "OUTMODE", 1, [](Library& lib, std::string& client, std::vector<std::string>& args) { PRNTJRNL(lib, client, args[0]); }},
    {"PRINTLEDGER", "OUTMODE OPTION", 2, [](Library& lib, std::string& client, std::vector<std::string>& args) {
       int16_t option = text_value16(args[1]);
       PRINTLEDGER(lib, client, args[0], option);
       args[1] = number_digits(option);
     }},
    {"REPORTPROC", "OUTMODE TYPE LEDGOPT", 3, [](Library& lib, std::string& client, std::vector<std::string>& args) {
       int16_t option = text_value16(args[2]);
       REPORTPROC(lib, client, args[0], args[1], option);
       args[2] = number_digits(option);
     }},
}};

}  // namespace

std::span<const CliEntry> cli_entries() { return kEntries; }

const CliEntry* find_cli_entry(std::string_view name) {
  for (const CliEntry& e : kEntries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace qlrpt
