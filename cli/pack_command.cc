/*
 * Turns the parsed command line into one batch job, runs it and accounts for the result. The
 * options are checked and gathered into a BatchJob first, with one error string carrying a problem
 * forward, and the output folder is not made until that string has been found empty. A dry run
 * prints its plan and stops. A real run opens the run log and gives run_batch two callbacks, one
 * that appends each result to the log and one that moves the progress display on. What run_batch
 * returns then feeds the index page, the summary and the exit status.
 */
#include "cli/pack_command.h"

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "batch/batch_job.h"
#include "batch/client_run.h"
#include "batch/headless_platform.h"
#include "batch/index_page.h"
#include "batch/run_log.h"
#include "batch/whole_file.h"
#include "batch/worker_pool.h"
#include "cli/escapes.h"
#include "cli/exit_status.h"
#include "cli/interrupts.h"
#include "core/file_table.h"
#include "platform/linux_platform.h"

namespace fs = std::filesystem;

namespace qlrpt {

namespace {

// Counts the CPUs this process may be scheduled on, not those fitted: a run bound to 4 of 16 cores
// gets 4. hardware_concurrency is the fallback when the affinity call fails, and as it may answer
// 0, both ways have a floor of one.
int machine_cores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}


// Rounds to the nearest second and never carries into hours: 89.6 gives "1:30" and 3725 gives
// "62:05".
std::string clock_text(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

// Shows how far the run has come: on a terminal one line is redrawn in place, elsewhere each
// finished client gets a line of its own. The clock starts in the constructor, so the object
// belongs right before the batch; seconds() also supplies the run's total time.
class Progress {
 public:
  Progress(bool quiet, std::size_t total)
      : quiet_(quiet), bar_(::isatty(STDERR_FILENO) == 1), total_(total), start_(std::chrono::steady_clock::now()) {}

  // current: the client started last, still running unless all are done.
  void client_done(const std::string& finished, const std::string& current, std::size_t done,
                   std::size_t failed_reports) {
    if (quiet_) return;
    const double elapsed = seconds();
    // The rate is the average since the start. With 10 of 40 clients done after 20 s it is 0.5
    // clients/s, and the 30 left give "1:00". Both divisions are guarded, so a zero time or rate
    // shows as 0.
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
    char tail[96];
    std::snprintf(tail, sizeof tail, "%.1f clients/s, %s left", rate, clock_text(left).c_str());
    if (bar_) {
      constexpr int kWidth = 30;
      // The integer division rounds down, so 7 of 20 fills 10 of the 30 cells and the bar is full
      // only when the last client is done. An empty run counts as full, which also avoids dividing
      // by zero.
      const int filled = total_ ? static_cast<int>(kWidth * done / total_) : kWidth;
      // The carriage return and the erase sequence clear the old line first, or a shorter text
      // would leave the end of a longer one standing. No newline follows, hence the explicit flush
      // and the need for finish().
      std::string line = "\r\x1b[K[" + std::string(filled, '#') + std::string(kWidth - filled, '.') + "] " +
                         std::to_string(done) + "/" + std::to_string(total_) + " " + current + "  " + tail;
      std::cerr << line << std::flush;
    } else {
      std::cerr << "pack: " << done << "/" << total_ << " " << finished
                << (failed_reports ? " (" + std::to_string(failed_reports) + " failed)" : std::string()) << ", " << tail
                << '\n';
    }
  }
  void finish() {
    if (!quiet_ && bar_) std::cerr << '\n';
  }
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  bool quiet_, bar_;
  std::size_t total_;
  std::chrono::steady_clock::time_point start_;
};

// The page's account of the run: its day and what it was asked for.
PackRunInfo run_info(const BatchJob& job, const std::string& formats, const std::vector<std::string>& sets,
                     const std::string& rerun) {
  const CalendarDate today = LinuxPlatform().today();
  char date[16];
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
  std::string options = "reports";
  // The first code follows a blank and the others a comma.
  for (std::size_t i = 0; i < job.reports.size(); ++i) options += (i ? "," : " ") + std::string(job.reports[i]->code);
  options += "; formats " + formats;
  // The journal syntax has a default, so it is named only when a journal was asked for.
  if (job.formats.journal) options += " (" + std::string(journal_format_name(job.formats.journal_format)) + ")";
  for (const std::string& a : job.accounts) options += "; account " + a;
  for (const std::string& s : sets) options += "; set " + s;
  if (!job.print_choice.empty()) options += "; printed";
  if (!rerun.empty()) options += "; run again from " + rerun;
  return {date, options};
}

}  // namespace

// The options are bound to the members by reference and filled in while app parses, so this object
// must stay where it is until parsing is over.
PackCommand::PackCommand(CLI::App& app) {
  command_ = app.add_subcommand("pack", "Run every report for many clients: text and PDF, a run log and an index page");
  command_->add_option("CLIENT", clients_, "Client directories");
  command_->add_option("--all", all_, "Every directory below ROOT that holds a client file")->type_name("ROOT");
  command_->add_option("--clients-from", clients_from_, "Client directories, one per line of FILE")->type_name("FILE");
  command_->add_option("--reports", reports_, "Report codes, comma-separated (default: all)")->type_name("LIST");
  command_->add_option("--out", out_, "Directory of the outputs, the run log and index.html (default: pack)")->type_name("DIR");
  command_->add_option("--format", formats_, "Formats, comma-separated: text, prn, pdf, csv, json, html, xlsx, journal (default: text,pdf)")->type_name("LIST");
  command_->add_option("--journal-format", journal_format_, "The journal's syntax: hledger, ledger or beancount (default: hledger)")
      ->type_name("F");
  command_->add_option("--rerun", rerun_, "Run again only the clients whose reports failed or did not run in the run log FILE")
      ->type_name("FILE");
  command_->add_flag("--print", print_, "Also print each report, as ledgerly request prints it");
  // The range check keeps 0 out of the user's reach, so a jobs_ of 0 can only mean that the option
  // was not given.
  command_->add_option("--jobs", jobs_, "Clients run at once (default: the machine's cores)")
      ->type_name("N")
      ->check(CLI::Range(1, 1024));
  command_->add_option("--set", sets_, "Set a run state field in every request (NAME=VALUE, \\xHH escapes)")
      ->type_name("NAME=VALUE");
  command_->add_option("--account", accounts_, "An account for the transaction detail (DET); repeatable")->type_name("A");
  command_->add_flag("--dry-run", dry_run_, "List the clients, their reports and the client files each writes back; run nothing");
  command_->add_flag("--quiet", quiet_, "No progress on standard error");
  command_->footer(
      "Each report runs in mode P as after OK on its dialog, with the pack's --set fields. Outputs go to\n"
      "OUT/CLIENTID/CODE-YYYY-MM.txt (plain text), .prn (the printer's bytes), .pdf, .csv, .json, .html, with the\n"
      "period of the report date; OUT/CLIENTID/CLIENTID-YYYY-MM.xlsx (a sheet per report) and .journal (the books);\n"
      "the run log to OUT/pack.jsonl, the overview to OUT/index.html. A named folder without a client file fails.\n"
      "Exit status 0 when every report ran, 3 when one failed, 130 when interrupted (143 by SIGTERM).");
}

bool PackCommand::chosen() const { return command_->parsed(); }

int PackCommand::run() const {
  // From the start: a signal before the run log is made makes nothing.
  InterruptCatch interrupt;
  std::string error;
  BatchJob job;
  job.out = out_;
  job.accounts = accounts_;
  job.lock_wait_ms = LinuxPlatform().lock_wait_ms();
  job.formats = parse_formats(formats_, error);
  // An earlier error from the formats is kept: a bad syntax name then matches neither branch, and
  // journal_format stays at its default.
  if (const auto journal = parse_journal_format(journal_format_); !journal && error.empty())
    error = "--journal-format: no syntax '" + journal_format_ + "' (hledger, ledger, beancount)";
  else if (journal)
    job.formats.journal_format = *journal;
  if (error.empty()) job.reports = parse_reports(reports_, error);
  for (const std::string& s : sets_) {
    const std::size_t eq = s.find('=');
    // The split is at the first '=', so NAME=a=b sets NAME to "a=b". A missing '=' and an unknown
    // name both end as a null field and share one message.
    const RunStateField* field = eq == std::string::npos ? nullptr : find_run_state_field(s.substr(0, eq));
    if (!field) {
      error = "--set wants NAME=VALUE with a run state field name, not '" + s + "'";
      break;
    }
    job.settings.emplace_back(field, unescape_bytes(s.substr(eq + 1)));
  }
  if (error.empty() && rerun_.empty()) job.clients = find_clients(clients_, all_, clients_from_, error);
  // The log is read before this run's own replaces it.
  if (error.empty() && !rerun_.empty()) {
    const std::optional<std::string> log = read_whole_file(rerun_);
    std::vector<BatchClient> given;
    if (!log) error = "--rerun: cannot read " + rerun_;
    else if (!clients_.empty() || !all_.empty() || !clients_from_.empty()) given = find_clients(clients_, all_, clients_from_, error);
    // given stays empty unless clients were named as well. job.reports has to be parsed by now,
    // since the choice depends on it.
    if (error.empty()) job.clients = clients_to_rerun(*log, given, job.reports);
    // Nothing left to run counts as success, and returning here leaves the old log as it was and
    // asks for no printer.
    if (error.empty() && job.clients.empty()) {
      std::cout << "nothing to run again: every report in " << rerun_ << " ran\n";
      return kExitDone;
    }
  }
  // The printer is chosen once, here, as `ledgerly request` chooses it; the
  // workers never ask.
  if (error.empty() && print_ && !dry_run_) {
    LinuxPlatform chooser;
    // A question can be put only when both its text and the answer go through a terminal.
    chooser.interactive = stdin_is_terminal() && stdout_is_terminal();
    job.print_choice = chooser.get_the_printer(out_);
    if (job.print_choice.empty()) error = "--print: no printer was chosen (LEDGERLY_PRINTER names one)";
  }
  // Every usage error leaves here, so the code below can take the job as complete.
  if (!error.empty()) {
    std::cerr << "ledgerly: " << error << "\n";
    return kExitUsage;
  }

  if (dry_run_) {
    LinuxPlatform base;
    HeadlessPlatform quiet(base);
    for (const BatchClient& c : job.clients) {
      std::cout << c.id << "  " << c.dir << '\n';
      const std::vector<Finding> found = client_findings(c.dir);
      // A folder without a client file is only noted in a dry run: the list goes on and the exit
      // status stays 0.
      if (!found.empty() && found.front().reason == Finding::Reason::no_client) {
        std::cout << "  no client here (no CLIENT file)\n";
        continue;
      }
      for (const ReportType* t : job.reports) {
        std::string line = "  " + std::string(t->code);
        if (t->repeats && accounts_.empty()) {
          line += " (skipped)";
        } else if (const std::vector<std::string> files = planned_writebacks(quiet, job, c, *t); !files.empty()) {
          // Pads the line to a fixed column: "  DET" grows from 5 characters to 10. resize would
          // cut a longer line, so codes must keep within 8 characters.
          line.resize(10, ' ');
          line += "writes back";
          for (const std::string& f : files) line += " " + f;
        }
        std::cout << line << '\n';
      }
    }
    return kExitDone;
  }

  std::error_code ec;
  fs::create_directories(out_, ec);
  if (ec) {
    std::cerr << "ledgerly: cannot make the folder " << out_ << ": " << error_reason(ec.value()) << "\n";
    return kExitFailed;
  }
  const std::string log_path = out_ + "/pack.jsonl";
  // The last look at the signal before the log is opened: one caught up to here leaves an earlier
  // run's log in place.
  if (interrupt.caught()) return interrupt.exit_status();
  RunLog log;
  if (!log.open(log_path, error)) {
    std::cerr << "ledgerly: cannot write " << error << "\n";
    return kExitFailed;
  }

  ::signal(SIGPIPE, SIG_IGN);
  const int jobs = jobs_ > 0 ? jobs_ : machine_cores();
  Progress progress(quiet_, job.clients.size());
  std::vector<std::string> unlogged;  // "CLIENTID CODE" of each result the log could not take
  std::size_t done = 0, latest = 0;  // latest: the client heard of last, still running unless all are done
  // Indexed like job.clients, as are the client numbers both callbacks receive.
  std::vector<std::size_t> failed_reports(job.clients.size(), 0);
  BatchEvents events;
  // The callbacks hold references to the locals above, which must therefore outlive run_batch. A
  // line the log cannot take does not stop the run; it is remembered for the summary and makes the
  // exit status 3.
  events.report_done = [&](std::size_t client, const ReportResult& r, const std::string& line) {
    latest = client;
    failed_reports[client] += r.status == ReportStatus::failed;
    if (!log.append(line)) unlogged.push_back(r.client + " " + r.report);
  };
  events.client_done = [&](std::size_t client) {
    // Counted before the display is called, so that the rate and the bar include the client just
    // finished.
    ++done;
    progress.client_done(job.clients[client].id, job.clients[latest].id, done, failed_reports[client]);
  };
  const BatchRun run = run_batch(job, jobs, events, interrupt.flag());
  progress.finish();
  log.close();

  const bool interrupted = run.interrupted;
  // Totals, page and summary are made after an interruption too, from the results that had
  // arrived.
  PackTotals totals = pack_totals(job.clients, job.reports.size(), run.results, progress.seconds(), interrupted);
  totals.unlogged = unlogged;
  const bool log_failed = !unlogged.empty();
  const std::string page = index_page(job.clients, job.reports, run.results, totals, run_info(job, formats_, sets_, rerun_));
  const std::string page_error = write_whole_file(out_ + "/index.html", page);
  write_summary(std::cout, totals);
  if (!page_error.empty()) std::cerr << "ledgerly: cannot write " << page_error << "\n";
  if (log_failed)
    std::cerr << "ledgerly: the run log " << log_path << " could not record " << unlogged.size()
              << (unlogged.size() == 1 ? " report" : " reports") << " (named in the summary)\n";
  // An interruption outranks failed reports: the status is the signal's even when some reports
  // failed.
  if (interrupted) return interrupt.exit_status();
  // The conditional binds last, so any one of the three conditions gives kExitFailed. A lost log
  // line or index page counts as a failure even when every report ran.
  return totals.failed > 0 || log_failed || !page_error.empty() ? kExitFailed : kExitDone;
}

}  // namespace qlrpt
