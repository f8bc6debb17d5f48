// A modal dialog as the platform sees it: a caption, a size in dialog units,
// controls at their positions, the focus, and the operations a user performs.
// The options dialog implements it; a platform draws it and feeds it the
// user's keys, a script drives it without a screen.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace qlrpt {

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
  // Typing limit of an edit box in characters; 0 for no limit (the box
  // scrolls, so any length fits).
  std::size_t max_chars = 0;
  bool checked = false;  // option buttons
};

// A label's text as the screen shows it: "&&" stands for one "&".
std::string shown_text(const DialogControl& c);

// The letter a single "&" marks in a label or button text (the key that
// jumps to the control), or 0 when the text marks none; "&&" marks nothing.
char mnemonic(const DialogControl& c);

// Labels and frames never take the focus.
bool takes_focus(const DialogControl& c);

class DialogModel {
 public:
  virtual ~DialogModel() = default;

  virtual const std::string& caption() const = 0;
  virtual int width() const = 0;
  virtual int height() const = 0;
  // In creation order, which is also the tab order.
  virtual std::span<const DialogControl> controls() const = 0;
  virtual const DialogControl* control(int id) const = 0;

  virtual bool is_open() const = 0;
  // The text the control holds; empty for an id the dialog lacks.
  virtual std::string text(int id) const = 0;
  // The control holding the focus; 0 when none has it.
  virtual int focus() const = 0;

  // The event handler: a command notification from control id. 1 when it
  // ended the dialog, otherwise 0.
  virtual int command(int id) = 0;
  // Typing into an edit box (cut to what it accepts); false when the dialog
  // is closed or id is not one of its edit boxes.
  virtual bool set_text(int id, std::string_view text) = 0;
  // Clicking an option button or a push button.
  virtual bool click(int id) = 0;
  virtual int ok() = 0;
  virtual int enter() = 0;
  virtual int cancel() = 0;
  virtual int escape() = 0;

  // confirm_or_cancel() cancelled it because OK was refused: the dialog
  // ended on options it does not accept, not on anyone's Cancel.
  bool ended_on_refusal() const { return ended_on_refusal_; }
  void set_ended_on_refusal() { ended_on_refusal_ = true; }

 private:
  bool ended_on_refusal_ = false;
};

// Ends a dialog the way a user who presses OK does, and cancels it when OK
// was refused (the options were invalid), so that it is closed afterwards.
void confirm_or_cancel(DialogModel& dialog);

}  // namespace qlrpt
