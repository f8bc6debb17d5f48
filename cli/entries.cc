#include "cli/entries.h"

#include <array>

#include "entry/library.h"
#include "reports/balances/trial_balance.h"
#include "reports/transactions/journal.h"

namespace qlrpt {

namespace {

const std::array<CliEntry, 2> kEntries = {{
    {"TRIALBALANCE", "OUTMODE", 1, [](Library& lib, std::string& client, std::vector<std::string>& args) { TRIALBALANCE(lib, client, args[0]); }},
    {"PRNTJRNL", "OUTMODE", 1, [](Library& lib, std::string& client, std::vector<std::string>& args) { PRNTJRNL(lib, client, args[0]); }},
}};

}  // namespace

std::span<const CliEntry> cli_entries() { return kEntries; }

const CliEntry* find_cli_entry(std::string_view name) {
  for (const CliEntry& e : kEntries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace qlrpt
