// The general entry: REPORTPROC stores the request, loads the client profile,
// shows the options dialog for the report type, prepares the report file for
// the chosen output and calls the report's own entry. The account detail
// request ("DET") repeats with a fresh dialog until the user stops.
#pragma once

#include <cstdint>
#include <string>

namespace qlrpt {

class Library;

// The report entries a request can reach, one per report. An entry left
// null is a report not built yet: its request shows the dialog and then
// calls nothing. Tests hand REPORTPROC a table of their own stand-ins.
struct ReportEntries {
  using ModeEntry = void (*)(Library& lib, std::string& clientId, std::string& outMode);
  using LedgerEntry = void (*)(Library& lib, std::string& clientId, std::string& outMode, int16_t& option);
  using DateEntry = void (*)(Library& lib, std::string& clientId, std::string& reportDate);

  ModeEntry PRNTJRNL = nullptr;
  LedgerEntry PRINTLEDGER = nullptr;
  ModeEntry TRIALBALANCE = nullptr;
  ModeEntry PRTCIPX = nullptr;
  ModeEntry LEDYD = nullptr;
  ModeEntry GPAX = nullptr;
  DateEntry QLDET = nullptr;
  DateEntry QLTAX1 = nullptr;
};

// The library's own reports.
const ReportEntries& library_report_entries();

// outMode comes back as "X" when the user cancelled the dialog, otherwise as
// the output mode handed to the report ("P" for an empty one).
void REPORTPROC(Library& lib, std::string& clientId, std::string& outMode, std::string& reportType,
                int16_t& ledgerOption);

// The same request reaching the reports through entries.
void REPORTPROC(Library& lib, const ReportEntries& entries, std::string& clientId, std::string& outMode,
                std::string& reportType, int16_t& ledgerOption);

}  // namespace qlrpt
