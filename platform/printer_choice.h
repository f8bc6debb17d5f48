// The printer choice a person makes at the terminal: a list of destinations,
// each standing for the choice text GETTHEPRINTER answers with
// ("*"-separated; field 2 names the printer, empty prints nothing).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "print/printer_list.h"

namespace qlrpt {

class Terminal;

// Shows the list for printing path; the chosen destination's choice text,
// or empty when the user leaves the list; note, when not empty, is shown
// above the list, a line of the header for each of its lines. The terminal's session must be active.
std::string choose_printer(Terminal& terminal, std::string_view path, const std::vector<PrinterDestination>& list,
                           std::string_view note = {});

}  // namespace qlrpt
