/*
 * Declares the options of the export subcommand and turns the parsed values into one ExportRequest
 * for run_export. The checks in run go in order and return the usage status at the first problem,
 * before run_export is reached. Messages go to standard error, because the rows themselves may go
 * to standard output. CLI11 keeps references to the members bound in the constructor, so the
 * object must stay where it is until parsing is over.
 */
#include "cli/export_command.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>

#include "cli/exit_status.h"
#include "cli/interrupts.h"
#include "cli/request_command.h"
#include "core/report_type.h"
#include "batch/export_run.h"
#include "platform/linux_platform.h"

namespace qlrpt {

namespace {

// Prints one tab-separated line of name and type per column. The kind line comes first for every
// report and is not taken from the type's column list.
int print_columns(const std::string& code) {
  const ReportType* type = find_report_code(code);
  if (!type) {
    std::cerr << "ledgerly: " << unknown_code_message(code) << '\n';
    return kExitUsage;
  }
  std::cout << "kind\ttext\n";
  for (const Column& c : type->columns) std::cout << c.name << '\t' << column_type_name(c.type) << '\n';
  return kExitDone;
}

}  // namespace

ExportCommand::ExportCommand(CLI::App& app) {
  command_ = app.add_subcommand("export", "Write one report's rows as CSV, JSON, XLSX or HTML");
  command_->add_option("CLIENT", client_, "Client directory");
  // Neither CLIENT nor CODE is marked required, since --columns works without them; run tests for
  // both itself.
  command_->add_option("CODE", code_, "Report type (JRNL, LEDG, TB, CIP, YTD, GPA, DET, TAXSUM)");
  command_->add_option("-f,--format", format_, "csv, json, xlsx or html (default: from -o's extension, else csv)");
  command_->add_option("-o,--output", output_, "Output file, or - for standard output (the default)");
  dialog_.emplace(*command_, DialogOptions::Buttons::kNone);
  command_->add_option("--columns", columns_, "Print the columns of report CODE and stop")->type_name("CODE");
  command_->add_flag("--csv-raw", csv_raw_,
                     "Write CSV text cells as the books hold them, without the apostrophe put before a leading =, +, -, @, "
                     "tab or carriage return");
  command_->footer(
      "Runs the report as a request does after OK on its dialog, filled in by the named options and --type\n"
      "in their order, and shows no dialog, viewer or printer. Several --account of DET go into one file.\n"
      "Nothing of the client changes. Exit status 2 for a usage error, 3 when the run failed, 130 when\n"
      "interrupted (143 by SIGTERM), which leaves nothing new.");
}

bool ExportCommand::chosen() const { return command_->parsed(); }

int ExportCommand::run(LinuxPlatform& platform) const {
  // Answered ahead of the other checks, so listing columns needs no client and no usable
  // environment.
  if (!columns_.empty()) return print_columns(columns_);
  // From here on a signal is only recorded; the destructor puts the former handlers back on every
  // return path.
  InterruptCatch interrupt;
  if (client_.empty() || code_.empty()) {
    std::cerr << "ledgerly: export wants CLIENT and CODE\n";
    return kExitUsage;
  }
  if (const std::optional<std::string> problem = environment_problem()) {
    std::cerr << "ledgerly: " << *problem << '\n';
    return kExitUsage;
  }
  const ReportType* type = find_report_code(code_);
  if (!type) {
    std::cerr << "ledgerly: " << unknown_code_message(code_) << '\n';
    return kExitUsage;
  }
  ExportRequest request;
  request.client = client_;
  // Takes the code as the report table spells it, not as it was typed.
  request.code = std::string(type->code);
  request.output = output_;
  if (csv_raw_) request.csv_text = CsvText::kAsStored;
  std::string problem;
  request.actions = dialog_->actions(*type, problem);
  if (!problem.empty()) {
    std::cerr << "ledgerly: " << problem << '\n';
    return kExitUsage;
  }
  // An explicit -f wins: -f json -o a.csv asks for JSON. Without it the output name decides, and
  // for standard output the CSV set here stands. Both lookups return early when they find nothing,
  // so the optional holds a value when it is read below.
  std::optional<ExportFormat> format = ExportFormat::kCsv;
  if (!format_.empty()) {
    format = parse_export_format(format_);
    if (!format) {
      std::cerr << "ledgerly: unknown format '" << format_ << "' (csv, json, xlsx or html)\n";
      return kExitUsage;
    }
  } else if (output_ != "-") {
    format = format_of_path(output_);
    if (!format) {
      std::cerr << "ledgerly: " << output_ << ": no format known for this name; give -f csv, json, xlsx or html\n";
      return kExitUsage;
    }
  }
  request.format = *format;
  request.lock_wait_ms = platform.lock_wait_ms();
  request.stop = &interrupt.flag();
  try {
    const ExportResult result = run_export(platform, request, std::cout);
    // Of the warnings, only those about a missing or torn file are shown here.
    for (const Finding& f : result.findings)
      if (f.kind == Finding::Kind::warning && (f.reason == Finding::Reason::file_missing || f.reason == Finding::Reason::file_torn))
        std::cerr << "ledgerly: warning: " << f.text << '\n';
    for (const std::string& shown : result.refusals) std::cerr << "ledgerly: " << shown << '\n';
    if (result.status != ExportResult::kDone) std::cerr << "ledgerly: " << result.message << '\n';
    // The status depends on which signal came, 130 for SIGINT or 128 + 15 = 143 for SIGTERM, so
    // the catcher gives it instead of the result.
    if (result.status == ExportResult::kInterrupted) return interrupt.exit_status();
    return result.status;
  } catch (const std::exception& e) {
    std::cerr << "ledgerly: the export failed: " << e.what() << '\n';
    return kExitFailed;
  }
}

}  // namespace qlrpt
