#include "core/dialog_model.h"

namespace qlrpt {

std::string shown_text(const DialogControl& c) {
  if (c.kind != ControlKind::kLabel) return c.text;
  std::string out;
  for (std::size_t i = 0; i < c.text.size(); ++i) {
    out += c.text[i];
    // Skips the second of a pair: "A && B" shows as "A & B".
    if (c.text[i] == '&' && i + 1 < c.text.size() && c.text[i + 1] == '&') ++i;
  }
  return out;
}

char mnemonic(const DialogControl& c) {
  if (c.kind == ControlKind::kEditBox || c.kind == ControlKind::kFrame) return 0;
  for (std::size_t i = 0; i + 1 < c.text.size(); ++i) {
    if (c.text[i] != '&') continue;
    // Steps over the pair, so "R&&D &Sort" gives S, not D.
    if (c.text[i + 1] == '&') {
      ++i;
      continue;
    }
    return c.text[i + 1];
  }
  return 0;
}

bool takes_focus(const DialogControl& c) {
  return c.kind == ControlKind::kEditBox || c.kind == ControlKind::kOptionButton ||
         c.kind == ControlKind::kPushButton;
}

void confirm_or_cancel(DialogModel& dialog) {
  if (dialog.is_open()) dialog.ok();
  if (!dialog.is_open()) return;
  dialog.set_ended_on_refusal();
  dialog.cancel();
}

}  // namespace qlrpt
