// The report types a request can name, one row each: the code REPORTPROC
// receives, the options dialog's title and height reduction, the defaults
// set before the dialog, the exported entry it calls with the run state's
// values, and what the printer hand-off asks for it. The dispatch, the
// dialog, PRINTFILE, the host program and the C adapters all read this one
// table; adding a report is one row here plus its own files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qlrpt {

class RunContext;
struct RunState;

// The report entries a request can reach. An entry left null is a report
// not built yet: its request shows the dialog and then calls nothing. Tests
// hand REPORTPROC a set of their own stand-ins.
struct ReportEntries {
  using ModeEntry = void (*)(RunContext& ctx, std::string& clientId, std::string& outMode);
  using LedgerEntry = void (*)(RunContext& ctx, std::string& clientId, std::string& outMode, int16_t& option);
  using DateEntry = void (*)(RunContext& ctx, std::string& clientId, std::string& reportDate);

  ModeEntry PRNTJRNL = nullptr;
  LedgerEntry PRINTLEDGER = nullptr;
  ModeEntry TRIALBALANCE = nullptr;
  ModeEntry PRTCIPX = nullptr;
  ModeEntry LEDYD = nullptr;
  ModeEntry GPAX = nullptr;
  DateEntry QLDET = nullptr;
  DateEntry QLTAX1 = nullptr;
};

// The arguments an entry takes after the client identifier, all by
// reference to the run state's own values.
enum class EntryShape {
  kMode,        // (clientId, OUTMODE)
  kModeOption,  // (clientId, OUTMODE, LEDGOPT)
  kDate,        // (clientId, RPTDATE)
};

// The options the type's dialog shows beside the report date and the
// buttons.
enum class DialogForm {
  kCommon,        // the report date alone
  kJournal,       // sort code and record range; the date proposes a period
  kTrialBalance,  // blank lines and zero balances
  kStatement,     // statement type
  kYtd,           // all accounts or one
  kAccount,       // the date box asks for an account number
};

// The type of an exported column's cells.
enum class ColumnType : uint8_t {
  kText,     // CP437 on the page, UTF-8 in the export
  kAmount,   // hundredths, exactly as printed
  kPercent,  // hundredths of a per cent
  kDate,     // ISO 8601
  kAccount,  // the account number as printed
  kCount,    // a whole number: record numbers, entry counts
};
std::string_view column_type_name(ColumnType type);

// One column of a report's export, named in snake_case; the names are the
// export's interface and do not change.
struct Column {
  std::string_view name;
  ColumnType type;
};

struct ReportType {
  std::string_view code;  // compared exactly, letter case included
  std::string_view title;
  int16_t shrink = 0;  // DLGSHRINK: the dialog is 140 - shrink units high
  // Set before the dialog; every request starts from these, so the dialog
  // never offers an earlier request's answers.
  void (*defaults)(RunState&) = nullptr;
  std::string_view entry;  // the exported entry's name; empty: calls nothing
  EntryShape shape = EntryShape::kMode;
  std::string_view arguments;  // the entry's arguments after the client, for help texts
  ReportEntries::ModeEntry ReportEntries::*mode_entry = nullptr;
  ReportEntries::LedgerEntry ReportEntries::*ledger_entry = nullptr;
  ReportEntries::DateEntry ReportEntries::*date_entry = nullptr;
  std::string_view stmttype_on_call;  // STMTTYPE set just before the call
  bool repeats = false;               // the account detail chain
  bool prints_80_columns = false;     // the " /80" print option
  DialogForm form = DialogForm::kCommon;
  // Whether OK accepts the options; the unknown type accepts none, so its
  // dialog can only be cancelled.
  bool (*accepts)(const RunState&) = nullptr;
  // The columns of the report's rows when exported, in order.
  std::span<const Column> columns{};
};

std::span<const ReportType> report_types();
// The row of code; the unknown row (empty title, no entry) for any other.
const ReportType& find_report_type(std::string_view code);
bool is_known_report_type(std::string_view code);
// The row of a report code given in any letter case ("tb"); null for none.
// Every code a user types is looked up here.
const ReportType* find_report_code(std::string_view code);

}  // namespace qlrpt
