/*
 * Runs a throwaway cupsd for print tests and lets them read back what a queue received. The
 * constructor builds a directory tree under /tmp, writes both configuration files and starts the
 * daemon; afterwards a positive pid_ means it is up, otherwise why_ holds the reason. Queues added
 * through lpadmin point at the capture backend, which writes a job to a file in out/ that
 * wait_for_capture polls. The server is stopped before the directory is deleted, since its socket,
 * spool and logs live there.
 */
#include "tests/support/cups_server.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace qlrpt::testing {

namespace {

namespace fs = std::filesystem;

// The capture backend: writes the job's bytes to the file its device URI
// names. A raw queue on a file: device accepts jobs and writes nothing.
constexpr const char* kBackend = R"(#!/bin/sh
[ $# -eq 0 ] && { echo 'file capture "Capture" "Test capture"'; exit 0; }
out=${DEVICE_URI#capture:}
if [ -n "$6" ]; then cat "$6" > "$out"; else cat > "$out"; fi
)";

// The model of the PDF queue: cups-filters' PDF printer when it is there.
constexpr const char* kPdfModel = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";

std::string find_cupsd() {
  for (const char* dir : {"/usr/sbin", "/sbin", "/usr/local/sbin"}) {
    const std::string p = std::string(dir) + "/cupsd";
    if (::access(p.c_str(), X_OK) == 0) return p;
  }
  return has_tool("cupsd") ? "cupsd" : std::string();
}

void write_text(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace

PrivateCups::PrivateCups() {
  const std::string cupsd = find_cupsd();
  if (cupsd.empty() || !has_tool("lpadmin")) {
    why_ = "cupsd or lpadmin is not installed (Debian packages cups, cups-client)";
    return;
  }
  std::string tmpl = "/tmp/ledgerly-cups-XXXXXX";
  if (!::mkdtemp(tmpl.data())) {
    why_ = "no temporary directory";
    return;
  }
  dir_ = tmpl;
  ::chmod(dir_.c_str(), 0755);
  for (const char* d : {"state", "cache", "spool", "tmp", "log", "out", "bin/backend"}) fs::create_directories(dir_ + "/" + d);
  ::chmod((dir_ + "/out").c_str(), 01777);
  ::chmod((dir_ + "/tmp").c_str(), 01777);
  // bin/ serves as ServerBin, so the installed helper directories are linked in beside the one
  // backend written here. The system's backend directory is left out, so queues here cannot use
  // its devices. A failed link is ignored through ec.
  for (const char* x : {"cgi-bin", "daemon", "driver", "filter", "monitor", "notifier"}) {
    std::error_code ec;
    fs::create_directory_symlink(std::string("/usr/lib/cups/") + x, dir_ + "/bin/" + x, ec);
  }
  write_text(dir_ + "/bin/backend/capture", kBackend);
  // Mode 755: cupsd then runs it as the unprivileged lp user.
  ::chmod((dir_ + "/bin/backend/capture").c_str(), 0755);
  write_text(dir_ + "/cupsd.conf", "Listen " + dir_ + "/cups.sock\nLogLevel info\nDefaultAuthType None\n"
                                   "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
  const std::string& d = dir_;
  write_text(d + "/cups-files.conf", "ServerBin " + d + "/bin\nServerRoot " + d + "\nStateDir " + d + "/state\nCacheDir " +
                                         d + "/cache\nRequestRoot " + d + "/spool\nTempDir " + d + "/tmp\nErrorLog " +
                                         d + "/log/error_log\nAccessLog " + d + "/log/access_log\nPageLog " + d +
                                         "/log/page_log\nPrintcap " + d + "/printcap\nSystemGroup root\n");

  // With -f cupsd stays in the foreground, so the pid kept here remains the server's own and can
  // be waited for and signalled.
  const pid_t pid = start_process({cupsd, "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"}, {}, "/dev/null",
                                  d + "/log/cupsd.out", false);
  if (pid < 0) {
    why_ = "cupsd could not be started";
    return;
  }
  pid_ = pid;
  // Polls up to 100 times, 100 ms apart, so about ten seconds for the socket to appear. A child
  // that exits first is reaped here, and pid_ returns to -1 so that ok() is false and stop() does
  // not signal a reaped pid.
  for (int i = 0; i < 100 && !fs::exists(d + "/cups.sock"); ++i) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      why_ = "cupsd stopped at once: " + read_file(d + "/log/cupsd.out") + read_file(d + "/log/error_log");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!fs::exists(d + "/cups.sock")) {
    stop();
    why_ = "cupsd did not open its socket";
  }
}

PrivateCups::~PrivateCups() {
  stop();
  if (!dir_.empty()) {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
}

void PrivateCups::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
}

int PrivateCups::admin(const std::vector<std::string>& argv) {
  // CUPS_SERVER points the tool at the private socket instead of the system's server.
  const ProgramRun r = run_tool(argv, {server_setting()});
  if (r.status != 0) why_ = argv[0] + " failed: " + r.err;
  return r.status;
}

bool PrivateCups::add_queue(const std::string& name, bool raw) {
  const std::string device = "capture:" + capture(name);
  // When the PDF model is refused the queue is made raw instead, so the result can be true while
  // why() still holds the first attempt's error.
  if (!raw && admin({"lpadmin", "-p", name, "-E", "-v", device, "-m", kPdfModel}) == 0) return true;
  return admin({"lpadmin", "-p", name, "-E", "-v", device, "-m", "raw"}) == 0;
}

bool PrivateCups::reject(const std::string& name) { return admin({"cupsreject", name}) == 0; }

std::string PrivateCups::wait_for_capture(const std::string& name, double seconds) const {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  const std::string path = capture(name);
  // Two equal non-zero sizes in a row count as done: 0, 4096, 9000, 9000 returns on the fourth
  // poll. A missing file counts as 0.
  std::uintmax_t last = 0;
  while (std::chrono::steady_clock::now() < until) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    // Done when the backend has written and the size holds still.
    if (!ec && size > 0 && size == last) return read_file(path);
    last = ec ? 0 : size;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return {};
}

}  // namespace qlrpt::testing
