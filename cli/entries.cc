#include "cli/entries.h"

#include <array>

#include "entry/library.h"

namespace qlrpt {

namespace {

const std::array<CliEntry, 0> kEntries = {};

}  // namespace

std::span<const CliEntry> cli_entries() { return kEntries; }

const CliEntry* find_cli_entry(std::string_view name) {
  for (const CliEntry& e : kEntries)
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace qlrpt
