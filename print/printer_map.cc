/*
 * Parses the office's printer mapping and decides from it where a job goes. The mapping is kept in
 * text order with duplicates, and resolving takes the first entry whose name matches. Parsing
 * leaves ":raw" inside the destination; it is split off only when a target is resolved, so mapped
 * and unmapped names follow the same path.
 */
#include "print/printer_map.h"

namespace qlrpt::print {

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool is_dos_port(std::string_view name) {
  if (same_ignoring_case(name, "PRN")) return true;
  return name.size() == 4 && (same_ignoring_case(name.substr(0, 3), "LPT") || same_ignoring_case(name.substr(0, 3), "COM")) &&
         name[3] >= '1' && name[3] <= '9';
}

// DEST[:raw] into the target.
void read_destination(std::string_view text, PrintTarget& t) {
  constexpr std::string_view kRaw = ":raw";
  // Strictly longer, so a bare ":raw" stays a name and the destination is not left empty:
  // "epson:raw" gives "epson" with raw set.
  if (text.size() > kRaw.size() && same_ignoring_case(text.substr(text.size() - kRaw.size()), kRaw)) {
    t.raw = true;
    text.remove_suffix(kRaw.size());
  }
  t.destination = std::string(text);
  t.kind = PrintTarget::Kind::kCupsNamed;
}

}  // namespace

PrinterMap parse_printer_map(std::string_view text) {
  PrinterMap map;
  while (!text.empty()) {
    const std::size_t end = text.find_first_of(";\n");
    const std::string_view part = trimmed(text.substr(0, end));
    // The last part has no separator; emptying the text then ends the loop.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (part.empty() || part.front() == '#') continue;
    // Splits at the first "=", so a destination may hold further ones.
    const std::size_t eq = part.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string_view name = trimmed(part.substr(0, eq));
    const std::string_view dest = trimmed(part.substr(eq + 1));
    if (name.empty() || dest.empty()) continue;
    map.push_back({std::string(name), std::string(dest)});
  }
  return map;
}

std::string pdf_beside(std::string_view report_path) {
  const std::size_t slash = report_path.find_last_of('/');
  const std::size_t dot = report_path.find_last_of('.');
  // A dot counts only after the last slash and not directly behind it: "out/r.txt" (slash 3, dot
  // 5) gives "out/r.pdf", but "a.b/report" gives "a.b/report.pdf".
  const bool has_extension = dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash + 1);
  return std::string(has_extension ? report_path.substr(0, dot) : report_path) + ".pdf";
}

PrintTarget resolve_print_target(std::string_view printer_field, std::string_view field3_path,
                                 std::string_view report_path, const PrinterMap& map) {
  PrintTarget t;
  const auto pdf_file = [&] {
    t.kind = PrintTarget::Kind::kPdfFile;
    // Field 3 is where the host names the printer's driver ("EPSON"); it is
    // taken as the PDF's path only when it names a PDF.
    constexpr std::string_view kPdf = ".pdf";
    const bool names_pdf =
        field3_path.size() > kPdf.size() && same_ignoring_case(field3_path.substr(field3_path.size() - kPdf.size()), kPdf);
    t.pdf_path = names_pdf ? std::string(field3_path) : pdf_beside(report_path);
    return t;
  };
  // Tested before the map, so no entry can redirect the exact name "PDF".
  if (printer_field == "PDF") return pdf_file();
  for (const PrinterMapEntry& e : map) {
    if (!same_ignoring_case(e.name, printer_field)) continue;
    if (e.destination == "PDF") return pdf_file();
    read_destination(e.destination, t);
    return t;
  }
  // Reached only when no entry matched, so a mapped LPT1 goes to its destination; here t still
  // holds its initial kCupsDefault.
  if (printer_field.empty() || is_dos_port(printer_field)) return t;
  read_destination(printer_field, t);
  return t;
}

}  // namespace qlrpt::print
