// The platform on Linux, for the command-line host and the shared library.
//
//   message boxes    one line on standard error: [TITLE] TEXT
//   "notepad " path  LEDGERLY_VIEWER (a program and its arguments, split at
//                    blanks; the path is appended), else $PAGER or less when
//                    standard output is a terminal, else nothing
//   "vga " path      LEDGERLY_VGA, defaulting like the viewer
//   GETTHEPRINTER    LEDGERLY_PRINTER holds the choice; unset, the user is
//                    asked on a terminal, and without one the choice is empty
//   DLLPrint         each command is appended as a line to LEDGERLY_PRINT_LOG
//   today            the clock, or LEDGERLY_TODAY=YYYY-MM-DD
//
// Programs are started directly from an argument vector, never by a shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/platform.h"

namespace qlrpt {

class LinuxPlatform : public Platform {
 public:
  void message_box(std::string_view text, std::string_view title) override;
  void run_and_wait(std::string_view command_line) override;
  std::string get_the_printer(std::string_view path) override;
  void dll_print(std::string_view command) override;
  CalendarDate today() override;
  void sleep_ms(int milliseconds) override;
  void run_dialog(DialogModel& dialog) override;

  // Drives the options dialog; the host program installs it.
  std::function<void(DialogModel&)> dialog_driver;
};

// The argument vector for a "notepad "/"vga " command line, or empty when no
// program is to be started. Exposed for tests.
std::vector<std::string> viewer_argv(std::string_view command_line, bool stdout_is_terminal);

// Starts argv[0] with argv (searched on PATH) and waits for it; the exit
// status, or -1 when it could not be started.
int spawn_and_wait(const std::vector<std::string>& argv);

bool stdout_is_terminal();
bool stdin_is_terminal();

}  // namespace qlrpt
