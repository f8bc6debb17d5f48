#include "platform/linux_platform.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <thread>

#include "core/client_lock.h"
#include "core/file_table.h"
#include "core/output_file.h"
#include "core/unshared_file.h"
#include "print/cp437.h"
#include "print/page_model.h"
#include "print/pdf_render.h"
#include "print/printer_list.h"
#include "print/printer_map.h"
#include "print/text_render.h"

extern char** environ;

namespace qlrpt {

namespace {

std::vector<std::string> split_blanks(std::string_view s) {
  std::vector<std::string> words;
  std::string w;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      if (!w.empty()) words.push_back(std::move(w));
      // A moved-from string has no promised content, so it is cleared before the next word. Runs
      // of blanks add no empty words.
      w.clear();
    } else {
      w += c;
    }
  }
  if (!w.empty()) words.push_back(std::move(w));
  return words;
}

// Has to name the same variable as viewer_argv() reads, because run_and_wait() uses it to tell
// whether the default pager was chosen.
const char* viewer_variable(std::string_view command_line) {
  return command_line.substr(0, command_line.find(' ')) == "vga" ? "LEDGERLY_VGA" : "LEDGERLY_VIEWER";
}

// A whole file's bytes, or why it could not be read: the reason is taken
// from the failing call itself, which a stream does not keep.
struct FileBytes {
  std::optional<std::string> bytes;
  std::string reason;
};

FileBytes read_whole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {std::nullopt, error_reason(errno)};
  std::string bytes;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t r = ::read(fd, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      const int e = errno;
      ::close(fd);
      return {std::nullopt, error_reason(e)};
    }
    if (r == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(r));
  }
  ::close(fd);
  return {std::move(bytes), {}};
}

// Empty when every byte was written and the file closed; else the reason.
std::string write_whole(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return error_reason(errno);
  const char* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      const int e = w < 0 ? errno : ENOSPC;
      ::close(fd);
      return error_reason(e);
    }
    p += w;
    n -= static_cast<std::size_t>(w);
  }
  if (::close(fd) != 0) return error_reason(errno);
  return {};
}

// The report in terminal text in a file of its own, for the pager; empty
// when it cannot be written.
std::string ansi_copy(const std::string& report, const Environment& env) {
  const std::optional<std::string> bytes = read_whole(report).bytes;
  if (!bytes) return {};
  std::string dir = env.get("TMPDIR");
  if (dir.empty()) dir = "/tmp";
  std::string name = dir + "/ledgerly-view-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return {};
  ::close(fd);
  const print::AnsiOptions options{print::terminal_takes_colour(env.raw("NO_COLOR"), env.raw("TERM"))};
  if (!write_whole(name, print::render_ansi(print::read_pages(*bytes), options)).empty()) {
    ::unlink(name.c_str());
    return {};
  }
  return name;
}

// Why the PDF may not go to path: empty when nothing is there or the file
// there is a PDF (an earlier print of the report), which it may replace.
std::string pdf_place_taken(const std::string& path) {
  struct stat st{};
  if (::lstat(path.c_str(), &st) != 0) return {};
  if (S_ISREG(st.st_mode)) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return {};  // writing it fails with the reason
    char head[5] = {};
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    if (n == static_cast<ssize_t>(sizeof head) && std::string_view(head, sizeof head) == "%PDF-") return {};
  }
  return path + " exists and is not a PDF; it was left as it is";
}

bool has_word(const std::vector<std::string>& words, std::string_view word) {
  for (const std::string& w : words)
    if (w == word) return true;
  return false;
}

}  // namespace

print::PdfOptions pdf_options_for(const PrintJob& job, const Environment& env) {
  print::PdfOptions o;
  o.paper = print::paper_named(env.get("LEDGERLY_PAPER")).value_or(print::Paper::kLetter);
  // "/80": laid out for an 8-inch line: always portrait. "/ZM": zoom a page
  // wider than the paper down to fit; without it ("/NP") the pitches stay.
  o.orientation = has_word(job.options, "/80") ? print::Orientation::kPortrait : print::Orientation::kFollowContent;
  o.fit_width = has_word(job.options, "/ZM");
  o.title = job.title;
  return o;
}

