// The printers a person chooses from: the print service's destinations (the
// default marked), "PDF file" and "do not print", each with the choice text
// GETTHEPRINTER answers for it. The list is a model of its own, drawn by the
// terminal screen's list (platform/printer_choice.h) for a person at the
// terminal and by ask_printer as a numbered prompt on a plain terminal.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace qlrpt {

struct PrinterDestination {
  std::string label;   // what the list shows
  std::string choice;  // what GETTHEPRINTER answers when it is chosen
};

}  // namespace qlrpt

namespace qlrpt::print {

// A destination of the print service.
struct ServiceDestination {
  std::string name;
  bool is_default = false;
};

struct PrinterList {
  std::vector<PrinterDestination> entries;
  std::size_t preselected = 0;  // the default destination, else "do not print"
};

// The list for these destinations. A name holding "*" cannot stand in a
// choice text and is left out.
PrinterList printer_list(const std::vector<ServiceDestination>& destinations);

// Draws the list on out (with note, when not empty, above it) and reads the
// answer from in: a number, or an empty line for the preselected entry. A
// wrong answer asks again, three times at most; then, and at the end of the
// input, nothing is printed. The choice text of the answer.
std::string ask_printer(std::istream& in, std::ostream& out, std::string_view path, const PrinterList& list,
                        std::string_view note);

}  // namespace qlrpt::print
