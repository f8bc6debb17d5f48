// The platform a month-end pack runs its reports on: the Linux platform with
// no person in front of it. The options dialog is confirmed as OK would
// confirm it, after the pack's own settings; message boxes are recorded
// for the run log instead of waiting; the reports' pauses for a viewer are
// skipped; and the printer hand-off is captured: the file handed over is what
// the pack keeps, sent on to the printer only when the pack was asked to.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/run_state.h"
#include "platform/linux_platform.h"

namespace qlrpt {

inline constexpr std::string_view kUnreadHandOffMessage = "The report handed to the printer could not be read: ";

// One file handed to the printer: its bytes and the job it came with.
struct HandOff {
  std::string bytes;
  PrintJob job;
};

class PackPlatform : public LinuxPlatform {
 public:
  // The run state fields set in every request, NAME and the value, applied
  // while its dialog is open.
  std::vector<std::pair<const RunStateField*, std::string>> settings;
  // The accounts typed, one per dialog, into the "DET" chain's account box.
  std::vector<std::string> accounts;
  // The printer choice each hand-off also goes to (chosen once for the
  // whole pack); empty: nothing is printed.
  std::string print_choice;
  // The waits of the client lock are real; only the reports' pauses for a
  // viewer are skipped.
  bool skip_pauses = true;

  // Clears what the previous report left; state is the run state of the
  // report's context, which the settings go into; repeats: the report is
  // the account chain.
  void begin_report(RunState& state, bool repeats);
  const std::vector<std::string>& messages() const { return messages_; }
  // The same as the report showed them, line ends and all, for the
  // export formats.
  const std::vector<std::string>& shown() const { return shown_; }
  // One of the messages said that the run failed (is_failure_message).
  bool saw_failure() const { return failed_; }
  const std::vector<HandOff>& hand_offs() const { return hand_offs_; }

  void message_box(std::string_view text, std::string_view title) override;
  void run_and_wait(std::string_view command_line, std::string_view directory) override;
  std::string get_the_printer(std::string_view path) override;
  void dll_print(const PrintJob& job) override;
  void beep() override {}
  void sleep_ms(int milliseconds) override;
  void run_dialog(DialogModel& dialog) override;

 private:
  std::vector<std::string> messages_, shown_;
  bool failed_ = false;
  std::function<void(DialogModel&)> script_;
  std::vector<HandOff> hand_offs_;
  RunState* state_ = nullptr;
  bool printer_chosen_ = false;  // the last choice came from the printer, not the pack
};

}  // namespace qlrpt
