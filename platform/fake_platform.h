// A recording stand-in for the platform: every call is kept as one line of
// events(), the printer choice and today's date are set by the test, and the
// options dialog is handed to a test's script.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/platform.h"

namespace qlrpt {

class FakePlatform : public Platform {
 public:
  void message_box(std::string_view text, std::string_view title) override;
  using Platform::run_and_wait;
  Delivered run_and_wait(std::string_view command_line, std::string_view directory) override;
  std::string get_the_printer(std::string_view path) override;
  Delivered dll_print(const PrintJob& job) override;
  void beep() override;
  CalendarDate today() override { return today_date; }
  void sleep_ms(int milliseconds) override;
  void run_dialog(DialogModel& dialog) override;
  std::string home_directory() override { return home; }

  // "message [TITLE] TEXT", "run COMMAND", "printer PATH", "print COMMAND",
  // "beep", "sleep MS", "dialog", in call order.
  std::vector<std::string> events;
  // The directory of each run_and_wait, in call order.
  std::vector<std::string> run_directories;
  // Every print job, whole.
  std::vector<PrintJob> print_jobs;
  std::string printer_choice;
  CalendarDate today_date{2026, 12, 21};
  // The directory of the statement configuration and last-client files.
  std::string home;
  // Runs while the dialog is shown; without one the dialog is left as it is.
  std::function<void(DialogModel&)> dialog_script;
  // Runs inside run_and_wait, while the viewer would be open (a test can look
  // at the finished report file there).
  std::function<void(std::string_view command_line)> on_run;
  // What each viewer run and each print answers: nothing (done) or a
  // failure.
  Delivered viewer_result;
  Delivered print_result;
};

}  // namespace qlrpt
