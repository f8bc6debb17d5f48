// The services the library takes from its surroundings: message boxes, the
// programs started for the viewer and mode "V", the two printer libraries,
// the clock and the options dialog's screen. The Linux implementation is in
// linux_platform.h, the recording fake for tests in fake_platform.h.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/run_outcome.h"

namespace qlrpt {

class DialogModel;

struct CalendarDate {
  int year = 0;   // four digits
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

// A print job as PRINTFILE hands it to DLLPrint: the parts of the printer
// choice kept apart, so that a comma in a client's path splits nothing.
struct PrintJob {
  std::string path;                  // the report file, in the host's form
  std::string printer;               // field 2 of the choice, one trailing ":" removed
  std::string field3;                // field 3, unchanged
  std::vector<std::string> options;  // the option words in order: "/NP", "/80", "/ZM"
  std::string command;               // the one-line command: path,printer,field3,options
  std::string title;                 // the report's title and client, for the print job
  std::string directory;             // where a relative path starts; empty: the current directory
  // When path is the run's own name of the report (output/handoff.h): the
  // report file itself, in the host's form, beside which a PDF named after
  // the report is put. Empty: path is the report file.
  std::string report;
};

// What a delivery service says of its work: nothing when it was done, else
// the finding of its failure (already told to the user, as the host does),
// which the run context adds to the run's outcome.
using Delivered = std::optional<Finding>;

class Platform {
 public:
  virtual ~Platform() = default;

  // A message box with an OK button; waits until it is dismissed.
  virtual void message_box(std::string_view text, std::string_view title) = 0;

  // Starts the command line ("notepad " + path, "vga " + path) as its own
  // process and waits until it ends. A relative path starts from directory
  // (the run context's); empty: the current directory.
  virtual Delivered run_and_wait(std::string_view command_line, std::string_view directory) = 0;
  Delivered run_and_wait(std::string_view command_line) { return run_and_wait(command_line, {}); }

  // GETTHEPRINTER: the printer choice for printing path, "*"-separated;
  // empty when nothing is to be printed.
  virtual std::string get_the_printer(std::string_view path) = 0;
  // Why the last choice came back empty when printing was asked and no
  // choice could be made (no printer and no one to ask); taken once.
  virtual Delivered take_choice_failure() { return {}; }

  // DLLPrint: prints the job's file. Whatever goes wrong is told to the
  // user here, and comes back as its finding.
  virtual Delivered dll_print(const PrintJob& job) = 0;

  // The system beep that goes with some messages.
  virtual void beep() {}

  virtual CalendarDate today() = 0;
  virtual void sleep_ms(int milliseconds) = 0;

  // Shows the dialog modally and runs it until it is ended; a platform
  // without a screen may hand it back open.
  virtual void run_dialog(DialogModel& dialog) = 0;

  // The directory of the files the host names without a directory (the
  // statement configuration and the last-client file); empty: the process's
  // current directory.
  virtual std::string home_directory() { return {}; }
};

}  // namespace qlrpt
