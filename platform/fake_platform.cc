/*
 * Records calls as lines in events, in call order, and answers them from fields set beforehand,
 * handing viewer runs and dialogs to optional hooks.
 */
#include "platform/fake_platform.h"

namespace qlrpt {

void FakePlatform::message_box(std::string_view text, std::string_view title) {
  events.push_back("message [" + std::string(title) + "] " + std::string(text));
}

Delivered FakePlatform::run_and_wait(std::string_view command_line, std::string_view directory) {
  events.push_back("run " + std::string(command_line));
  run_directories.emplace_back(directory);
  // The hook runs after the call is recorded and before viewer_result is read, so it finds its own
  // run in events and can still set the answer.
  if (on_run) on_run(command_line);
  return viewer_result;
}

std::string FakePlatform::get_the_printer(std::string_view path) {
  events.push_back("printer " + std::string(path));
  return printer_choice;
}

Delivered FakePlatform::dll_print(const PrintJob& job) {
  events.push_back("print " + job.command);
  print_jobs.push_back(job);
  return print_result;
}

void FakePlatform::beep() { events.push_back("beep"); }

void FakePlatform::sleep_ms(int milliseconds) { events.push_back("sleep " + std::to_string(milliseconds)); }

void FakePlatform::run_dialog(DialogModel& dialog) {
  events.push_back("dialog");
  if (dialog_script) dialog_script(dialog);
}

}  // namespace qlrpt
