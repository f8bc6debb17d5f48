// The output mode a report receives as its second argument: the text as the
// host gave it (reports hand it back, and some change it), classified once.
#pragma once

#include <string>
#include <string_view>

namespace qlrpt {

enum class OutputKind {
  kScreen,        // "S": screen form, shown in the viewer
  kPrinter,       // "P": handed to the printer
  kCollection,    // "PX": appended to QLFS.DSK, not delivered
  kOwnPrintFile,  // "FJP": the report creates report.txt itself and prints it
  kCancelled,     // "X": REPORTPROC's answer to a cancelled dialog
  kCopy,          // "C": the year-to-date detail's screen answer
  kDisk,          // "D": the year-to-date detail to QLYTD.DSK
  kVga,           // "V": the trial balance through the "vga " program
  kLinePrinter,   // "LPT..." in any letter case: no report file is opened
  kNumeric,       // a leading number other than 0: printer conventions
  kOther,         // empty or anything else
};

struct OutputMode {
  std::string text;
  OutputKind kind = OutputKind::kOther;

  static OutputMode parse(std::string_view text);
  bool is(OutputKind k) const { return kind == k; }
  bool is_screen() const { return kind == OutputKind::kScreen; }
};

OutputKind classify_output_mode(std::string_view text);

}  // namespace qlrpt
