// A list to choose from on the terminal, in the dialog's style: a titled box
// with lines of text above a numbered list; items that cannot be chosen are
// greyed with a note. The printer choice, the client list and the report
// menu are such lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace qlrpt {

class Terminal;
struct Key;

struct ListItem {
  std::string text;
  std::string note;  // after the text, e.g. "not available"
  bool enabled = true;
};

struct ListScreen {
  std::string title;
  std::vector<std::string> header;  // lines above the list
  std::vector<ListItem> items;
  std::string status;  // a line below the list, e.g. the last run's outcome
  std::string footer;  // the keys, on the bottom line of the box
  int selected = 0;
};

// Lets the user choose; the index of the chosen item, or -1 when the user
// left with Esc or q. Up, Down, Home and End move over the items that can
// be chosen, a digit chooses that item, Enter the selected one. on_key sees
// every other key first and may change the screen; true when it used the key.
// The terminal's session must be active.
int run_terminal_list(Terminal& terminal, ListScreen& screen,
                      const std::function<bool(const Key&, ListScreen&)>& on_key = {});

}  // namespace qlrpt
