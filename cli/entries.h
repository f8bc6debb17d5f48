// The report entries the host program can call directly (`ledgerly call`),
// each with the arguments after the client identifier in the entry's order.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qlrpt {

class RunContext;
struct ReportType;

struct CliEntry {
  std::string_view name;
  std::string_view arguments;  // for --help, e.g. "OUTMODE"
  std::size_t argument_count;
  const ReportType* type;  // the report's row; null for REPORTPROC
  // args holds the entry's arguments after the client; they are passed by
  // reference, so what the entry writes back is in args afterwards.
  void (*run)(const ReportType* type, RunContext& ctx, std::string& client, std::vector<std::string>& args);

  void call(RunContext& ctx, std::string& client, std::vector<std::string>& args) const { run(type, ctx, client, args); }
};

// The report rows follow the report-type table, for the reports built.

std::span<const CliEntry> cli_entries();
const CliEntry* find_cli_entry(std::string_view name);

}  // namespace qlrpt
