#include "batch/worker_pool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>

#include "batch/whole_file.h"
#include "core/output_file.h"
#include "core/temporary_files.h"

namespace fs = std::filesystem;

namespace qlrpt {

namespace {

// The stop flag a worker's own signal handler sets: the pool's, as it was
// at the fork, so that an interrupt between fork and handler is kept.
volatile std::sig_atomic_t* g_worker_stop = nullptr;

extern "C" void on_worker_interrupt(int) {
  if (g_worker_stop) *g_worker_stop = 1;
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


// A worker process as the pool sees it: it takes client numbers on one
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

// The worker: runs each client it is given, writing each result as one
// line to results, until the pool closes its commands or an interrupt came.
[[noreturn]] void worker_main(const BatchJob& job, int commands, int results, volatile std::sig_atomic_t& stop) {
  // A Ctrl-C at the terminal reaches the whole group: the worker finishes
  // the report it is running and starts no other.
  g_worker_stop = &stop;
  struct sigaction sa {};
  sa.sa_handler = on_worker_interrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  ClientRun run(job);
  std::uint32_t index = 0;
  while (!stop && read_all(commands, &index, sizeof index) && index < job.clients.size()) {
    // Interrupted while waiting: the client given is not started, and the
    // pool gives it to no one or to another worker.
    if (stop) break;
    run.run(job.clients[index], [&](const ReportResult& r) { write_all(results, log_line(r) + "\n"); }, stop);
    write_all(results, std::string(kClientDone) + "\n");
  }
  // _exit runs no destructor: whatever is still under a temporary name goes
  // here.
  remove_temporaries();
  ::_exit(0);
}

std::string how_it_ended(int status) {
  if (WIFSIGNALED(status))
    return "signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

// The reports a lost worker did not report on: the one it was running
// failed, the later ones were not run.
std::vector<ReportResult> lost_reports(const BatchJob& job, const BatchClient& client, const std::string& how,
                                       const std::vector<ReportResult>& row) {
  std::vector<ReportResult> lost;
  bool first = true;
  for (const ReportType* type : job.reports) {
    bool logged = false;
    for (const ReportResult& r : row) logged = logged || r.report == type->code;
    if (logged) continue;
    const std::string text = first ? "The report's run ended abnormally: " + how
                                   : "not run: an earlier report of this client ended abnormally";
    // The client's name and period, when a report of it got that far.
    ReportResult r{.client = client.id, .folder = client.dir, .name = row.empty() ? "" : row.front().name,
                   .period = row.empty() ? "" : row.front().period, .report = std::string(type->code),
                   .status = ReportStatus::failed};
    r.findings.push_back({Finding::Kind::error, Finding::Reason::worker_lost, {}, text});
    r.messages.push_back(text);
    first = false;
    lost.push_back(std::move(r));
  }
  // A file the worker was writing when it died is left only under its
  // temporary name (".NAME.partPID-XXXXXX"); it goes.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(job.out + "/" + client.id, ec)) {
    const std::string name = e.path().filename().string();
    if (name.starts_with(".") && name.find(".part") != std::string::npos)
      fs::remove(e.path(), ec);
  }
  return lost;
}

}  // namespace

BatchRun run_batch(const BatchJob& job, int jobs, const BatchEvents& events, volatile std::sig_atomic_t& stop) {
  BatchRun run;
  run.results.resize(job.clients.size());
  const std::size_t clients = job.clients.size();
  const auto report = [&](std::size_t client, ReportResult r, const std::string& line) {
    if (events.report_done) events.report_done(client, r, line);
    run.results[client].push_back(std::move(r));
  };
  const auto client_done = [&](std::size_t client) {
    if (events.client_done) events.client_done(client);
  };

  std::map<int, Worker> workers;  // by results pipe
  std::size_t next = 0;
  std::vector<std::size_t> again;        // clients a worker took but never started
  std::vector<int> retries(clients, 0);  // how often each was given again
  bool forwarded = false;
  const auto left = [&] { return !again.empty() || next < clients; };
  const auto give_next = [&](Worker& w) {
    w.client = kIdle;
    if (!stop && left()) {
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
      worker_main(job, to_worker[0], from_worker[1], stop);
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
  const auto lost = [&](std::size_t client, const std::string& how) {
    if (events.worker_lost) events.worker_lost(client, how);
    for (ReportResult& r : lost_reports(job, job.clients[client], how, run.results[client])) {
      const std::string line = log_line(r);
      report(client, std::move(r), line);
    }
    client_done(client);
  };

  while (true) {
    // As many workers as there are clients left for, up to the jobs.
    while (!stop && workers.size() < static_cast<std::size_t>(std::max(jobs, 1)) && left())
      if (!spawn()) break;
    if (workers.empty()) break;
    if (stop && !forwarded) {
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
            client_done(w.client);
            give_next(w);
            continue;
          }
          const nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
          if (j.is_discarded()) continue;
          report(w.client, result_from_json(j), line);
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
      const std::size_t client = w.client;
      workers.erase(p.fd);
      if (client == kIdle) continue;
      if (clean && run.results[client].empty()) {
        // Taken and never started: another worker takes it, a bounded
        // number of times.
        if (stop) continue;
        if (retries[client]++ < kClientRetries)
          again.push_back(client);
        else
          lost(client, "no worker started it (" + std::to_string(kClientRetries + 1) + " tries)");
      } else if (!clean) {
        lost(client, how_it_ended(status));
      } else {
        client_done(client);
      }
    }
  }
  run.interrupted = stop != 0;
  return run;
}

}  // namespace qlrpt
