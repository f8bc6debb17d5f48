/*
 * Gives access by name, and as text, to the values of a RunState. A constant table pairs each name
 * with a pointer to the member of the matching type; a lookup hands out a row, and field_text and
 * set_field_text apply that row to the RunState passed in. Both test the row's pointers in turn
 * and treat the real as what remains.
 */
#include "core/run_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/host_text.h"

namespace qlrpt {

namespace {

// Each macro sets exactly one pointer, placed in RunStateField's member order; the readers below
// depend on that.
#define QL_TEXT(name) RunStateField{#name, &RunState::name, nullptr, nullptr, nullptr}
#define QL_INT16(name) RunStateField{#name, nullptr, &RunState::name, nullptr, nullptr}
#define QL_INT32(name) RunStateField{#name, nullptr, nullptr, &RunState::name, nullptr}
#define QL_REAL(name) RunStateField{#name, nullptr, nullptr, nullptr, &RunState::name}

const auto kFields = std::to_array<RunStateField>({
    QL_TEXT(CLIENTDIR), QL_TEXT(OUTMODE), QL_TEXT(RPTTYPE), QL_INT16(LEDGOPT),
    QL_TEXT(CLIENTNAME), QL_TEXT(CLIENTNAME2), QL_TEXT(CLIENTLINE3), QL_TEXT(CLIENTLINE4),
    QL_TEXT(CURDATE), QL_TEXT(FYEND), QL_TEXT(FIRSTINC), QL_INT16(PERIODSPERYEAR),
    QL_INT16(FISCALPER), QL_TEXT(YTDOPT),
    QL_TEXT(RPTDATE), QL_TEXT(RECFROM), QL_TEXT(RECTO), QL_TEXT(JRNLSORT), QL_TEXT(BLANKLINES),
    QL_TEXT(PRTZERO), QL_TEXT(STMTTYPE), QL_TEXT(YTDSCOPE), QL_TEXT(YTDACCT), QL_INT16(PRIORPER),
    QL_INT16(CANCELLED),
    QL_TEXT(PRTDEST), QL_TEXT(RULE1), QL_TEXT(RULE2),
    QL_INT32(HDLG), QL_TEXT(DLGTEXT), QL_INT16(DLGSHRINK),
    QL_REAL(CTLAMT), QL_TEXT(CTLVAL4),
    QL_TEXT(LEDGCLIENT), QL_TEXT(STMTOUTMODE), QL_TEXT(CURRSYM),
});

#undef QL_TEXT
#undef QL_INT16
#undef QL_INT32
#undef QL_REAL

}  // namespace

std::span<const RunStateField> run_state_fields() { return kFields; }

const RunStateField* find_run_state_field(std::string_view name) {
  for (const RunStateField& f : kFields)
    if (f.name == name) return &f;
  // Names match exactly, letter case included; callers get null for an unlisted one.
  return nullptr;
}

std::string field_text(const RunState& s, const RunStateField& f) {
  if (f.text) return s.*f.text;
  if (f.int16) return std::to_string(s.*f.int16);
  if (f.int32) return std::to_string(s.*f.int32);
  char buf[64];
  // Seventeen significant digits bring the same double back when parsed: 0.1 shows as
  // 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.17g", s.*f.real);
  return buf;
}

void set_field_text(RunState& s, const RunStateField& f, std::string_view value) {
  // The int32 branch clamps before its cast, which is undefined for a double out of range:
  // 3000000000 is stored as 2147483647.
  if (f.text) s.*f.text = std::string(value);
  else if (f.int16) s.*f.int16 = text_value16(value);
  else if (f.int32) s.*f.int32 = static_cast<int32_t>(std::clamp(std::trunc(text_value(value)), -2147483648.0, 2147483647.0));
  else s.*f.real = text_value(value);
}

}  // namespace qlrpt
