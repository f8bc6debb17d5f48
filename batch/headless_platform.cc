#include "cli/pack_platform.h"


#include "cli/pack_run.h"
#include "core/dialog_model.h"
#include "core/file_table.h"
#include "entry/dialog_script.h"

namespace qlrpt {

namespace {

// The choice the pack hands PRINTFILE when nothing is to be printed: a job
// is still made, with the options a default printer gets, and captured.
constexpr const char* kCaptureChoice = "pack*pack**";

// The "DET" dialog's account box.
constexpr int kAccountBox = 101;

}  // namespace

void PackPlatform::begin_report(RunState& state, bool repeats) {
  state_ = &state;
  messages_.clear();
  shown_.clear();
  hand_offs_.clear();
  failed_ = false;
  delivery_failure.clear();
  // As `ledgerly request --ok` answers the dialog, or `--account A` for
  // each account of the chain; a dialog left open when the answers run out
  // is confirmed with OK, which ends the chain with its account box empty.
  std::vector<DialogAction> actions;
  if (repeats) {
    for (const std::string& a : accounts) {
      actions.push_back({DialogAction::Kind::kType, kAccountBox, a});
      actions.push_back({DialogAction::Kind::kOk, 0, {}});
    }
  } else {
    actions.push_back({DialogAction::Kind::kOk, 0, {}});
  }
  script_ = scripted_dialog(std::move(actions));
}

void PackPlatform::message_box(std::string_view text, std::string_view title) {
  shown_.emplace_back(text);
  std::string t(text);
  for (std::size_t p; (p = t.find("\r\n")) != std::string::npos;) t.replace(p, 2, "\n");
  failed_ = failed_ || is_failure_message(t, title);
  messages_.push_back(std::move(t));
}

// Mode "P" starts no viewer; a report that asks for one anyway shows
// nothing to nobody.
void PackPlatform::run_and_wait(std::string_view, std::string_view) {}

std::string PackPlatform::get_the_printer(std::string_view) {
  printer_chosen_ = !print_choice.empty();
  return printer_chosen_ ? print_choice : kCaptureChoice;
}

void PackPlatform::dll_print(const PrintJob& job) {
  std::optional<std::string> bytes = read_whole_file(resolve_host_path(job.path));
  if (!bytes) {
    message_box(std::string(kUnreadHandOffMessage) + job.path, "");
    return;
  }
  hand_offs_.push_back({std::move(*bytes), job});
  if (printer_chosen_) LinuxPlatform::dll_print(job);
}

void PackPlatform::sleep_ms(int milliseconds) {
  if (!skip_pauses) LinuxPlatform::sleep_ms(milliseconds);
}

void PackPlatform::run_dialog(DialogModel& dialog) {
  if (state_)
    for (const auto& [field, value] : settings) set_field_text(*state_, *field, value);
  if (script_) script_(dialog);
}

}  // namespace qlrpt
