#include "entry/options_dialog.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "data/period_files.h"
#include "data/client_profile.h"
#include "data/fiscal_period.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "core/report_type.h"
#include "core/rounding.h"

namespace qlrpt {

namespace {

using K = ControlKind;
namespace ids = dialog_ids;

// One control as the dialog creates it. The initial text is the run state
// field when one is named, otherwise the literal text.
struct ControlRow {
  int id;
  ControlKind kind;
  std::string_view text;
  std::string RunState::*initial;
  int x, y, width, height;
};

constexpr ControlRow kYtdRows[] = {
    {ids::kAllAccounts, K::kOptionButton, "Print all accounts", nullptr, 10, 14, 80, 12},
    {ids::kOneAccount, K::kOptionButton, "Print 1 account", nullptr, 110, 14, 80, 12},
    {126, K::kLabel, "Account to print", nullptr, 10, 24, 60, 12},
    {ids::kYtdAccount, K::kEditBox, "", nullptr, 100, 24, 40, 12},
};

constexpr ControlRow kTrialBalanceRows[] = {
    {120, K::kLabel, "Blank lines between accounts (0-9)", nullptr, 10, 26, 98, 8},
    {ids::kBlankLines, K::kEditBox, "", &RunState::BLANKLINES, 168, 26, 12, 10},
    {109, K::kLabel, "Print accounts with Zero balnace (Y/N)", nullptr, 10, 46, 160, 8},
    {ids::kPrintZero, K::kEditBox, "", &RunState::PRTZERO, 168, 46, 12, 10},
};

constexpr ControlRow kJournalRows[] = {
    {120, K::kLabel, "Sort Journal by: (N,J,E,R)", nullptr, 10, 26, 98, 8},
    {ids::kJournalSort, K::kEditBox, "", &RunState::JRNLSORT, 168, 26, 12, 10},
    {114, K::kLabel, "(N=None,J=Journal,E=Explanation,R=Reference)", nullptr, 10, 36, 190, 8},
    {109, K::kLabel, "Beginning Record Number to print", nullptr, 10, 46, 150, 8},
    {ids::kRecordFrom, K::kEditBox, "", &RunState::RECFROM, 160, 46, 20, 10},
    {111, K::kLabel, "Ending Record Number to print", nullptr, 10, 58, 150, 8},
    {ids::kRecordTo, K::kEditBox, "", &RunState::RECTO, 160, 58, 20, 10},
    {ids::kPriorPeriodNote, K::kLabel, "", nullptr, 120, 14, 80, 10},
};

constexpr ControlRow kStatementRows[] = {
    {115, K::kLabel, "Report Type", nullptr, 10, 24, 98, 8},
    {ids::kStatementType, K::kEditBox, "", &RunState::STMTTYPE, 168, 24, 12, 10},
    {117, K::kLabel, "( 1=M-T-D && Y-T-D,  2=Compararitive", nullptr, 10, 36, 158, 8},
    {119, K::kLabel, "3=3 column Y-T-D )", nullptr, 10, 46, 98, 8},
};

// An empty span means the form has nothing beyond the date box and the buttons; the account form
// differs only in its prompt.
std::span<const ControlRow> rows_of(DialogForm form) {
  switch (form) {
    case DialogForm::kYtd: return kYtdRows;
    case DialogForm::kTrialBalance: return kTrialBalanceRows;
    case DialogForm::kJournal: return kJournalRows;
    case DialogForm::kStatement: return kStatementRows;
    case DialogForm::kCommon:
    case DialogForm::kAccount: break;
  }
  return {};
}

// The edit boxes whose text is stored as typed. Box 101 is trimmed and may
// start the prior-period check, so the handler treats it on its own.
struct EditedValue {
  int id;
  std::string RunState::*field;
};

constexpr EditedValue kEditedValues[] = {
    {ids::kRecordFrom, &RunState::RECFROM},   {ids::kRecordTo, &RunState::RECTO},
    {ids::kStatementType, &RunState::STMTTYPE}, {ids::kJournalSort, &RunState::JRNLSORT},
    {ids::kBlankLines, &RunState::BLANKLINES}, {ids::kPrintZero, &RunState::PRTZERO},
    {ids::kYtdAccount, &RunState::YTDACCT},
};

constexpr int kControlFileNumber = 9;

constexpr std::string_view kAccountPrompt = "Enter Account Number ";
constexpr std::string_view kPriorPeriodNote = "Print Prior Period";
// HDLG while the dialog is shown; the model has no window handle of its own.
constexpr int32_t kOpenDialogHandle = 1;

DialogControl make_control(const ControlRow& row, const RunState& s, int shift_up = 0) {
  DialogControl c;
  c.id = row.id;
  c.kind = row.kind;
  c.text = row.initial ? s.*row.initial : std::string(row.text);
  c.x = row.x;
  c.y = row.y - shift_up;
  c.width = row.width;
  c.height = row.height;
  // The limit follows from the width, so widening a row also lets more be typed: 40 units give 10
  // characters. The date box is left out and gets no limit from its width.
  if (c.kind == K::kEditBox && c.id != ids::kReportDate) c.max_chars = edit_box_capacity(c.width);
  return c;
}

}  // namespace

std::size_t edit_box_capacity(int width_in_dialog_units) {
  return width_in_dialog_units > 0 ? static_cast<std::size_t>(width_in_dialog_units / 4) : 0;
}

OptionsDialog::OptionsDialog(RunContext& ctx, std::string caption) : ctx_(ctx), caption_(std::move(caption)) {
  RunState& s = ctx_.state();
  const int k = s.DLGSHRINK;
  height_ = kFullHeight - k;

  controls_.push_back(make_control({ids::kReportDate, K::kEditBox, "", &RunState::RPTDATE, 140, 4, 40, 10}, s));
  controls_.push_back(make_control({ids::kDateLabel, K::kLabel, "Enter Report Date", nullptr, 10, 4, 88, 12}, s));
  for (const ControlRow& row : rows_of(form())) controls_.push_back(make_control(row, s));
  // The buttons and their frame sit at the foot, which moves up with the
  // shortened height.
  controls_.push_back(make_control({ids::kOk, K::kPushButton, "OK", nullptr, 50, 96, 20, 16}, s, k));
  controls_.push_back(make_control({ids::kCancel, K::kPushButton, "Cancel", nullptr, 100, 96, 40, 16}, s, k));
  controls_.push_back(make_control({131, K::kFrame, "", nullptr, 40, 86, 110, 31}, s, k));

  if (DialogControl* all = find(ids::kAllAccounts)) all->checked = true;
  if (form() == DialogForm::kAccount) {
    find(ids::kDateLabel)->text = kAccountPrompt;
    focus_ = ids::kReportDate;
  }
  s.HDLG = kOpenDialogHandle;
}

const DialogControl* OptionsDialog::control(int id) const {
  auto it = std::find_if(controls_.begin(), controls_.end(), [id](const DialogControl& c) { return c.id == id; });
  return it == controls_.end() ? nullptr : &*it;
}

DialogControl* OptionsDialog::find(int id) { return const_cast<DialogControl*>(std::as_const(*this).control(id)); }

std::string OptionsDialog::text(int id) const {
  const DialogControl* c = control(id);
  return c ? c->text : std::string();
}

const std::string& OptionsDialog::read_box(int id) {
  ctx_.state().DLGTEXT = text(id);
  return ctx_.state().DLGTEXT;
}

// Labels change silently, while an edit box passes through command, so a text set by the program
// reaches the run state just as a typed one does.
void OptionsDialog::set_control_text(int id, std::string text) {
  DialogControl* c = find(id);
  if (!c) return;
  c->text = std::move(text);
  if (c->kind == K::kEditBox) command(id);
}

int OptionsDialog::command(int id) {
  if (!open_) return 0;
  if (id != ids::kDefaultCommand && !control(id)) return 0;
  RunState& s = ctx_.state();
  switch (id) {
    case ids::kDefaultCommand:
    case ids::kOk:
      if (!valid()) {
        ctx_.platform().message_box(kInvalidMessage, "");
        return 0;
      }
      end();
      return 1;
    case ids::kCancel:
      ctx_.files().close_all();
      end();
      s.CANCELLED = 1;
      return 1;
    case ids::kReportDate:
      s.RPTDATE = trim(read_box(id));
      if (form() == DialogForm::kJournal) prior_period_check();
      return 0;
    case ids::kAllAccounts:
      s.YTDSCOPE = "A";
      focus_ = ids::kOk;
      return 0;
    case ids::kOneAccount:
      s.YTDSCOPE = "1";
      focus_ = ids::kYtdAccount;
      return 0;
    default:
      break;
  }
  for (const EditedValue& e : kEditedValues)
    if (e.id == id) s.*e.field = read_box(id);
  return 0;
}

bool OptionsDialog::valid() const { return find_report_type(ctx_.state().RPTTYPE).accepts(ctx_.state()); }

DialogForm OptionsDialog::form() const { return find_report_type(ctx_.state().RPTTYPE).form; }

// Proposes the ending record of the period the typed date falls in: the
// current period's count, or a closed period's from its own control file.
void OptionsDialog::prior_period_check() {
  RunState& s = ctx_.state();
  const std::string r = s.RPTDATE;
  std::string note;
  int period = 0;
  std::string control_file;
  if (fixed(r, 4) == mid(s.CURDATE, 0, 4) || r.size() < 6) {
    control_file = lower(kControlFileName);
  } else {
    period = fiscal_period(FiscalRule::kPriorPeriod, {r, s.FYEND, s.PERIODSPERYEAR});
    note = kPriorPeriodNote;
    if (s.PERIODSPERYEAR == 13) {
      // As PERIOD13 does, the four-week period is also stored in FISCALPER.
      s.FISCALPER = s.PRIORPER = static_cast<int16_t>(period);
      note = note + " " + number_digits(period);
    }
  }
  set_control_text(ids::kPriorPeriodNote, note);
  // The dialog spells the control files in lower case, as the host does
  // here; a file it creates keeps that spelling.
  // A date that names no period the host keeps (a garbled month, a 13-period
  // result of 0 or below) has no control file: it proposes 0, as a missing
  // file would, without creating a file under a name the host never uses.
  if (control_file.empty() && is_fiscal_period(period)) control_file = lower(closed_control_file_name(period));

  int16_t count = 0;
  if (!control_file.empty()) {
    FileTable& files = ctx_.files();
    files.open_records(kControlFileNumber, client_path(s.CLIENTDIR, control_file), kControlRecordLength);
    count = ControlRecord(files.record(kControlFileNumber, 1)).TRANCOUNT();
    files.close(kControlFileNumber);
  }
  set_control_text(ids::kRecordTo, number_digits(count));
}

void OptionsDialog::end() {
  open_ = false;
  ctx_.state().HDLG = 0;
}

bool OptionsDialog::set_text(int id, std::string_view typed) {
  DialogControl* c = find(id);
  if (!open_ || !c || c->kind != K::kEditBox) return false;
  focus_ = id;
  // The cut applies to typed text only; set_control_text stores what it is given in full.
  std::string t(c->max_chars > 0 ? typed.substr(0, c->max_chars) : typed);
  set_control_text(id, std::move(t));
  return true;
}

bool OptionsDialog::click(int id) {
  DialogControl* c = find(id);
  if (!open_ || !c) return false;
  if (c->kind == K::kOptionButton) {
    for (DialogControl& other : controls_)
      if (other.kind == K::kOptionButton) other.checked = other.id == id;
  } else if (c->kind == K::kPushButton) {
    focus_ = id;
  } else {
    return false;
  }
  // Comes after the focus and check marks are set, because command may move the focus on, as from
  // an option button to OK or the account box. The result says the click was delivered, not that
  // the dialog ended.
  command(id);
  return true;
}

// A refused OK is still a delivered click, so open_ decides the result; on a dialog already closed
// click fails and this gives 0.
int OptionsDialog::ok() { return click(ids::kOk) && !open_ ? 1 : 0; }
int OptionsDialog::enter() { return command(ids::kDefaultCommand); }
int OptionsDialog::cancel() { return click(ids::kCancel) && !open_ ? 1 : 0; }
int OptionsDialog::escape() { return command(ids::kEscapeCommand); }

}  // namespace qlrpt
