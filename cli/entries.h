// The report entries the host program can call directly (`ledgerly call`),
// each with the arguments after the client identifier in the entry's order.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlrpt {

class Library;

struct CliEntry {
  std::string_view name;
  std::string_view arguments;  // for --help, e.g. "OUTMODE"
  std::size_t argument_count;
  // args holds the entry's arguments after the client; they are passed by
  // reference, so what the entry writes back is in args afterwards.
  void (*call)(Library& lib, std::string& client, std::vector<std::string>& args);
};

std::span<const CliEntry> cli_entries();
const CliEntry* find_cli_entry(std::string_view name);

}  // namespace qlrpt