Environment Environment::current() {
  Environment e;
  for (char** v = environ; v && *v; ++v) {
    const std::string_view entry(*v);
    const std::size_t eq = entry.find('=');
    if (eq != std::string_view::npos) e.values_.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
  return e;
}

std::optional<std::string> Environment::find(std::string_view name) const {
  const auto it = values_.find(name);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

const char* Environment::raw(std::string_view name) const {
  const auto it = values_.find(name);
  return it == values_.end() ? nullptr : it->second.c_str();
}

std::string printer_map_text(const Environment& env) {
  if (const std::optional<std::string> v = env.find("LEDGERLY_PRINTERS")) return *v;
  std::string config = env.get("XDG_CONFIG_HOME");
  if (config.empty()) {
    const std::string home = env.get("HOME");
    if (home.empty()) return {};
    config = home + "/.config";
  }
  return read_whole(config + "/ledgerly/printers").bytes.value_or(std::string());
}

bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }
bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }

// less's prompt takes "?:.%\\" as its own; each is escaped to stand for
// itself.
std::string less_prompt(std::string_view title) {
  std::string p = "-Ps";
  for (char c : title) {
    if (std::string_view("?:.%\\").find(c) != std::string_view::npos) p += '\\';
    p += c;
  }
  return p + " ?pB(%pB\\%).";
}

