#include "batch/headless_platform.h"

#include "batch/whole_file.h"
#include "core/dialog_model.h"
#include "core/file_table.h"

namespace qlrpt {

namespace {

// The choice handed to PRINTFILE when nothing is to be printed: a job is
// still made, with the options a default printer gets, and captured.
constexpr const char* kCaptureChoice = "batch*batch**";

// The account detail's dialog asks for its account in the report date's box.
constexpr int kAccountBox = dialog_ids::kReportDate;

}  // namespace

std::vector<DialogAction> request_dialog_actions(const ReportType& type, std::vector<DialogAction> actions,
                                                 const std::vector<std::string>& accounts) {
  if (!type.repeats) {
    actions.push_back({DialogAction::Kind::kOk, 0, {}});
    return actions;
  }
  for (const std::string& a : accounts) {
    actions.push_back({DialogAction::Kind::kType, kAccountBox, a});
    actions.push_back({DialogAction::Kind::kOk, 0, {}});
  }
  actions.push_back({DialogAction::Kind::kType, kAccountBox, {}});
  actions.push_back({DialogAction::Kind::kOk, 0, {}});
  return actions;
}

void HeadlessPlatform::begin_report(RunState& state, std::vector<DialogAction> actions) {
  state_ = &state;
  shown_.clear();
  hand_offs_.clear();
  script_ = scripted_dialog(std::move(actions));
}

void HeadlessPlatform::message_box(std::string_view text, std::string_view) { shown_.emplace_back(text); }

// No viewer is started; a report that asks for one shows nothing to nobody.
Delivered HeadlessPlatform::run_and_wait(std::string_view, std::string_view) { return {}; }

std::string HeadlessPlatform::get_the_printer(std::string_view) {
  printer_chosen_ = !print_choice.empty();
  return printer_chosen_ ? print_choice : kCaptureChoice;
}

Delivered HeadlessPlatform::dll_print(const PrintJob& job) {
  if (!keep_hand_offs) return {};
  const std::string path = resolve_host_path(job.path, job.directory);
  std::optional<std::string> bytes = read_whole_file(path);
  if (!bytes) {
    const std::string text = "The report handed to the printer could not be read: " + job.path;
    message_box(text, "");
    return Finding{Finding::Kind::error, Finding::Reason::not_written_whole, path, text};
  }
  hand_offs_.push_back({std::move(*bytes), job});
  if (printer_chosen_) return base_.dll_print(job);
  return {};
}

void HeadlessPlatform::sleep_ms(int milliseconds) {
  if (!skip_pauses && !(stop && *stop)) base_.sleep_ms(milliseconds);
}

void HeadlessPlatform::run_dialog(DialogModel& dialog) {
  if (state_)
    for (const auto& [field, value] : settings) set_field_text(*state_, *field, value);
  if (script_) script_(dialog);
}

}  // namespace qlrpt
