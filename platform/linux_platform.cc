#include "platform/linux_platform.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <thread>

#include "core/file_table.h"
#include "platform/terminal_dialog.h"
#include "platform/terminal_message_box.h"

extern char** environ;

namespace qlrpt {

namespace {

std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::vector<std::string> split_blanks(std::string_view s) {
  std::vector<std::string> words;
  std::string w;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(std::move(w));
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(std::move(w));
  return words;
}

}  // namespace

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

std::vector<std::string> viewer_argv(std::string_view command_line, bool terminal) {
  // The command line is a program key, one blank and the path; the path may
  // itself hold blanks, so it is everything after the first blank.
  const std::size_t blank = command_line.find(' ');
  const std::string key(command_line.substr(0, blank));
  const std::string path = blank == std::string_view::npos ? std::string() : std::string(command_line.substr(blank + 1));
  std::string program = env(key == "vga" ? "LEDGERLY_VGA" : "LEDGERLY_VIEWER");
  if (program.empty()) {
    if (!terminal) return {};
    program = env("PAGER");
    if (program.empty()) program = "less";
  }
  std::vector<std::string> argv = split_blanks(program);
  if (argv.empty()) return {};
  argv.push_back(resolve_host_path(path));
  return argv;
}

int spawn_and_wait(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void LinuxPlatform::message_box(std::string_view text, std::string_view title) {
  if (interactive) {
    Terminal::Session screen(terminal_);
    if (screen.ok()) return run_terminal_message_box(terminal_, text, title);
  }
  std::string t(text);
  for (std::size_t p; (p = t.find("\r\n")) != std::string::npos;) t.replace(p, 2, "\n");
  std::cerr << '[' << title << "] " << t << std::endl;
}

void LinuxPlatform::run_and_wait(std::string_view command_line) {
  const std::vector<std::string> argv = viewer_argv(command_line, stdout_is_terminal());
  if (argv.empty()) return;
  int status = 0;
  terminal_.outside([&] { status = spawn_and_wait(argv); });
  if (status < 0) std::cerr << "ledgerly: could not start " << argv[0] << std::endl;
}

std::string LinuxPlatform::get_the_printer(std::string_view path) {
  if (printer_choice) return *printer_choice;
  if (const char* v = std::getenv("LEDGERLY_PRINTER")) return v;
  if (interactive) {
    Terminal::Session screen(terminal_);
    if (screen.ok()) return choose_printer(terminal_, path, printer_destinations());
  }
  if (!stdin_is_terminal()) return {};
  std::cerr << "Printer for " << path << " (choice text such as x*LPT1:*drv*N, empty to skip): " << std::flush;
  std::string line;
  std::getline(std::cin, line);
  return line;
}

void LinuxPlatform::dll_print(std::string_view command) {
  const std::string log = env("LEDGERLY_PRINT_LOG");
  if (log.empty()) return;
  std::ofstream out(log, std::ios::app | std::ios::binary);
  out << command << '\n';
}

void LinuxPlatform::beep() {
  if (::isatty(STDERR_FILENO)) std::cerr << '\a' << std::flush;
}

CalendarDate LinuxPlatform::today() {
  const std::string fixed = env("LEDGERLY_TODAY");
  int y = 0, m = 0, d = 0;
  if (!fixed.empty() && std::sscanf(fixed.c_str(), "%d-%d-%d", &y, &m, &d) == 3 && m >= 1 && m <= 12 && d >= 1 && d <= 31)
    return {y, m, d};
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void LinuxPlatform::sleep_ms(int milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void LinuxPlatform::run_dialog(DialogModel& dialog) {
  if (dialog_driver) return dialog_driver(dialog);
  if (!interactive) return;
  Terminal::Session screen(terminal_);
  if (screen.ok()) run_terminal_dialog(terminal_, dialog);
}

std::string LinuxPlatform::home_directory() { return env("LEDGERLY_HOME"); }

}  // namespace qlrpt
