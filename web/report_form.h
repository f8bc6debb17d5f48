// A report's options dialog as a web form: the dialog the terminal shows,
// built for the client by REPORTPROC as a request builds it, its controls
// and their defaults; and the form's answers turned back into the typing
// and clicking the dialog takes, checked by the dialog's own rule.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/dialog_model.h"
#include "core/platform.h"
#include "core/report_type.h"
#include "entry/dialog_script.h"

namespace qlrpt::web {

struct ReportForm {
  bool shown = false;  // the dialog was shown (the client could be read)
  std::vector<DialogControl> controls;  // as the dialog made them: texts are the defaults
  // After the answers were given: whether OK would be accepted, and what
  // the dialog said when it was not.
  bool accepted = true;
  std::vector<std::string> messages;
};

// The answers of a submitted form: field name to value.
using FormValues = std::multimap<std::string, std::string>;

// The form field of an edit box, and of the option buttons' choice.
std::string edit_field_name(int id);
inline constexpr const char* kChoiceField = "choice";

// The typing and clicking that turn the dialog's defaults into values; the
// account detail's account box gives its accounts instead. False with the
// reason when a value holds what no edit box takes (a byte outside
// printable ASCII).
struct FormAnswers {
  std::vector<DialogAction> actions;
  std::vector<std::string> accounts;
};
bool form_answers(const ReportType& type, const ReportForm& form, const FormValues& values, FormAnswers& answers,
                  std::string& problem);

// The dialog of type for the client, with answers applied when given.
// Reads the client's files only.
ReportForm report_form(Platform& platform, const std::string& client, const ReportType& type,
                       const FormAnswers* answers = nullptr);

}  // namespace qlrpt::web
