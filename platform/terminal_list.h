// A list to choose from on the terminal (ListScreen, platform/devices.h),
// drawn in the dialog's style.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/devices.h"

namespace qlrpt {

class Terminal;

// Lets the user choose; the index of the chosen item, or -1 when the user
// left with Esc or q. Up, Down, Home and End move over the items that can
// be chosen, a digit chooses that item, Enter the selected one. on_key sees
// every other key first and may change the screen; true when it used the key.
// The terminal's session must be active.
int run_terminal_list(Terminal& terminal, ListScreen& screen,
                      const std::function<bool(const Key&, ListScreen&)>& on_key = {});

}  // namespace qlrpt
