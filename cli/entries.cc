#include "cli/entries.h"

#include <vector>

#include "core/host_text.h"
#include "core/run_context.h"
#include "core/report_type.h"
#include "entry/report_request.h"

namespace qlrpt {

namespace {

// The report entries as the report-type table names them, each called with
// the library's own function for it.
void call_report_entry(const ReportType& type, RunContext& ctx, std::string& client, std::vector<std::string>& args) {
  const ReportEntries& entries = library_report_entries();
  switch (type.shape) {
    case EntryShape::kMode:
      if (auto f = entries.*type.mode_entry) f(ctx, client, args[0]);
      break;
    case EntryShape::kModeOption:
      if (auto f = entries.*type.ledger_entry) {
        int16_t option = text_value16(args[1]);
        f(ctx, client, args[0], option);
        args[1] = number_digits(option);
      }
      break;
    case EntryShape::kDate:
      if (auto f = entries.*type.date_entry) f(ctx, client, args[0]);
      break;
  }
}

std::size_t argument_count(EntryShape shape) { return shape == EntryShape::kModeOption ? 2 : 1; }

bool is_built(const ReportType& type) {
  const ReportEntries& e = library_report_entries();
  switch (type.shape) {
    case EntryShape::kMode: return type.mode_entry && e.*type.mode_entry;
    case EntryShape::kModeOption: return type.ledger_entry && e.*type.ledger_entry;
    case EntryShape::kDate: return type.date_entry && e.*type.date_entry;
  }
  return false;
}

void call_reportproc(const ReportType*, RunContext& ctx, std::string& client, std::vector<std::string>& args) {
  int16_t option = text_value16(args[2]);
  REPORTPROC(ctx, client, args[0], args[1], option);
  args[2] = number_digits(option);
}

std::vector<CliEntry> make_entries() {
  std::vector<CliEntry> rows;
  for (const ReportType& t : report_types()) {
    if (!is_built(t)) continue;
    rows.push_back({t.entry, t.arguments, argument_count(t.shape), &t,
                    [](const ReportType* type, RunContext& ctx, std::string& client, std::vector<std::string>& args) {
                      call_report_entry(*type, ctx, client, args);
                    }});
  }
  rows.push_back({"REPORTPROC", "OUTMODE TYPE LEDGOPT", 3, nullptr, call_reportproc});
  return rows;
}

}  // namespace

std::span<const CliEntry> cli_entries() {
  static const std::vector<CliEntry> rows = make_entries();
  return rows;
}

const CliEntry* find_cli_entry(std::string_view name) {
  for (const CliEntry& e : cli_entries())
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace qlrpt
