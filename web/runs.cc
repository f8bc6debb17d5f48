/*
 * Runs reports and month-end packs for the web server and brings each outcome down to a RunStatus
 * and a message. view_report and export_report work inside the server's process through the export
 * code; printed_report, print_report and start_pack turn the request into arguments and start the
 * program as a child through spawn. Output goes to files in a Scratch folder, which is deleted
 * when the function returns, so results are read into memory first. start_pack alone returns while
 * its child still runs, and SpawnedPack then looks after that child.
 */
#include "web/runs.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/client_lock.h"
#include "core/run_context.h"
#include "batch/export_run.h"
#include "batch/whole_file.h"
#include "core/quiet_platform.h"

namespace qlrpt::web {

namespace {

namespace fs = std::filesystem;

// The program's exit statuses the runs below tell apart.
constexpr int kExitUsage = 2;
constexpr int kExitBusy = 75;

// A file that cannot be read gives the same empty string as an empty file.
std::string read_file(const std::string& path) { return read_whole_file(path).value_or(std::string()); }

// A folder of the server's scratch area, removed with its contents.
class Scratch {
 public:
  // dir_ stays empty until make succeeds, so after a failed make nothing is removed. The
  // error-code overload is used so that a failed removal does not throw from the destructor.
  ~Scratch() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  // False with the failure in r when the folder cannot be made.
  template <typename Result>
  bool make(const std::string& parent, Result& r) {
    // mkdtemp replaces the six Xs in place, so after the call pattern is the path of the new
    // folder.
    std::string pattern = (fs::path(parent) / "run-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      r.status = RunStatus::kFailed;
      r.message = "cannot make a scratch folder in " + parent;
      return false;
    }
    dir_ = pattern;
    return true;
  }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

// The regular files of a folder, name to bytes.
std::map<std::string, std::string> folder_files(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  // A folder that cannot be opened gives an empty map, and subfolders are left out.
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    std::error_code kind;
    if (e.is_regular_file(kind)) files[e.path().filename().string()] = read_file(e.path().string());
  }
  return files;
}

// The client's files copied into scratch/client under the client's lock,
// so that the copy is one state of the books; the statement
// configurations of the home into scratch/home.
RunStatus copy_client(Platform& platform, const std::string& client, int lock_wait_ms, const Scratch& scratch,
                      std::string& message) {
  QuietPlatform quiet(platform);
  RunContext locker(quiet);
  locker.set_lock_wait_ms(lock_wait_ms);
  // The lock is held until this function returns, so it covers the whole copy, and the run that
  // follows on the copy does not hold up other programs.
  const ClientLock lock(locker, client);
  if (lock.refused()) {
    message = "another program holds this client's lock";
    return RunStatus::kBusy;
  }
  std::error_code ec;
  fs::create_directory(scratch.dir() + "/client", ec);
  fs::create_directory(scratch.dir() + "/home", ec);
  for (const auto& [name, bytes] : folder_files(client)) {
    std::ofstream out(scratch.dir() + "/client/" + name, std::ios::binary);
    out << bytes;
    if (!out) {
      message = "cannot copy the client's files";
      return RunStatus::kFailed;
    }
  }
  std::error_code none;
  const std::string home = platform.home_directory();
  // An empty home directory means the working directory. Only files whose names start with
  // QLCONFIG.F are taken.
  for (const fs::directory_entry& e : fs::directory_iterator(home.empty() ? "." : home, none))
    if (e.is_regular_file(none) && e.path().filename().string().starts_with("QLCONFIG.F"))
      fs::copy_file(e.path(), fs::path(scratch.dir()) / "home" / e.path().filename(), none);
  return RunStatus::kDone;
}

// Format and output are left at their defaults; export_report sets them itself.
ExportRequest export_request(const ProgramPaths& paths, const RunRequest& request) {
  ExportRequest r;
  r.client = request.client;
  r.code = request.code;
  r.actions = request.actions;
  r.accounts = request.accounts;
  r.lock_wait_ms = paths.lock_wait_ms;
  return r;
}

// kFailed and kInterrupted leave the switch and share the return below, as would a value outside
// the enumeration.
RunStatus status_of(ExportResult::Status s) {
  switch (s) {
    case ExportResult::kDone: return RunStatus::kDone;
    case ExportResult::kUsage: return RunStatus::kRefused;
    case ExportResult::kBusy: return RunStatus::kBusy;
    case ExportResult::kFailed:
    case ExportResult::kInterrupted: break;
  }
  return RunStatus::kFailed;
}

// The program started with args (never through a shell), its standard
// input empty and its output into output_file; its pid, or -1.
pid_t spawn(const ProgramPaths& paths, const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& output_file) {
  std::vector<char*> argv;
  // argv and envp hold pointers into the strings of all and env, so neither vector may change
  // between here and posix_spawn. The program's path comes first, as argv[0].
  std::vector<std::string> all{paths.program};
  all.insert(all.end(), args.begin(), args.end());
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env = environment;
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // File actions run in the order they were added: standard output must be open on the file before
  // standard error is made a copy of it, so that both end in output_file.
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  // The server blocks its stop signals in every thread; the program gets
  // them back.
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // A signal the parent ignores stays ignored across exec, so these are set back to their default
  // action. stop() of a pack relies on SIGINT reaching the program.
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  // Without these flags posix_spawn would disregard both signal sets.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  // posix_spawn returns the error number instead of setting errno, and pid holds a child only when
  // it returns 0. PATH is not searched, so the program must be given as a path.
  const int rc = ::posix_spawn(&pid, paths.program.c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return rc == 0 ? pid : -1;
}

// Blocks until the child ends, and waits again when a signal interrupts the call. A child ended by
// a signal gives 128 plus its number, as shells do: SIGINT, 2, gives 130. A failing waitpid gives
// -1.
int wait_for(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// The dialog's actions as the request subcommand's options.
std::vector<std::string> dialog_arguments(const RunRequest& request) {
  // The actions keep their order, and each value is an argument of its own, so spaces need no
  // quoting: text "a b" typed into box 5 becomes "--type" and "5=a b".
  std::vector<std::string> args;
  for (const DialogAction& a : request.actions) {
    if (a.kind == DialogAction::Kind::kType) {
      args.push_back("--type");
      args.push_back(std::to_string(a.id) + "=" + a.text);
    } else if (a.kind == DialogAction::Kind::kClick) {
      args.push_back("--click");
      args.push_back(std::to_string(a.id));
    }
  }
  for (const std::string& account : request.accounts) {
    args.push_back("--account");
    args.push_back(account);
  }
  return args;
}

// The last line the program wrote, without its "ledgerly: ".
std::string last_line(const std::string& output) {
  // Trailing newlines go first, or the last line would be empty. "x\nledgerly: no data\n" gives
  // "no data"; the prefix is 10 characters long. Empty output gives an empty message.
  std::string text = output;
  while (!text.empty() && text.back() == '\n') text.pop_back();
  const std::size_t nl = text.rfind('\n');
  std::string line = nl == std::string::npos ? text : text.substr(nl + 1);
  if (line.starts_with("ledgerly: ")) line.erase(0, 10);
  return line;
}

// Starts the program and blocks until it ends. On exit status 0 the result is returned as
// constructed, which printed_report takes as done; bytes is left for the caller to fill.
FileResult request_run(const ProgramPaths& paths, std::vector<std::string> args, const std::vector<std::string>& environment,
                       const std::string& output_file) {
  FileResult r;
  const pid_t pid = spawn(paths, args, environment, output_file);
  if (pid < 0) {
    r.status = RunStatus::kFailed;
    r.message = "cannot start " + paths.program;
    return r;
  }
  const int rc = wait_for(pid);
  if (rc == 0) return r;
  // The program's last line of output serves as the reason, so it is read only when the run did
  // not succeed.
  r.status = rc == kExitBusy ? RunStatus::kBusy : rc == kExitUsage ? RunStatus::kRefused : RunStatus::kFailed;
  r.message = last_line(read_file(output_file));
  return r;
}

// The environment with HOME replaced.
std::vector<std::string> with_home(const std::vector<std::string>& environment, const std::string& home) {
  // Every HOME entry is dropped before the new one is added, so the program finds exactly one.
  std::vector<std::string> env;
  for (const std::string& e : environment)
    if (!e.starts_with("HOME=")) env.push_back(e);
  env.push_back("HOME=" + home);
  return env;
}

// A running pack: a thread of its own waits for the child, so finished() and exit_status() answer
// without blocking. Destroying the object while the child runs interrupts it and waits for its
// end.
class SpawnedPack final : public PackRun {
 public:
  explicit SpawnedPack(pid_t pid) : pid_(pid) {
    // status_ is stored before finished_, so whoever sees finished() true also gets the final exit
    // status. The thread starts in the constructor's body, when all the members it uses have been
    // initialised.
    waiter_ = std::thread([this] {
      status_ = wait_for(pid_);
      finished_ = true;
    });
  }
  ~SpawnedPack() override { stop(); }
  bool finished() const override { return finished_; }
  int exit_status() const override { return status_; }
  void stop() override {
    // After the first stop has joined the thread, a further call, such as the destructor's, does
    // nothing.
    if (!waiter_.joinable()) return;
    if (!finished_) ::kill(pid_, SIGINT);
    waiter_.join();
  }

 private:
  pid_t pid_;
  std::atomic<bool> finished_{false};
  std::atomic<int> status_{0};
  std::thread waiter_;
};

}  // namespace

// Needs neither a child process nor a scratch folder: the document is collected in memory and
// moved into the result.
ViewResult view_report(Platform& platform, const ProgramPaths& paths, const RunRequest& request) {
  ExportResult run = collect_export(platform, export_request(paths, request));
  ViewResult r;
  r.status = status_of(run.status);
  r.message = run.message;
  r.document = std::move(run.document);
  return r;
}

FileResult export_report(Platform& platform, const ProgramPaths& paths, const RunRequest& request, ExportFormat format) {
  FileResult r;
  Scratch out;
  if (!out.make(paths.scratch, r)) return r;
  ExportRequest e = export_request(paths, request);
  e.format = format;
  e.output = out.dir() + "/export";
  // Takes what run_export writes to its stream, which is not used here; the reason for a failure
  // comes from run.message.
  std::ostringstream unused;
  const ExportResult run = run_export(platform, e, unused);
  r.status = status_of(run.status);
  r.message = run.message;
  if (r.status == RunStatus::kDone) r.bytes = read_file(e.output);
  return r;
}

// Runs the report on a copy of the client, so that files the program rewrites are the copy's and
// the client's own stay as they were. The lock is needed only for copying.
FileResult printed_report(Platform& platform, const ProgramPaths& paths, const RunRequest& request, Printed form,
                          std::vector<std::string>* rewritten) {
  FileResult r;
  Scratch scratch;
  if (!scratch.make(paths.scratch, r)) return r;
  r.status = copy_client(platform, request.client, paths.lock_wait_ms, scratch, r.message);
  if (r.status != RunStatus::kDone) return r;
  const std::string client = scratch.dir() + "/client";
  // What the run rewrites is told by the files before and after it, read
  // only when asked for.
  std::map<std::string, std::string> before;
  if (rewritten) before = folder_files(client);
  // The ending of this name is the only difference between the two forms in what the program is
  // given.
  const std::string output = scratch.dir() + (form == Printed::kPdf ? "/report.pdf" : "/report.txt");
  std::vector<std::string> args{"request", client, request.code, "-o", output};
  for (std::string& a : dialog_arguments(request)) args.push_back(std::move(a));
  // HOME points into the scratch folder, where copy_client put the statement configurations.
  r = request_run(paths, args, with_home(paths.environment, scratch.dir() + "/home"), scratch.dir() + "/messages");
  if (r.status != RunStatus::kDone) return r;
  r.bytes = read_file(output);
  if (rewritten) {
    const std::map<std::string, std::string> after = folder_files(client);
    // Files that are new or whose bytes differ are named, in order of name because the map is
    // sorted.
    for (const auto& [name, bytes] : after) {
      const auto it = before.find(name);
      if (it == before.end() || it->second != bytes) rewritten->push_back(name);
    }
  }
  return r;
}

// Works on the client's own folder, not a copy, in mode P. The scratch folder serves only to catch
// the program's messages, and the result's bytes stay empty.
FileResult print_report(const ProgramPaths& paths, const RunRequest& request) {
  Scratch scratch;
  FileResult r;
  if (!scratch.make(paths.scratch, r)) return r;
  std::vector<std::string> args{"request", request.client, request.code, "--mode", "P"};
  for (std::string& a : dialog_arguments(request)) args.push_back(std::move(a));
  return request_run(paths, args, paths.environment, scratch.dir() + "/messages");
}

std::unique_ptr<PackRun> start_pack(const ProgramPaths& paths, const PackRequest& request, std::string& error) {
  std::vector<std::string> args{"pack", "--quiet", "--out", request.out};
  // Codes are joined with commas, as in "A,B". An empty list leaves the option out altogether
  // instead of passing an empty value.
  std::string list;
  for (const std::string& code : request.reports) list += (list.empty() ? "" : ",") + code;
  if (!list.empty()) {
    args.push_back("--reports");
    args.push_back(list);
  }
  list.clear();
  for (const std::string& f : request.formats) list += (list.empty() ? "" : ",") + f;
  if (!list.empty()) {
    args.push_back("--format");
    args.push_back(list);
  }
  // By convention "--" ends the options, so a client path that starts with a dash is still an
  // operand.
  args.push_back("--");
  args.insert(args.end(), request.clients.begin(), request.clients.end());
  // The output file takes the last part of the pack's folder: out "packs/m03" gives
  // "pack-m03.out". It lies directly in the scratch area, not in a Scratch folder, because the
  // child goes on writing to it after this function returns.
  const pid_t pid = spawn(paths, args, paths.environment,
                         paths.scratch + "/pack-" + fs::path(request.out).filename().string() + ".out");
  if (pid < 0) {
    error = "cannot start " + paths.program;
    return nullptr;
  }
  return std::make_unique<SpawnedPack>(pid);
}

}  // namespace qlrpt::web
