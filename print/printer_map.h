// Where a print job goes. The choice's printer field (field 2) is looked up
// in a small mapping of the office's printers:
//
//   LEDGERLY_PRINTERS="LPT1=officejet;LPT2=epson:raw"
//   or $XDG_CONFIG_HOME/ledgerly/printers, one NAME=DEST[:raw] a line
//   ("#" starts a comment line)
//
// An unmapped field is a CUPS destination of its own (DEST[:raw] again),
// except the DOS port names LPT1-LPT9, COM1-COM9 and PRN and an empty field,
// which mean the CUPS default destination. Field 2 "PDF" (or a name mapped
// to "PDF") writes a PDF file instead: to field 3 when it names a ".pdf"
// file (any letter case), else next to the report. A raw
// destination gets the report's bytes unchanged (a real ESC/P printer);
// every other destination gets the PDF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qlrpt::print {

struct PrinterMapEntry {
  std::string name;         // as the choice's field 2 gives it; matched ignoring letter case
  std::string destination;  // DEST[:raw]
};
using PrinterMap = std::vector<PrinterMapEntry>;

// Entries separated by ";" or line ends; blank parts, comments and parts
// without "=" are left out.
PrinterMap parse_printer_map(std::string_view text);

struct PrintTarget {
  enum class Kind { kCupsDefault, kCupsNamed, kPdfFile };
  Kind kind = Kind::kCupsDefault;
  std::string destination;  // kCupsNamed: the CUPS destination
  bool raw = false;
  std::string pdf_path;     // kPdfFile: this machine's path
};

// report_path is the report in this machine's form; field3_path field 3 in
// this machine's form (empty when field 3 is).
PrintTarget resolve_print_target(std::string_view printer_field, std::string_view field3_path,
                                 std::string_view report_path, const PrinterMap& map);

// The report's path with its extension replaced by ".pdf".
std::string pdf_beside(std::string_view report_path);

}  // namespace qlrpt::print
