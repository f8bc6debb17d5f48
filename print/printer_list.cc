/*
 * Builds the numbered choices for a print job and turns a typed answer into the choice text of one
 * entry. The list ends with two fixed entries, so it is never empty and its last index can serve
 * as the fallback. An answer is shown and read counting from 1, while the preselected index counts
 * from 0.
 */
#include "print/printer_list.h"

#include <istream>
#include <ostream>

namespace qlrpt::print {

PrinterList printer_list(const std::vector<ServiceDestination>& destinations) {
  PrinterList list;
  bool has_default = false;
  for (const ServiceDestination& d : destinations) {
    if (d.name.empty() || d.name.find('*') != std::string::npos) continue;
    if (d.is_default && !has_default) {
      // Taken before the push, so it is the index this entry is about to get; skipped names do not
      // shift it. The first default wins.
      list.preselected = list.entries.size();
      has_default = true;
    }
    list.entries.push_back({d.is_default ? d.name + " (default)" : d.name, "x*" + d.name + "*"});
  }
  list.entries.push_back({"PDF file", "x*PDF*"});
  list.entries.push_back({"do not print", ""});
  if (!has_default) list.preselected = list.entries.size() - 1;
  return list;
}

std::string ask_printer(std::istream& in, std::ostream& out, std::string_view path, const PrinterList& list,
                        std::string_view note) {
  out << "Print " << path << " on:\n";
  if (!note.empty()) out << "  (" << note << ")\n";
  for (std::size_t i = 0; i < list.entries.size(); ++i) out << "  " << i + 1 << "  " << list.entries[i].label << "\n";
  for (int attempt = 0; attempt < 3; ++attempt) {
    out << "Number [" << list.preselected + 1 << "]: " << std::flush;
    std::string line;
    // End of input leaves the loop and returns the same empty text as "do not print".
    if (!std::getline(in, line)) break;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    line.erase(0, line.find_first_not_of(' '));
    if (line.empty()) return list.entries[list.preselected].choice;
    std::size_t n = 0;
    // Four characters at most, so a long digit string whose value wrapped in n is still refused.
    bool digits = line.size() <= 4;
    for (char c : line) {
      if (c < '0' || c > '9') digits = false;
      else n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    if (digits && n >= 1 && n <= list.entries.size()) return list.entries[n - 1].choice;
    out << "Answer a number from 1 to " << list.entries.size() << ".\n";
  }
  out << "\nNothing printed.\n";
  return {};
}

}  // namespace qlrpt::print
