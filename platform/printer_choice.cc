/*
 * Shows the destinations as rows of a terminal list and answers with the choice text of the row
 * picked.
 */
#include "platform/printer_choice.h"

#include <algorithm>

#include "platform/terminal_list.h"

namespace qlrpt {

std::string choose_printer(Terminal& terminal, std::string_view path, const std::vector<PrinterDestination>& list,
                           std::string_view note) {
  ListScreen screen;
  screen.title = "Print";
  // "a\n\nb" gives "a", an empty line and "b"; a final newline adds no line, and an empty note
  // none.
  for (std::size_t start = 0; start < note.size();) {
    const std::size_t end = std::min(note.find('\n', start), note.size());
    screen.header.emplace_back(note.substr(start, end - start));
    start = end + 1;
  }
  screen.header.push_back("Print " + std::string(path) + " on:");
  for (const PrinterDestination& d : list) screen.items.push_back({d.label, {}, true});
  screen.footer = "Enter: print  Esc: do not print";
  const int chosen = run_terminal_list(terminal, screen);
  // Items were added in list's order, so the row's index is also list's.
  return chosen < 0 ? std::string() : list[static_cast<std::size_t>(chosen)].choice;
}

}  // namespace qlrpt
