#include "cli/exit_status.h"

#include <utility>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <tuple>

#include "cli/check_command.h"
#include "cli/escapes.h"
#include "core/file_table.h"
#include "data/client_check.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "data/chart_file.h"
#include "data/client_file.h"
#include "data/period_files.h"
#include "platform/linux_platform.h"
#include "print/pdf_render.h"

namespace qlrpt {

const char* const kExitStatusHelp =
    "Exit status:\n"
    "  0   done as asked: the report was made and delivered (a chosen \"do not print\" included)\n"
    "  1   cancelled by the user (a DET chain that ran an account before its Cancel is 0)\n"
    "  2   usage: an unknown subcommand, report code, control id or option, or a bad value in an\n"
    "      environment variable the command reads\n"
    "  3   the run failed: no such client, the report not written whole, the viewer or printer\n"
    "      failed or could not be reached, nothing printed although printing was asked; check\n"
    "      found something; filedate found no file; demo met a client already there\n"
    "  75  the client stayed busy: another run held its files past the wait\n"
    "  130  interrupted (Ctrl-C, SIGINT)\n";

const char* const kEnvironmentHelp =
    "Environment:\n"
    "  LEDGERLY_HOME       folder of the statement configuration QLCONFIG.F<set> and the last-client\n"
    "                      file (default: the current folder, never the client's)\n"
    "  LEDGERLY_TODAY      today's date as YYYY-MM-DD (default: the clock)\n"
    "  LEDGERLY_PAPER      paper of the PDFs: letter or a4 (default: letter)\n"
    "  LEDGERLY_VIEWER     program that shows a screen report (default: $PAGER, else less -RS)\n"
    "  LEDGERLY_VGA        program the mode V report is handed to (default: as LEDGERLY_VIEWER)\n"
    "  LEDGERLY_PRINTER    printer choice of every print (set but empty: do not print)\n"
    "  LEDGERLY_PRINTERS   printer mapping (default: ~/.config/ledgerly/printers)\n"
    "  LEDGERLY_PRINT_LOG  file each print command is appended to\n"
    "  CUPS_SERVER         the print service printing goes to (a host or a socket path)\n"
    "  PAGER               pager of screen reports\n"
    "  NO_COLOR            set: screen reports without colour\n";

namespace {

bool is_date(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char end = 0;
  return std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &end) == 3 && m >= 1 && m <= 12 && d >= 1 &&
         d <= 31 && text.size() == 10;
}

bool file_here(const std::string& client, std::string_view name) {
  std::error_code ec;
  return std::filesystem::is_regular_file(resolve_host_path(client_path(client, name)), ec);
}

}  // namespace

std::optional<std::string> environment_problem(const Environment& environment) {
  if (const std::string v = environment.get("LEDGERLY_TODAY"); !v.empty() && !is_date(v))
    return "LEDGERLY_TODAY=" + v + " is not a date YYYY-MM-DD";
  if (const std::string v = environment.get("LEDGERLY_PAPER"); !v.empty() && !print::paper_named(v))
    return "LEDGERLY_PAPER=" + v + " is not a paper ledgerly knows (letter, a4)";
  return std::nullopt;
}

bool client_is_here(const std::string& client) {
  if (file_here(client, kClientFileName)) return true;
  std::cerr << "ledgerly: " << shown_name(client) << ": no client here (no CLIENT file)\n";
  return false;
}

bool check_client(const std::string& client, std::string_view code) {
  if (!client_is_here(client)) return false;
  for (const auto& [name, what, kind] : {std::tuple{kChartFileName, "chart of accounts", ClientFileKind::kChart},
                                         std::tuple{kTransactionFileName, "transaction file", ClientFileKind::kTransactions}})
    if ((code.empty() || report_reads(code, kind)) && !file_here(client, name))
      std::cerr << "ledgerly: warning: " << shown_name(client) << ": no " << what << " ("
                << std::string(name.substr(0, name.find_last_not_of('.') + 1)) << "); the report runs without it\n";
  if (!code.empty()) warn_findings(client, code, std::cerr);
  return true;
}

std::string take_statement_config_warning(RunContext& ctx) {
  const std::string missing = std::exchange(ctx.outcome().missing_statement_config, {});
  if (missing.empty()) return {};
  std::error_code ec;
  const std::filesystem::path path = std::filesystem::absolute(missing, ec).lexically_normal();
  return "warning: no statement configuration " + path.filename().string() + " in " + path.parent_path().string() +
         " (LEDGERLY_HOME); the statements ran without its title and footers";
}

int run_status(RunContext& ctx, const LinuxPlatform& platform) {
  return ctx.outcome().failed() || !platform.delivery_failure.empty() ? kExitFailed : kExitDone;
}

}  // namespace qlrpt
