// A modal dialog drawn on the terminal: the model's controls at their
// positions (four horizontal and eight vertical dialog units to a cell),
// every key handed to the model as the user's typing, clicks and commands,
// so that validation, refusals and proposals come from the model alone.
#pragma once

namespace qlrpt {

class DialogModel;
class Terminal;

inline constexpr int kUnitsPerColumn = 4;
inline constexpr int kUnitsPerLine = 8;

// Runs the dialog until the model closes it. The terminal's session must be
// active.
void run_terminal_dialog(Terminal& terminal, DialogModel& dialog);

}  // namespace qlrpt