std::string local_path_text(std::string_view host_path) {
  std::string p(host_path);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

std::vector<std::string> viewer_argv(std::string_view command_line, bool terminal, std::string_view title,
                                     const Environment& env, std::string_view directory) {
  // The command line is a program key, one blank and the path; the path may
  // itself hold blanks, so it is everything after the first blank.
  const std::size_t blank = command_line.find(' ');
  const std::string key(command_line.substr(0, blank));
  const std::string path = blank == std::string_view::npos ? std::string() : std::string(command_line.substr(blank + 1));
  std::string program = env.get(key == "vga" ? "LEDGERLY_VGA" : "LEDGERLY_VIEWER");
  bool default_pager = false;
  if (program.empty()) {
    if (!terminal) return {};
    program = env.get("PAGER");
    // less shows the terminal attributes of the rendering only with -R, and
    // a report wider than the terminal keeps its columns with -S.
    default_pager = program.empty();
    if (default_pager) program = "less -RS";
  }
  std::vector<std::string> argv = split_blanks(program);
  if (default_pager && !title.empty()) argv.push_back(less_prompt(title));
  std::string file = resolve_host_path(path, directory);
  if (argv.empty() || file.empty()) return {};
  // A relative path starting with "-" would reach the program as an option.
  if (file.front() != '/' && !file.starts_with("./")) file.insert(0, "./");
  argv.push_back(std::move(file));
  return argv;
}

int spawn_and_wait(const std::vector<std::string>& argv) {
  if (argv.empty()) return -1;
  std::vector<char*> args;
  // The pointers borrow the strings of argv, which must stay unchanged until the spawn returns.
  // The list ends with a null, as posix_spawnp requires.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return -1;
  int status = 0;
  // A signal can interrupt the wait before the child has ended, so the wait is repeated.
  while (::waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Screen* LinuxPlatform::screen() {
  if (!screen_)
    if (const DeviceEntries* d = devices_.entries()) screen_ = d->make_screen(!environment_.get("NO_COLOR").empty());
  return screen_.get();
}

namespace {

// A message's host words (code page 437) as standard error shows them, in
// UTF-8, a host line end as the terminal's.
std::string utf8_of(std::string_view host_text) {
  std::string out;
  for (std::size_t i = 0; i < host_text.size(); ++i) {
    const auto c = static_cast<unsigned char>(host_text[i]);
    if (c == '\r' && i + 1 < host_text.size() && host_text[i + 1] == '\n') continue;
    if (c < 128)
      out += static_cast<char>(c);
    else
      out += print::cp437_utf8(c);
  }
  return out;
}

}  // namespace

void LinuxPlatform::message_box(std::string_view text, std::string_view title) {
  if (interactive) {
    ScreenSession session(screen());
    if (session.ok()) return screen_->message_box(text, title);
  }
  const std::string_view shown_title =
      !title.empty() ? title : !untitled_message_title.empty() ? std::string_view(untitled_message_title) : "Ledgerly";
  std::cerr << "ledgerly: [" << utf8_of(shown_title) << "] " << utf8_of(text) << std::endl;
}

Delivered LinuxPlatform::run_and_wait(std::string_view command_line, std::string_view directory) {
  if (hold_delivery) return {};
  const auto failed = [](std::string reason) -> Delivered {
    std::cerr << "ledgerly: " << reason << std::endl;
    return Finding{Finding::Kind::not_delivered, Finding::Reason::viewer_failed, {}, std::move(reason)};
  };
  const bool terminal = stdout_is_terminal();
  std::vector<std::string> argv = viewer_argv(command_line, terminal, view_title, environment_, directory);
  if (argv.empty() && !terminal && environment_.get(viewer_variable(command_line)).empty()) {
    // No one to page for: the report as plain text, for a pipe or a file.
    const std::size_t blank = command_line.find(' ');
    const std::string path = blank == std::string_view::npos ? std::string() : resolve_host_path(command_line.substr(blank + 1), directory);
    const FileBytes read = read_whole(path);
    if (!read.bytes) return failed("cannot read " + path + ": " + read.reason);
    const std::optional<std::string>& bytes = read.bytes;
    std::cout << print::render_text_of(*bytes) << std::flush;
    if (!std::cout) return failed("cannot write the report to standard output");
    return {};
  }
  if (argv.empty()) return {};
  // The default pager shows the report as the printer prints it rather
  // than its printer bytes.
  std::string rendered;
  if (environment_.get(viewer_variable(command_line)).empty()) {
    rendered = ansi_copy(argv.back(), environment_);
    if (!rendered.empty()) argv.back() = rendered;
  }
  int status = 0;
  // Only a screen already drawn is handed back; none is made for it.
  if (screen_) screen_->outside([&] { status = spawn_and_wait(argv); });
  else status = spawn_and_wait(argv);
  if (!rendered.empty()) ::unlink(rendered.c_str());
  if (status < 0) return failed("could not start " + argv[0]);
  if (status != 0) return failed(argv[0] + " ended with status " + std::to_string(status));
  return {};
}

std::string LinuxPlatform::get_the_printer(std::string_view host_path) {
  if (hold_delivery) {
    const std::string path = resolve_host_path(host_path);
    const FileBytes read = read_whole(path);
    if (read.bytes)
      held_reports.push_back(*read.bytes);
    else if (!choice_failure_)
      choice_failure_ = Finding{Finding::Kind::error, Finding::Reason::not_written_whole, path,
                                "cannot read " + path + ": " + read.reason};
    return {};
  }
  chosen_here_ = true;
  if (printer_choice) return *printer_choice;
  chosen_here_ = false;
  if (const std::optional<std::string> v = environment_.find("LEDGERLY_PRINTER")) return *v;
  chosen_here_ = true;
  const std::string path = local_path_text(host_path);
  if (interactive) {
    ScreenSession session(screen());
    if (session.ok()) {
      const std::vector<PrinterDestination> list = devices_.entries()->cups_printer_destinations();
      // Beside the printers the list always offers "PDF file" and "do not print".
      const bool no_printer = list.size() <= 2;
      return screen_->choose_printer(path, list, no_printer ? kNoPrinterNote : std::string_view());
    }
  }
  if (!stdin_is_terminal()) {
    const std::string reason =
        "nothing printed: no printer was chosen (LEDGERLY_PRINTER is not set and there is no terminal to ask on)";
    std::cerr << "ledgerly: " << reason << std::endl;
    if (!choice_failure_) choice_failure_ = Finding{Finding::Kind::not_delivered, Finding::Reason::print_failed, {}, reason};
    return {};
  }
  const DeviceEntries* devices = devices_.entries();
  const CupsDestinations destinations = devices ? devices->cups_destinations() : CupsDestinations{{}, devices_.error()};
  std::string note = destinations.error;
  if (destinations.list.empty()) note += (note.empty() ? "" : "\n") + std::string(kNoPrinterNote);
  return print::ask_printer(std::cin, std::cerr, path, print::printer_list(destinations.list), note);
}

Delivered LinuxPlatform::dll_print(const PrintJob& job) {
  if (const std::string log = environment_.get("LEDGERLY_PRINT_LOG"); !log.empty()) {
    const std::string path = resolve_host_path(log, job.directory);
    // Appended like every file the library writes: never through another
    // name of it (a hand-off).
    if (unshare_before_writing(path, true)) {
      std::ofstream out(path, std::ios::app | std::ios::binary);
      out << job.command << '\n';
    }
  }
  const std::string report = resolve_host_path(job.path, job.directory);
  // What is named after the report goes beside the report, not its copy.
  const std::string beside = job.report.empty() ? report : resolve_host_path(job.report, job.directory);
  const std::string field3 = job.field3.empty() ? std::string() : resolve_host_path(job.field3, job.directory);
  print::PrintTarget target = print::resolve_print_target(job.printer, field3, beside,
                                                          print::parse_printer_map(printer_map_text(environment_)));
  // A PDF chosen from the menu or the list, where no path was given, is
  // named after the report, so that the next one does not overwrite it.
  if (target.kind == print::PrintTarget::Kind::kPdfFile && field3.empty() && chosen_here_ && pdf_file_name) {
    if (const std::string name = pdf_file_name(); !name.empty()) {
      const std::size_t slash = beside.find_last_of('/');
      target.pdf_path = (slash == std::string::npos ? std::string() : beside.substr(0, slash + 1)) + name;
    }
  }
  const auto fail = [&](const std::string& reason, Finding::Reason why = Finding::Reason::print_failed) -> Delivered {
    const std::string text = "Nothing was printed: " + reason;
    message_box(text, "Ledgerly");
    return Finding{Finding::Kind::not_delivered, why, target.pdf_path, text};
  };

  const FileBytes read = read_whole(report);
  if (!read.bytes) return fail("cannot read " + report + ": " + read.reason);
  const std::optional<std::string>& bytes = read.bytes;
  if (target.kind == print::PrintTarget::Kind::kPdfFile)
    if (const std::string taken = pdf_place_taken(target.pdf_path); !taken.empty()) return fail(taken);
  const bool to_file = target.kind == print::PrintTarget::Kind::kPdfFile;
  // A PDF file needs only the PDF module; a print, the printing module.
  const DeviceEntries* devices = nullptr;
  std::string destination;
  if (!to_file) {
    devices = devices_.entries();
    if (!devices) return fail(devices_.error());
    const CupsLookup found = devices->find_cups_destination(target.destination);
    if (!found.error.empty()) return fail(found.error);
    destination = found.name;
  }
  // A PDF bound for a file is written straight from the module's buffer:
  // it is not copied back first.
  std::string data, write_error;
  if (target.raw) {
    data = *bytes;
    if (to_file && !write_output_file(target.pdf_path, data, write_error))
      return fail("cannot write " + write_error, Finding::Reason::pdf_failed);
  } else {
    const PdfEntries* pdf_module = devices_.pdf();
    if (!pdf_module) return fail(devices_.pdf_error());
    const print::PdfOptions options = pdf_options_for(job, environment_);
    print::PdfResult pdf = to_file ? pdf_module->render_pdf_file(*bytes, options, target.pdf_path, write_error)
                                   : pdf_module->render_pdf(*bytes, options);
    if (!pdf.error.empty()) return fail("no PDF could be made: " + pdf.error, Finding::Reason::pdf_failed);
    if (pdf.cut)
      message_box("Lines wider than the paper were cut at its margin: the choice asked for exact pitches (/NP).", "Ledgerly");
    data = std::move(pdf.bytes);
  }
  if (to_file) {
    if (!write_error.empty()) return fail("cannot write " + write_error, Finding::Reason::pdf_failed);
    message_box("The report was saved as " + target.pdf_path, "Ledgerly");
    return {};
  }
  if (const std::string refused = devices->submit_cups_job(destination, job.title, target.raw, data); !refused.empty())
    return fail(refused);
  return {};
}

void LinuxPlatform::beep() {
  // Without this test a redirected error log would receive the bell byte.
  if (::isatty(STDERR_FILENO)) std::cerr << '\a' << std::flush;
}

CalendarDate LinuxPlatform::today() {
  const std::string fixed = environment_.get("LEDGERLY_TODAY");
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
  ScreenSession session(screen());
  if (session.ok()) screen_->run_dialog(dialog);
}

std::string LinuxPlatform::home_directory() { return environment_.get("LEDGERLY_HOME"); }

int LinuxPlatform::lock_wait_ms() const {
  return lock_wait_from(environment_.get("LEDGERLY_LOCK_WAIT")).value_or(kClientLockWaitMs);
}

std::optional<int> lock_wait_from(std::string_view seconds) {
  if (seconds.empty()) return std::nullopt;
  const std::string text(seconds);
  char* end = nullptr;
  errno = 0;
  const double s = std::strtod(text.c_str(), &end);
  if (errno != 0 || end != text.c_str() + text.size() || !(s >= 0) || s > 86400) return std::nullopt;
  return static_cast<int>(s * 1000 + 0.5);
}

}  // namespace qlrpt
