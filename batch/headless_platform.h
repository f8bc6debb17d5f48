// The platform a batch runs its reports on: no person in front of it. The
// options dialog is answered by a script (the batch's settings, then its
// actions, then OK), message boxes are kept for the result instead of
// waiting, no viewer is started and the reports' pauses are skipped; the
// printer hand-off is captured, its file being what the batch keeps, and
// sent on to the base platform's printer only when a printer was chosen.
// Today's date and the home folder are the base platform's.
#pragma once

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform.h"
#include "core/report_type.h"
#include "core/run_state.h"
#include "entry/dialog_script.h"

namespace qlrpt {

// One file handed to the printer: its bytes and the job it came with.
struct HandOff {
  std::string bytes;
  PrintJob job;
};

// The dialog's answers of one request: the actions given, then OK; for the
// account detail's chain, one dialog per account and an empty one that ends
// it.
std::vector<DialogAction> request_dialog_actions(const ReportType& type, std::vector<DialogAction> actions,
                                                 const std::vector<std::string>& accounts);

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(Platform& base) : base_(base) {}

  // The run state fields set in every request, applied while its dialog is
  // open, before the script's actions.
  std::vector<std::pair<const RunStateField*, std::string>> settings;
  // The printer choice each hand-off also goes to; empty: nothing is
  // printed, the hand-off is only kept.
  std::string print_choice;
  // The home folder the statements read their configuration from; unset:
  // the base platform's.
  std::optional<std::string> home;
  // The reports' pauses are skipped; the client lock's waits are real.
  bool skip_pauses = true;
  // Set (from a signal handler): every wait ends at once, so a run waiting
  // for a busy client's lock stops when it is told to.
  const volatile std::sig_atomic_t* stop = nullptr;
  // Each hand-off's file is read and kept. An export keeps only rows: its
  // run holds its writes back, so no report file is there to read.
  bool keep_hand_offs = true;

  // Clears what the previous report left; state is the run state of the
  // report's context, which the settings go into; the dialogs are answered
  // by actions (request_dialog_actions).
  void begin_report(RunState& state, std::vector<DialogAction> actions);
  // The messages the report showed, as shown.
  const std::vector<std::string>& shown() const { return shown_; }
  const std::vector<HandOff>& hand_offs() const { return hand_offs_; }

  void message_box(std::string_view text, std::string_view title) override;
  Delivered run_and_wait(std::string_view command_line, std::string_view directory) override;
  std::string get_the_printer(std::string_view path) override;
  Delivered dll_print(const PrintJob& job) override;
  void beep() override {}
  CalendarDate today() override { return base_.today(); }
  void sleep_ms(int milliseconds) override;
  void run_dialog(DialogModel& dialog) override;
  std::string home_directory() override { return home ? *home : base_.home_directory(); }

 private:
  Platform& base_;
  std::vector<std::string> shown_;
  std::function<void(DialogModel&)> script_;
  std::vector<HandOff> hand_offs_;
  RunState* state_ = nullptr;
  bool printer_chosen_ = false;  // the last choice came from the printer, not the batch
};

}  // namespace qlrpt
