// The named options of `ledgerly request`: each field of a report type's
// options dialog (by the type's dialog form) as a long option, standing for
// the typing or clicking the dialog takes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "core/report_type.h"

namespace qlrpt {

struct DialogField {
  std::string_view option;      // "blank-lines" for --blank-lines
  std::string_view value_name;  // empty for a flag
  std::string_view help;
  std::string_view default_text;
  int click = 0;    // the option button clicked first; 0 for none
  int edit_box = 0;  // the box the value is typed into; 0 for none
  bool then_ok = false;  // OK pressed after the typing (one dialog of a chain)
};

// The fields of the form, the report date (or the account) first.
std::span<const DialogField> dialog_fields(DialogForm form);
// The option names of every form, each once, for the parser.
std::span<const DialogField> all_dialog_fields();

// Whether the type's dialog has an edit box, or a button, of that id.
bool has_edit_box(DialogForm form, int id);
bool has_button(DialogForm form, int id);

// `ledgerly request CODE --help`: the type's fields, their options, ids and
// defaults.
std::string report_type_help(const ReportType& type);

}  // namespace qlrpt
