// The named options of `ledgerly request` and `ledgerly export` as long
// options of the parser: the table of entry/named_options.h, each value
// checked by its field's rule.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/report_type.h"
#include "entry/dialog_script.h"
#include "entry/named_options.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace qlrpt {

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
