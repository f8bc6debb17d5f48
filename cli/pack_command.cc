#include "cli/pack_command.h"

#include <CLI/CLI.hpp>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <thread>

#include "cli/escapes.h"
#include "cli/exit_status.h"
#include "cli/pack_page.h"
#include "cli/pack_run.h"
#include "core/file_table.h"
#include "platform/linux_platform.h"

namespace fs = std::filesystem;

namespace qlrpt {

namespace {

// A pack stopped by Ctrl-C ends as a shell reports a program ended by
// SIGINT.
constexpr int kExitInterrupted = 128 + SIGINT;

volatile std::sig_atomic_t g_stop = 0;

extern "C" void on_interrupt(int) { g_stop = 1; }

void catch_interrupts() {
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: the parent's poll wakes up at once
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
}

int machine_cores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return std::max(1u, std::thread::hardware_concurrency());
}

bool read_all(int fd, void* into, std::size_t n) {
  char* at = static_cast<char*>(into);
  while (n > 0) {
    const ssize_t got = ::read(fd, at, n);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += got;
    n -= static_cast<std::size_t>(got);
  }
  return true;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// A worker process as the parent sees it: it takes client numbers on one
// pipe and answers with a log line per report and a done line per client on
// the other.
constexpr std::size_t kIdle = static_cast<std::size_t>(-1);
constexpr std::string_view kClientDone = "#done";

struct Worker {
  pid_t pid = -1;
  int results = -1;   // read end: the worker's lines
  int commands = -1;  // write end: client numbers; closed when there are no more
  std::size_t client = kIdle;
  std::string pending;  // bytes of a line not yet ended
};

std::string clock_text(double seconds) {
  const long s = static_cast<long>(seconds + 0.5);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%ld:%02ld", s / 60, s % 60);
  return buf;
}

class Progress {
 public:
  Progress(bool quiet, std::size_t total)
      : quiet_(quiet), bar_(::isatty(STDERR_FILENO) == 1), total_(total), start_(std::chrono::steady_clock::now()) {}

  // current: the client started last, still running unless all are done.
  void client_done(const std::string& finished, const std::string& current, std::size_t done,
                   std::size_t failed_reports) {
    if (quiet_) return;
    const double elapsed = seconds();
    const double rate = elapsed > 0 ? static_cast<double>(done) / elapsed : 0;
    const double left = rate > 0 ? static_cast<double>(total_ - done) / rate : 0;
    char tail[96];
    std::snprintf(tail, sizeof tail, "%.1f clients/s, %s left", rate, clock_text(left).c_str());
    if (bar_) {
      constexpr int kWidth = 30;
      const int filled = total_ ? static_cast<int>(kWidth * done / total_) : kWidth;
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

// The worker: runs each client it is given, writing each result as one
// line to results, until the parent closes its commands or an interrupt
// came.
[[noreturn]] void worker_main(const PackSettings& settings, const std::vector<PackClient>& clients, int commands,
                              int results) {
  // A Ctrl-C at the terminal reaches the whole group: the worker finishes
  // the report it is running and starts no other. The flag is the parent's
  // as it was at the fork, so an interrupt between fork and here is kept.
  struct sigaction sa {};
  sa.sa_handler = on_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  PackWorker worker(settings);
  std::uint32_t index = 0;
  while (!g_stop && read_all(commands, &index, sizeof index) && index < clients.size()) {
    // Interrupted while waiting: the client given is not started, and the
    // parent gives it to no one or to another worker.
    if (g_stop) break;
    worker.run(clients[index], [&](const ReportResult& r) { write_all(results, log_line(r) + "\n"); }, g_stop);
    write_all(results, std::string(kClientDone) + "\n");
  }
  ::_exit(0);
}

// The reports a worker that died did not report on: the one it was running
// failed, the later ones were not run.
void fill_after_crash(const PackSettings& settings, const PackClient& client, int status,
                      std::vector<ReportResult>& row, const std::function<void(const ReportResult&)>& log) {
  const std::string how = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")"
                                              : "exit status " + std::to_string(WEXITSTATUS(status));
  bool first = true;
  for (const ReportType* type : settings.reports) {
    bool logged = false;
    for (const ReportResult& r : row) logged = logged || r.report == type->code;
    if (logged) continue;
    ReportResult r{.client = client.id, .report = std::string(type->code), .status = "failed"};
    r.messages.push_back(first ? "The report's run ended abnormally: " + how
                               : "not run: an earlier report of this client ended abnormally");
    first = false;
    row.push_back(r);
    log(r);
  }
  // A file the worker was writing when it died is left only under its
  // temporary name (".part-PID-NAME", or ".NAME.partPID-N" from the export
  // writers); it goes.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(settings.out + "/" + client.id, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(kPartialPrefix) || (name.starts_with(".") && name.find(".part") != std::string::npos))
      fs::remove(e.path(), ec);
  }
}

}  // namespace

PackCommand::PackCommand(CLI::App& app) {
  command_ = app.add_subcommand("pack", "Run every report for many clients: text and PDF, a run log and an index page");
  command_->add_option("CLIENT", clients_, "Client directories");
  command_->add_option("--all", all_, "Every directory below ROOT that holds a client file")->type_name("ROOT");
  command_->add_option("--clients-from", clients_from_, "Client directories, one per line of FILE")->type_name("FILE");
  command_->add_option("--reports", reports_, "Report codes, comma-separated (default: all)")->type_name("LIST");
  command_->add_option("--out", out_, "Directory of the outputs, the run log and index.html (default: pack)")->type_name("DIR");
  command_->add_option("--format", formats_, "Formats, comma-separated: text, pdf, csv, json, html, xlsx (default: text,pdf)")->type_name("LIST");
  command_->add_flag("--print", print_, "Also print each report, as ledgerly request prints it");
  command_->add_option("--jobs", jobs_, "Clients run at once (default: the machine's cores)")
      ->type_name("N")
      ->check(CLI::Range(1, 1024));
  command_->add_option("--set", sets_, "Set a run state field in every request (NAME=VALUE, \\xHH escapes)")
      ->type_name("NAME=VALUE");
  command_->add_option("--account", accounts_, "An account for the transaction detail (DET); repeatable")->type_name("A");
  command_->add_flag("--dry-run", dry_run_, "List the clients and reports, run nothing");
  command_->add_flag("--quiet", quiet_, "No progress on standard error");
  command_->footer(
      "Each report runs in mode P as after OK on its dialog, with the pack's --set fields. Outputs go to\n"
      "OUT/CLIENTID/CODE.txt, .pdf, .csv, .json, .html and OUT/CLIENTID/CLIENTID.xlsx (a sheet per report),\n"
      "the run log to OUT/pack.jsonl, the overview to OUT/index.html.\n"
      "Exit status 0 when every report ran, 3 when one failed, 130 when interrupted.");
}

bool PackCommand::chosen() const { return command_->parsed(); }

int PackCommand::run() const {
  std::string error;
  PackSettings settings;
  settings.out = out_;
  settings.accounts = accounts_;
  settings.formats = parse_formats(formats_, error);
  if (error.empty()) settings.reports = parse_reports(reports_, error);
  for (const std::string& s : sets_) {
    const std::size_t eq = s.find('=');
    const RunStateField* field = eq == std::string::npos ? nullptr : find_run_state_field(s.substr(0, eq));
    if (!field) {
      error = "--set wants NAME=VALUE with a run state field name, not '" + s + "'";
      break;
    }
    settings.settings.emplace_back(field, unescape_bytes(s.substr(eq + 1)));
  }
  std::vector<PackClient> clients;
  if (error.empty()) clients = find_clients(clients_, all_, clients_from_, error);
  // The printer is chosen once, here, as `ledgerly request` chooses it; the
  // workers never ask.
  if (error.empty() && print_ && !dry_run_) {
    LinuxPlatform chooser;
    chooser.interactive = stdin_is_terminal() && stdout_is_terminal();
    settings.print_choice = chooser.get_the_printer(out_);
    if (settings.print_choice.empty()) error = "--print: no printer was chosen (LEDGERLY_PRINTER names one)";
  }
  if (!error.empty()) {
    std::cerr << "ledgerly: " << error << "\n";
    return kExitUsage;
  }

  if (dry_run_) {
    for (const PackClient& c : clients) {
      std::cout << c.id << "  " << c.dir << "  ";
      for (const ReportType* t : settings.reports)
        std::cout << ' ' << t->code << (t->repeats && accounts_.empty() ? " (skipped)" : "");
      std::cout << '\n';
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
  const int log_fd = ::open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (log_fd < 0) {
    std::cerr << "ledgerly: cannot write " << log_path << ": " << std::strerror(errno) << "\n";
    return kExitFailed;
  }

  g_stop = 0;
  catch_interrupts();
  ::signal(SIGPIPE, SIG_IGN);
  const int jobs = jobs_ > 0 ? jobs_ : machine_cores();
  Progress progress(quiet_, clients.size());
  std::vector<std::vector<ReportResult>> results(clients.size());
  std::vector<bool> started(clients.size(), false);
  bool log_failed = false;
  const auto log = [&](const ReportResult& r) {
    // One write per line: a line in the log is whole or absent.
    if (!write_all(log_fd, log_line(r) + "\n")) log_failed = true;
  };

  std::map<int, Worker> workers;  // by results pipe
  std::size_t next = 0, done = 0;
  std::vector<std::size_t> again;  // clients a worker took but never started
  bool forwarded = false;
  const auto left = [&] { return !again.empty() || next < clients.size(); };
  const auto give_next = [&](Worker& w) {
    w.client = kIdle;
    if (!g_stop && left()) {
      const std::size_t client = again.empty() ? next : again.back();
      const std::uint32_t index = static_cast<std::uint32_t>(client);
      if (write_all(w.commands, std::string_view(reinterpret_cast<const char*>(&index), sizeof index))) {
        w.client = client;
        if (again.empty()) {
          ++next;
        } else {
          again.pop_back();
        }
        return;
      }
    }
    if (w.commands >= 0) ::close(w.commands);
    w.commands = -1;
  };
  const auto spawn = [&]() -> bool {
    int to_worker[2], from_worker[2];
    if (::pipe2(to_worker, O_CLOEXEC) != 0) return false;
    if (::pipe2(from_worker, O_CLOEXEC) != 0) {
      ::close(to_worker[0]);
      ::close(to_worker[1]);
      return false;
    }
    std::cout.flush();
    std::cerr.flush();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(to_worker[1]);
      ::close(from_worker[0]);
      for (const auto& [fd, other] : workers) {
        ::close(fd);
        if (other.commands >= 0) ::close(other.commands);
      }
      ::close(log_fd);
      worker_main(settings, clients, to_worker[0], from_worker[1]);
    }
    ::close(to_worker[0]);
    ::close(from_worker[1]);
    if (pid < 0) {
      ::close(to_worker[1]);
      ::close(from_worker[0]);
      return false;
    }
    Worker& w = workers[from_worker[0]];
    w = {pid, from_worker[0], to_worker[1], kIdle, {}};
    give_next(w);
    return true;
  };
  const auto client_finished = [&](std::size_t client) {
    std::size_t failed = 0;
    for (const ReportResult& r : results[client]) failed += r.status == "failed";
    ++done;
    progress.client_done(clients[client].id, clients[std::min(next, clients.size()) - 1].id, done, failed);
  };

  while (true) {
    // As many workers as there are clients left for, up to the jobs.
    while (!g_stop && workers.size() < static_cast<std::size_t>(jobs) && left())
      if (!spawn()) break;
    if (workers.empty()) break;
    if (g_stop && !forwarded) {
      for (auto& [fd, w] : workers) {
        ::kill(w.pid, SIGINT);
        if (w.client == kIdle && w.commands >= 0) {
          ::close(w.commands);
          w.commands = -1;
        }
      }
      forwarded = true;
    }

    std::vector<pollfd> fds;
    for (const auto& [fd, w] : workers) fds.push_back({fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), 500) < 0) continue;  // interrupted: the loop sees the flag
    for (const pollfd& p : fds) {
      if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
      Worker& w = workers[p.fd];
      char buf[65536];
      const ssize_t n = ::read(p.fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) {
        w.pending.append(buf, static_cast<std::size_t>(n));
        for (std::size_t end; (end = w.pending.find('\n')) != std::string::npos;) {
          const std::string line = w.pending.substr(0, end);
          w.pending.erase(0, end + 1);
          if (w.client == kIdle) continue;
          if (line == kClientDone) {
            client_finished(w.client);
            give_next(w);
            continue;
          }
          const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
          if (j.is_discarded()) continue;
          // The worker's line goes to the log as it came, in one write.
          if (!write_all(log_fd, line + "\n")) log_failed = true;
          results[w.client].push_back(result_from_json(j));
        }
        continue;
      }
      // The worker has ended: after its last client, or in the middle of one.
      int status = 0;
      while (::waitpid(w.pid, &status, 0) < 0 && errno == EINTR) {
      }
      ::close(p.fd);
      if (w.commands >= 0) ::close(w.commands);
      const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      if (w.client != kIdle && clean && results[w.client].empty()) {
        if (!g_stop) again.push_back(w.client);
      } else if (w.client != kIdle) {
        if (!clean) fill_after_crash(settings, clients[w.client], status, results[w.client], log);
        client_finished(w.client);
      }
      workers.erase(p.fd);
    }
  }
  progress.finish();
  ::close(log_fd);

  const bool interrupted = g_stop != 0;
  const PackTotals totals = pack_totals(results, progress.seconds(), interrupted);
  const std::string page = index_page(clients, settings.reports, results, totals);
  const std::string page_error = write_whole_file(out_ + "/index.html", page);
  write_summary(std::cout, totals);
  if (!page_error.empty()) std::cerr << "ledgerly: cannot write " << page_error << "\n";
  if (log_failed) std::cerr << "ledgerly: the run log " << log_path << " could not be written whole\n";
  if (interrupted) return kExitInterrupted;
  return totals.failed > 0 || log_failed || !page_error.empty() ? kExitFailed : kExitDone;
}

}  // namespace qlrpt
