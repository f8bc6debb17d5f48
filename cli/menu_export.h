// Export from the report menu: a small dialog asks for a folder and a format
// (CSV, XLSX or PDF), and the report goes there under the name of the report
// and its period, "TB-2026-11.csv", with its dialog's own defaults (the
// client's current period), as `ledgerly export` runs it without options.
// CSV and XLSX come from the export run (nothing of the client changes); the
// PDF is the report as made for the printer, as `request -o FILE.pdf` makes
// it, every account of the detail in one file.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qlrpt {

class LinuxPlatform;
class RunContext;
class Screen;
struct ReportType;

struct MenuExport {
  enum class Format { kCsv, kXlsx, kPdf };
  Format format = Format::kCsv;
  std::string folder;
  std::vector<std::string> accounts;  // the transaction detail's
};

// Shows the export dialog for type, filled in as last left it; what the user
// chose, or nothing when the dialog was cancelled.
std::optional<MenuExport> ask_export(Screen& screen, const ReportType& type, const MenuExport& last);

struct MenuExportResult {
  std::string path;     // the file written
  std::string failure;  // why nothing was written; empty when it was
};

// Writes client's report of type into the chosen folder (made when missing).
MenuExportResult run_menu_export(RunContext& ctx, LinuxPlatform& platform, const std::string& client,
                                 const ReportType& type, const MenuExport& choice);

}  // namespace qlrpt
