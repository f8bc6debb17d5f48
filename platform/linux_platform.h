// The platform on Linux, for the command-line host and the shared library.
//
//   the dialog       the dialog driver when one is installed; else, for a
//                    person at the terminal, drawn on the screen
//   message boxes    for a person at the terminal, a box on the screen; else
//                    one line on standard error: [TITLE] TEXT
//   "notepad " path  LEDGERLY_VIEWER (a program and its arguments, split at
//                    blanks; the path is appended), else, when standard
//                    output is a terminal, the report as the printer prints
//                    it, in terminal text, through $PAGER or less -RS (its
//                    prompt naming the report); else the report as plain
//                    text on standard output
//   "vga " path      LEDGERLY_VGA, defaulting like the viewer
//   GETTHEPRINTER    the host program's own choice (the report menu's PDF);
//                    else LEDGERLY_PRINTER (set but empty: do not print);
//                    unset, a person at the terminal picks from the printer
//                    list (the CUPS destinations, "PDF file", "do not
//                    print"), a numbered list of the same is offered on a
//                    terminal otherwise, and without one nothing is printed
//                    and standard error says so
//   DLLPrint         the job through CUPS or into a PDF file (print/printer_map.h
//                    says where it goes); each command is also appended as a
//                    line to LEDGERLY_PRINT_LOG; a failure is a message box
//   beep             the bell on standard error, when it is a terminal
//   today            the clock, or LEDGERLY_TODAY=YYYY-MM-DD
//   home directory   LEDGERLY_HOME, else the current directory
//
// The environment is read once, when the platform is made (Environment);
// nothing reads it again during a run. Relative paths start from the run
// context's directory, never the process's working directory.
//
// Programs are started directly from an argument vector, never by a shell.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform.h"
#include "platform/devices.h"

namespace qlrpt::print {
struct PdfOptions;
}  // namespace qlrpt::print

namespace qlrpt {

// The process's environment as it stood when taken.
class Environment {
 public:
  static Environment current();
  // The value of a variable, or none when it is not set.
  std::optional<std::string> find(std::string_view name) const;
  // The value, empty when unset.
  std::string get(std::string_view name) const { return find(name).value_or(std::string()); }
  // A pointer to the value, as getenv gives it; null when unset.
  const char* raw(std::string_view name) const;
  void set(std::string name, std::string value) { values_[std::move(name)] = std::move(value); }

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

class LinuxPlatform : public Platform {
 public:
  LinuxPlatform() : environment_(Environment::current()) {}
  explicit LinuxPlatform(Environment environment) : environment_(std::move(environment)) {}

  using Platform::run_and_wait;
  void message_box(std::string_view text, std::string_view title) override;
  Delivered run_and_wait(std::string_view command_line, std::string_view directory) override;
  std::string get_the_printer(std::string_view path) override;
  Delivered take_choice_failure() override { return std::exchange(choice_failure_, std::nullopt); }
  Delivered dll_print(const PrintJob& job) override;
  void beep() override;
  CalendarDate today() override;
  void sleep_ms(int milliseconds) override;
  void run_dialog(DialogModel& dialog) override;
  std::string home_directory() override;

  // Drives the options dialog; the host program installs it.
  std::function<void(DialogModel&)> dialog_driver;
  // A person sits at the terminal: dialogs, message boxes and the printer
  // choice are drawn on the screen. The host program sets it when standard
  // input and output are terminals and no driver answers the dialog.
  bool interactive = false;
  // The host program's own printer choice for the next requests, ahead of
  // every other.
  std::optional<std::string> printer_choice;

  // While set, reports are written and nothing is shown or printed (the
  // host program delivers the file itself): each file handed to the printer
  // is kept here as it stood at the hand-off, since a later round of the
  // same request (the account detail chain's last) may empty it again.
  bool hold_delivery = false;
  std::vector<std::string> held_reports;
  // What the default pager's prompt names, e.g. "Trial Balance (c1)".
  std::string view_title;
  // The title a message box without one of its own shows on standard error
  // (the report's name); empty: "Ledgerly".
  std::string untitled_message_title;
  // The name of a PDF chosen from the menu or the printer list without a
  // path, beside the report ("TB-2026-11.pdf"); unset or empty: report.pdf.
  std::function<std::string()> pdf_file_name;

  const Environment& environment() const { return environment_; }
  // How long a run waits for a client another run holds: LEDGERLY_LOCK_WAIT
  // seconds (a decimal fraction allowed), else the library's 10 s.
  int lock_wait_ms() const;
  // Takes the environment again; only between runs.
  void set_environment(Environment environment) { environment_ = std::move(environment); }
  // The terminal's screen, made at the first call (which opens the devices
  // module); null when the module cannot be opened.
  Screen* screen();
  // The devices module of this platform: printing, PDF, the screen.
  DeviceModule& devices() { return devices_; }

 private:
  Environment environment_;
  // The screen only while the module that made it is open: it goes first.
  DeviceModule devices_;
  std::unique_ptr<Screen> screen_;
  bool chosen_here_ = false;
  Delivered choice_failure_;  // the last printer choice failed  // the last printer choice came from the menu or the list
};

// The argument vector for a "notepad "/"vga " command line, or empty when no
// program is to be started. The path comes last, absolute or "./"-prefixed,
// so that it is never taken for an option; a relative path starts from
// directory (empty: the current directory). Exposed for tests.
std::vector<std::string> viewer_argv(std::string_view command_line, bool stdout_is_terminal,
                                     std::string_view title = {},
                                     const Environment& environment = Environment::current(),
                                     std::string_view directory = {});

// A host path as a person reads it here: "c1\report.txt" as "c1/report.txt".
std::string local_path_text(std::string_view host_path);

// Starts argv[0] with argv (searched on PATH) and waits for it; the exit
// status, or -1 when it could not be started.
int spawn_and_wait(const std::vector<std::string>& argv);

// The printers' mapping: LEDGERLY_PRINTERS when set, else the file
// $XDG_CONFIG_HOME/ledgerly/printers (~/.config when unset); empty without
// either.
std::string printer_map_text(const Environment& environment = Environment::current());

// The PDF a job prints as: LEDGERLY_PAPER's paper, portrait for "/80",
// zoomed to fit with "/ZM".
print::PdfOptions pdf_options_for(const PrintJob& job, const Environment& environment);

// LEDGERLY_LOCK_WAIT's value (seconds, "0.2") in milliseconds; none for
// text that is not a number of seconds from 0 to a day.
std::optional<int> lock_wait_from(std::string_view seconds);

bool stdout_is_terminal();
bool stdin_is_terminal();

}  // namespace qlrpt
