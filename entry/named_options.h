// The named options of a report's options dialog: each field of a report
// type's dialog (by the type's dialog form) under a name, standing for the
// typing or clicking the dialog takes, and the values each accepts. The
// command line's long options, the terminal and the web pages all read this
// one table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/report_type.h"

namespace qlrpt {

// What a field accepts. The dialog itself takes any text into any box and
// leaves it to the report; a named option refuses what the report could
// only misread.
enum class ValueRule {
  kAnyText,   // the account of DET and YTD: any text, as typed
  kDate,      // MMDDYY, MM/DD/YY or MM-DD-YY of a real day
  kChoice,    // one of the letters of value_name ("N|J|E|R"), any letter case
  kRange,     // a whole number from low to high
  kFlag,      // no value
};

struct DialogField {
  std::string_view option;      // "blank-lines" for --blank-lines
  std::string_view value_name;  // empty for a flag
  std::string_view help;
  std::string_view default_text;
  int click = 0;    // the option button clicked first; 0 for none
  int edit_box = 0;  // the box the value is typed into; 0 for none
  bool then_ok = false;  // OK pressed after the typing (one dialog of a chain)
  ValueRule rule = ValueRule::kAnyText;
  int low = 0, high = 0;  // kRange
};

// The fields of the form, the report date (or the account) first.
std::span<const DialogField> dialog_fields(DialogForm form);
// The option names of every form, each once, for a parser.
std::span<const DialogField> all_dialog_fields();
// The form's field of that name; null when its dialog has none.
const DialogField* find_dialog_field(DialogForm form, std::string_view option);

// Whether the type's dialog has an edit box, or a button, of that id.
bool has_edit_box(DialogForm form, int id);
bool has_button(DialogForm form, int id);

// Why value is refused for the field ("not a date MMDDYY, MM/DD/YY or
// MM-DD-YY"); none when it is accepted. An empty date is accepted: the
// report then takes the client's period date, as from an empty box.
std::optional<std::string> value_problem(const DialogField& field, std::string_view value);

// What a caller says when the dialog refused the options it was given:
// "the JRNL dialog does not accept these options".
std::string options_refused_message(const ReportType& type);

// `ledgerly request CODE --help`: the type's fields, their options, ids and
// defaults.
std::string report_type_help(const ReportType& type);

}  // namespace qlrpt
