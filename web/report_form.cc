#include "web/report_form.h"

#include "core/run_context.h"
#include "entry/report_request.h"
#include "core/quiet_platform.h"

namespace qlrpt::web {

namespace {

// The report-date box, which the account detail's dialog asks its account in.
constexpr int kAccountBox = dialog_ids::kReportDate;

// The platform the form's dialog is shown on: it keeps the dialog's
// controls, plays the answers, asks the dialog whether OK would be taken and
// cancels it, so that no report runs.
class FormPlatform : public QuietPlatform {
 public:
  FormPlatform(Platform& base, const ReportType& type, ReportForm& form, const FormAnswers* answers)
      : QuietPlatform(base), type_(type), form_(form), answers_(answers) {}
  void message_box(std::string_view text, std::string_view) override {
    if (!in_dialog_) return;
    form_.messages.emplace_back(text);
  }
  void run_dialog(DialogModel& dialog) override {
    if (form_.shown) {  // a chain's next dialog
      dialog.cancel();
      return;
    }
    form_.shown = true;
    form_.controls.assign(dialog.controls().begin(), dialog.controls().end());
    in_dialog_ = true;
    if (answers_) {
      for (const DialogAction& a : answers_->actions) {
        if (a.kind == DialogAction::Kind::kType) dialog.set_text(a.id, a.text);
        if (a.kind == DialogAction::Kind::kClick) dialog.click(a.id);
      }
      if (type_.form == DialogForm::kAccount && !answers_->accounts.empty())
        dialog.set_text(kAccountBox, answers_->accounts.front());
      // OK is pressed only when the dialog would refuse it: then it says
      // why and stays open. Taken, it would run the report here.
      form_.accepted = state_ && type_.accepts && type_.accepts(*state_);
      if (!form_.accepted) dialog.ok();
    }
    in_dialog_ = false;
    if (dialog.is_open()) dialog.cancel();
  }

 private:
  const ReportType& type_;
  ReportForm& form_;
  const FormAnswers* answers_;
  bool in_dialog_ = false;

 public:
  const RunState* state_ = nullptr;  // the run's, which the dialog writes into
};

bool printable(const std::string& s) {
  for (const unsigned char c : s)
    if (c < 0x20 || c > 0x7e) return false;
  return true;
}

}  // namespace

std::string edit_field_name(int id) { return "box" + std::to_string(id); }

bool form_answers(const ReportType& type, const ReportForm& form, const FormValues& values, FormAnswers& answers,
                  std::string& problem) {
  answers = {};
  for (const DialogControl& c : form.controls) {
    if (c.kind == ControlKind::kEditBox) {
      const auto it = values.find(edit_field_name(c.id));
      if (it == values.end()) continue;
      if (!printable(it->second)) {
        problem = "The options hold characters the dialog does not take.";
        return false;
      }
      if (type.form == DialogForm::kAccount && c.id == kAccountBox) {
        if (!it->second.empty()) answers.accounts.push_back(it->second);
      } else if (it->second != c.text) {
        answers.actions.push_back({DialogAction::Kind::kType, c.id, it->second});
      }
    }
    if (c.kind == ControlKind::kOptionButton && !c.checked) {
      const auto it = values.find(kChoiceField);
      if (it != values.end() && it->second == std::to_string(c.id))
        answers.actions.push_back({DialogAction::Kind::kClick, c.id, {}});
    }
  }
  return true;
}

ReportForm report_form(Platform& platform, const std::string& client, const ReportType& type, const FormAnswers* answers) {
  ReportForm form;
  FormPlatform shown(platform, type, form, answers);
  RunContext ctx(shown);
  shown.state_ = &ctx.state();
  std::string id = client, mode = "S", code(type.code);
  int16_t option = 0;
  REPORTPROC(ctx, id, mode, code, option);
  return form;
}

}  // namespace qlrpt::web
