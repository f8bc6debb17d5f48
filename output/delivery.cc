#include "output/delivery.h"

#include <vector>

#include "core/library.h"
#include "core/report_type.h"

namespace qlrpt {

void show_in_viewer(Library& lib, std::string_view path) {
  lib.platform().run_and_wait("notepad " + std::string(path));
}

void run_vga(Library& lib, std::string_view path) { lib.platform().run_and_wait("vga " + std::string(path)); }

namespace {

std::string field(std::string_view choice, std::size_t n) {
  std::size_t start = 0;
  for (std::size_t k = 1; k < n; ++k) {
    const std::size_t star = choice.find('*', start);
    if (star == std::string_view::npos) return {};
    start = star + 1;
  }
  const std::size_t end = choice.find('*', start);
  return std::string(choice.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace

std::string print_command(std::string_view path, std::string_view choice, std::string_view report_type) {
  if (choice.empty()) return {};
  std::string printer = field(choice, 2);
  if (!printer.empty() && printer.back() == ':') printer.pop_back();
  std::string options = field(choice, 4) == "N" ? "/NP" : "";
  if (find_report_type(report_type).prints_80_columns) options += " /80";
  if (options.find("/NP") == std::string::npos) options += " /ZM";
  return std::string(path) + "," + printer + "," + field(choice, 3) + "," + options;
}

void PRINTFILE(Library& lib, std::string_view path) {
  const std::string choice = lib.platform().get_the_printer(path);
  lib.files().close_all();
  const std::string command = print_command(path, choice, lib.state().RPTTYPE);
  if (command.empty()) return;
  lib.platform().dll_print(command);
}

}  // namespace qlrpt
