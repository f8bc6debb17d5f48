/*
 * Builds the table of report entries that can be called by name, once, and finds rows in it. Each
 * row holds a function that turns text arguments into the entry's own, calls it and writes the
 * option back as text. Those functions index args unchecked, so the caller must supply
 * argument_count strings.
 */
#include "cli/entries.h"

#include <vector>

#include "core/host_text.h"
#include "core/run_context.h"
#include "core/report_type.h"
#include "entry/report_request.h"

namespace qlrpt {

namespace {

// A report entry as the report-type table names it, through the library's
// one dispatch.
void call_report(const ReportType* type, RunContext& ctx, std::string& client, std::vector<std::string>& args) {
  int16_t option = type->shape == EntryShape::kModeOption ? text_value16(args[1]) : int16_t{0};
  call_report_entry(ctx, library_report_entries(), *type, client, args[0], option);
  // The entry got a local number, so what it left there must be copied back as text; args[0] was
  // passed itself.
  if (type->shape == EntryShape::kModeOption) args[1] = number_digits(option);
}

std::size_t argument_count(EntryShape shape) { return shape == EntryShape::kModeOption ? 2 : 1; }

void call_reportproc(const ReportType*, RunContext& ctx, std::string& client, std::vector<std::string>& args) {
  int16_t option = text_value16(args[2]);
  REPORTPROC(ctx, client, args[0], args[1], option);
  args[2] = number_digits(option);
}

std::vector<CliEntry> make_entries() {
  std::vector<CliEntry> rows;
  for (const ReportType& t : report_types())
    if (has_report(library_report_entries(), t)) rows.push_back({t.entry, t.arguments, argument_count(t.shape), &t, call_report});
  rows.push_back({"REPORTPROC", "OUTMODE TYPE LEDGOPT", 3, nullptr, call_reportproc});
  return rows;
}

}  // namespace

std::span<const CliEntry> cli_entries() {
  // Built on the first call and const afterwards, so pointers from find_cli_entry stay valid.
  static const std::vector<CliEntry> rows = make_entries();
  return rows;
}

const CliEntry* find_cli_entry(std::string_view name) {
  for (const CliEntry& e : cli_entries())
    if (e.name == name) return &e;
  return nullptr;
}

}  // namespace qlrpt
