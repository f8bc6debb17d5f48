/*
 * Holds the help texts on exit statuses and environment variables, and the checks made around a
 * run. Beforehand, environment_problem reports the first unusable variable it meets, and
 * client_is_here or check_client turn what client_findings returns into lines on standard error. A
 * finding that is not a warning makes either of them return false. After a run,
 * take_statement_config_warning takes the note of a missing configuration out of the context's
 * outcome.
 */
#include "cli/exit_status.h"

#include <utility>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "batch/batch_job.h"
#include "core/run_context.h"
#include "platform/linux_platform.h"
#include "print/pdf_render.h"

namespace qlrpt {

const char* const kExitStatusHelp =
    "Exit status:\n"
    "  0   done as asked: the report was made and delivered (a chosen \"do not print\" included)\n"
    "  1   cancelled by the user (a DET chain that ran an account before its Cancel is 0)\n"
    "  2   usage: an unknown subcommand, report code, control id or option, or a bad value in an\n"
    "      environment variable the command reads\n"
    "  3   the run failed: no such client, the report not written whole or ended by its own error\n"
    "      message, an account the report refused, the viewer or printer failed or could not be\n"
    "      reached, nothing printed although printing was asked, no PDF made; check found\n"
    "      something; filedate found no file; demo met a client already there\n"
    "  75  the client stayed busy: another run held its files past the wait\n"
    "  130  interrupted by Ctrl-C (143 by SIGTERM): export and pack remove what they were making\n";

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
    "  LEDGERLY_LOCK_WAIT  seconds a run waits for a client another run holds (default: 10)\n"
    "  CUPS_SERVER         the print service printing goes to (a host or a socket path)\n"
    "  PAGER               pager of screen reports\n"
    "  NO_COLOR            set: screen reports without colour\n";

namespace {

// The last %c catches text after the day: for 2026-11-30x sscanf returns 4 instead of 3. The
// length test refuses unpadded parts, so 2026-1-5 fails although it scans as three numbers.
bool is_date(const std::string& text) {
  int y = 0, m = 0, d = 0;
  char end = 0;
  return std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &end) == 3 && m >= 1 && m <= 12 && d >= 1 &&
         d <= 31 && text.size() == 10;
}

}  // namespace

std::optional<std::string> environment_problem(const Environment& environment) {
  // An empty value passes here and in the two tests below; only text that is there but unusable is
  // a problem.
  if (const std::string v = environment.get("LEDGERLY_TODAY"); !v.empty() && !is_date(v))
    return "LEDGERLY_TODAY=" + v + " is not a date YYYY-MM-DD";
  if (const std::string v = environment.get("LEDGERLY_PAPER"); !v.empty() && !print::paper_named(v))
    return "LEDGERLY_PAPER=" + v + " is not a paper ledgerly knows (letter, a4)";
  if (const std::string v = environment.get("LEDGERLY_LOCK_WAIT"); !v.empty() && !lock_wait_from(v))
    return "LEDGERLY_LOCK_WAIT=" + v + " is not a number of seconds from 0 to 86400";
  return std::nullopt;
}

// Stops at the first finding that is not a warning and passes over warnings without printing them;
// check_client is the one that shows them.
bool client_is_here(const std::string& client) {
  for (const Finding& f : client_findings(client))
    if (f.kind != Finding::Kind::warning) {
      std::cerr << "ledgerly: " << f.text << "\n";
      return false;
    }
  return true;
}

// Goes through all findings without an early return, so the user sees each problem in one go and
// the context receives the full list, errors included.
bool check_client(RunContext& ctx, const std::string& client, std::string_view code) {
  bool there = true;
  for (const Finding& f : client_findings(client, code)) {
    if (f.kind == Finding::Kind::warning) {
      std::cerr << "ledgerly: warning: " << f.text << "\n";
    } else {
      std::cerr << "ledgerly: " << f.text << "\n";
      there = false;
    }
    ctx.add_finding(f);
  }
  return there;
}

std::string take_statement_config_warning(RunContext& ctx) {
  // The message is built from the outcome, so it has to be made before the next line clears the
  // name.
  const std::string warning = statement_config_warning(ctx.outcome());
  ctx.outcome().missing_statement_config.clear();
  return warning;
}

}  // namespace qlrpt
