// The report run state: the named values every entry, the options dialog and
// the output layer share. Field names are the host's own vocabulary. Texts
// start empty and numbers at 0; nothing clears them between calls.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qlrpt {

struct RunState {
  // Request values (set by REPORTPROC).
  std::string CLIENTDIR;
  std::string OUTMODE;
  std::string RPTTYPE;
  int16_t LEDGOPT = 0;

  // Client profile (LOADCLIENT, or a report's own client file reader).
  std::string CLIENTNAME;   // text 35, runs of "&" collapsed by LOADCLIENT
  std::string CLIENTNAME2;  // at most 35, right-trimmed
  std::string CLIENTLINE3;  // text 35
  std::string CLIENTLINE4;  // text 30
  std::string CURDATE;      // MMDDYY
  std::string FYEND;        // MMDD
  std::string FIRSTINC;     // text 6
  int16_t PERIODSPERYEAR = 0;
  int16_t FISCALPER = 0;
  std::string YTDOPT;       // text 1

  // Options of the request (defaults by REPORTPROC, answers by the dialog).
  std::string RPTDATE;
  std::string RECFROM;
  std::string RECTO;
  std::string JRNLSORT;
  std::string BLANKLINES;
  std::string PRTZERO;
  std::string STMTTYPE;
  std::string YTDSCOPE;
  std::string YTDACCT;
  int16_t PRIORPER = 0;
  int16_t CANCELLED = 0;

  // Output values.
  std::string PRTDEST;
  std::string RULE1;
  std::string RULE2;

  // Options dialog working values.
  int32_t HDLG = 0;
  std::string DLGTEXT;
  int16_t DLGSHRINK = 0;

  // Period control values, loaded with the control record.
  double CTLAMT = 0;
  std::string CTLVAL4;  // 4 bytes as stored

  // Values of single reports that live in the run state.
  std::string LEDGCLIENT;   // the detailed ledger's copy of its client identifier
  std::string STMTOUTMODE;  // the statements' copy of their output mode
  std::string CURRSYM;      // currency symbol of the statement configuration
};

// One run state field by name, for hosts that set or show fields as text
// (the command-line host's --state and --show-state).
struct RunStateField {
  std::string_view name;
  std::string RunState::*text = nullptr;
  int16_t RunState::*int16 = nullptr;
  int32_t RunState::*int32 = nullptr;
  double RunState::*real = nullptr;
};

std::span<const RunStateField> run_state_fields();
const RunStateField* find_run_state_field(std::string_view name);

// Field value as text: texts as they are, numbers in decimal.
std::string field_text(const RunState& s, const RunStateField& f);
// Sets a field from text; numbers take the text's leading decimal number.
void set_field_text(RunState& s, const RunStateField& f, std::string_view value);

}  // namespace qlrpt
