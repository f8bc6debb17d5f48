// The print service, through libcups: the destinations it offers and one
// job of bytes to one of them. The server is the one libcups finds (the
// CUPS_SERVER setting, else the system's). Every failure comes back as a
// reason a person can read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/devices.h"
#include "print/printer_list.h"

namespace qlrpt {

CupsDestinations cups_destinations();
// The printer list of the CUPS destinations, for the terminal screen.
std::vector<PrinterDestination> cups_printer_destinations();

// The destination called name, or the default destination for an empty name.
CupsLookup find_cups_destination(std::string_view name);

// Sends bytes as one job titled title: raw bytes ("application/vnd.cups-raw")
// or a PDF. Empty on success, else why the job was not taken.
std::string submit_cups_job(std::string_view destination, std::string_view title, bool raw, std::string_view bytes);

}  // namespace qlrpt
