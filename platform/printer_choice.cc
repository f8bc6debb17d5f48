#include "platform/printer_choice.h"

#include "platform/terminal_list.h"

namespace qlrpt {

std::string choose_printer(Terminal& terminal, std::string_view path, const std::vector<PrinterDestination>& list,
                           std::string_view note) {
  ListScreen screen;
  screen.title = "Print";
  if (!note.empty()) screen.header.emplace_back(note);
  screen.header.push_back("Print " + std::string(path) + " on:");
  for (const PrinterDestination& d : list) screen.items.push_back({d.label, {}, true});
  screen.footer = "Enter: print  Esc: do not print";
  const int chosen = run_terminal_list(terminal, screen);
  return chosen < 0 ? std::string() : list[static_cast<std::size_t>(chosen)].choice;
}

}  // namespace qlrpt
