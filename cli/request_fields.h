// The named options of `ledgerly request` and `ledgerly export`: each field
// of a report type's options dialog (by the type's dialog form) as a long
// option, standing for the typing or clicking the dialog takes.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/report_type.h"
#include "entry/dialog_script.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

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

// A subcommand's dialog options: --type ID=TEXT and every named field, and
// with kButtons also --click ID, --ok, --enter and --cancel.
class DialogOptions {
 public:
  enum class Buttons { kNone, kButtons };
  DialogOptions(CLI::App& command, Buttons buttons);

  // The dialog actions in command-line order for the type; empty with a
  // message in problem when an option or id is not one of its dialog's.
  std::vector<DialogAction> actions(const ReportType& type, std::string& problem) const;

 private:
  CLI::App* command_ = nullptr;
  CLI::Option* type_ = nullptr;
  CLI::Option* click_ = nullptr;
  CLI::Option* ok_ = nullptr;
  CLI::Option* enter_ = nullptr;
  CLI::Option* cancel_ = nullptr;
  std::vector<std::pair<CLI::Option*, const DialogField*>> fields_;
};

}  // namespace qlrpt
