// A message box on the terminal: a centred box with the title, the text (CR
// LF breaks its lines) and an OK button, dismissed by Enter, Esc or Space.
#pragma once

#include <string_view>

namespace qlrpt {

class Terminal;

// Waits until the box is dismissed. The terminal's session must be active;
// what was on the screen is drawn again by its owner afterwards.
void run_terminal_message_box(Terminal& terminal, std::string_view text, std::string_view title);

}  // namespace qlrpt
