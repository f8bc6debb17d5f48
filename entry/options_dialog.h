// The report options dialog as a model apart from any screen: the controls
// built for a report type, and the event handler that copies every change
// into the run state, checks the options on OK and proposes the journal's
// record range from the period control files. A platform shows it and
// feeds it commands; a driver types and clicks through the operations below.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/report_type.h"

namespace qlrpt {

class Library;

enum class ControlKind { kEditBox, kLabel, kOptionButton, kPushButton, kFrame };

// Control ids the handler and the drivers name.
namespace dialog_ids {
inline constexpr int kDefaultCommand = 1;  // Enter
inline constexpr int kEscapeCommand = 2;   // Escape; the dialog ignores it
inline constexpr int kReportDate = 101;
inline constexpr int kDateLabel = 102;
inline constexpr int kOk = 103;
inline constexpr int kRecordFrom = 110;
inline constexpr int kRecordTo = 112;
inline constexpr int kCancel = 113;
inline constexpr int kStatementType = 116;
inline constexpr int kJournalSort = 121;
inline constexpr int kBlankLines = 122;
inline constexpr int kPrintZero = 123;
inline constexpr int kAllAccounts = 124;
inline constexpr int kOneAccount = 125;
inline constexpr int kYtdAccount = 127;
inline constexpr int kPriorPeriodNote = 299;
}  // namespace dialog_ids

struct DialogControl {
  int id = 0;
  ControlKind kind = ControlKind::kLabel;
  // The text as the control holds it: a label's "&&" is one "&" on screen
  // (shown_text).
  std::string text;
  // Dialog units from the top left of the client area.
  int x = 0, y = 0, width = 0, height = 0;
  // Typing limit of an edit box in characters; 0 for no limit (box 101
  // scrolls, so any length fits).
  std::size_t max_chars = 0;
  bool checked = false;  // option buttons
};

// A label's text as the screen shows it: "&&" stands for one "&".
std::string shown_text(const DialogControl& c);

// How many characters fit in an edit box that does not scroll: one average
// character is four horizontal dialog units, so a 12-unit box takes 3 and a
// 20-unit record number box takes 5, enough for any 16-bit record number.
std::size_t edit_box_capacity(int width_in_dialog_units);

class OptionsDialog {
 public:
  static constexpr int kWidth = 200;
  static constexpr int kFullHeight = 140;

  // Builds the dialog for the run state's RPTTYPE, shortened by DLGSHRINK,
  // with caption as its title. The dialog is open from here until OK, Enter
  // or Cancel ends it.
  OptionsDialog(Library& lib, std::string caption);
  OptionsDialog(const OptionsDialog&) = delete;
  OptionsDialog& operator=(const OptionsDialog&) = delete;

  const std::string& caption() const { return caption_; }
  int width() const { return kWidth; }
  int height() const { return height_; }
  // In creation order, which is also the tab order.
  std::span<const DialogControl> controls() const { return controls_; }
  const DialogControl* control(int id) const;

  bool is_open() const { return open_; }
  // The text the control holds; empty for an id the dialog lacks.
  std::string text(int id) const;
  // The control holding the focus; 0 when none has it.
  int focus() const { return focus_; }

  // The event handler: a command notification from control id (an edit box
  // sends one for each change of its text). 1 when it ended the dialog,
  // otherwise 0.
  int command(int id);

  // What a user does. set_text types text into an edit box (cut to what the
  // box accepts), moving the focus there, and sends its change notification;
  // false when the dialog is closed or id is not one of its edit boxes.
  // Focus notifications are not sent separately: each one would store the
  // box's text again, which the change notification has already done.
  bool set_text(int id, std::string_view text);
  // Clicks an option button or a push button; false when there is no such
  // button or the dialog is closed. Clicking an option button selects it
  // and clears the other.
  bool click(int id);
  int ok();      // click on OK (103)
  int enter();   // Enter: the default command 1
  int cancel();  // click on Cancel (113)
  int escape();  // Escape: command 2, which the dialog ignores

 private:
  DialogControl* find(int id);
  // As the platform's set-text: an edit box then notifies the handler.
  void set_control_text(int id, std::string text);
  // The box's text, also kept in DLGTEXT as the last text read.
  const std::string& read_box(int id);
  bool valid() const;
  DialogForm form() const;
  void prior_period_check();
  void end();

  Library& lib_;
  std::string caption_;
  int height_ = kFullHeight;
  std::vector<DialogControl> controls_;
  int focus_ = 0;
  bool open_ = true;
};

// Ends a dialog the way a user who presses OK does, and cancels it when OK
// was refused (the options were invalid), so that it is closed afterwards.
void confirm_or_cancel(OptionsDialog& dialog);

}  // namespace qlrpt
