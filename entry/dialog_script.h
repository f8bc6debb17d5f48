// A scripted user of the options dialog, for hosts without a screen (the
// command-line host, the shared library on Linux) and for tests: a list of
// actions played in order across every dialog a request shows.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qlrpt {

class DialogModel;

struct DialogAction {
  enum class Kind { kType, kClick, kOk, kEnter, kCancel };
  Kind kind = Kind::kOk;
  int id = 0;        // kType, kClick
  std::string text;  // kType
};

// A dialog driver: each time a dialog is shown it applies the next actions
// until the dialog closes or the actions run out (an action the dialog has
// no control for is used up and does nothing). A dialog still open when they
// have run out is confirmed once with OK and cancelled if that was refused,
// so every dialog ends. Copies of the driver share one place in the list:
// the actions of a "DET" chain go to its dialogs one after the other.
std::function<void(DialogModel&)> scripted_dialog(std::vector<DialogAction> actions);

}  // namespace qlrpt
