/*
 * Turns a list of actions into a callable that plays them against whichever dialog it is handed,
 * resuming at the first unplayed action on the next call and leaving the final close to
 * confirm_or_cancel.
 */
#include "entry/dialog_script.h"

#include <cstddef>
#include <memory>

#include "core/dialog_model.h"

namespace qlrpt {

namespace {

void apply(DialogModel& dialog, const DialogAction& a) {
  switch (a.kind) {
    case DialogAction::Kind::kType:
      dialog.set_text(a.id, a.text);
      break;
    case DialogAction::Kind::kClick:
      dialog.click(a.id);
      break;
    case DialogAction::Kind::kOk:
      dialog.ok();
      break;
    case DialogAction::Kind::kEnter:
      dialog.enter();
      break;
    case DialogAction::Kind::kCancel:
      dialog.cancel();
      break;
  }
}

struct Script {
  std::vector<DialogAction> actions;
  std::size_t next = 0;
};

}  // namespace

std::function<void(DialogModel&)> scripted_dialog(std::vector<DialogAction> actions) {
  // Held by shared_ptr because copying a std::function copies its target; separate positions would
  // replay used actions.
  auto script = std::make_shared<Script>(Script{std::move(actions), 0});
  return [script](DialogModel& dialog) {
    while (dialog.is_open() && script->next < script->actions.size()) apply(dialog, script->actions[script->next++]);
    confirm_or_cancel(dialog);
  };
}

}  // namespace qlrpt
