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

#include "core/dialog_model.h"
#include "core/report_type.h"

namespace qlrpt {

class RunContext;

// How many characters fit in an edit box that does not scroll: one average
// character is four horizontal dialog units, so a 12-unit box takes 3 and a
// 20-unit record number box takes 5, enough for any 16-bit record number.
std::size_t edit_box_capacity(int width_in_dialog_units);

// Shown when OK is pressed on options the dialog does not accept.
inline constexpr std::string_view kInvalidMessage = "Invalid Parameters for report";

class OptionsDialog final : public DialogModel {
 public:
  static constexpr int kWidth = 200;
  static constexpr int kFullHeight = 140;

  // Builds the dialog for the run state's RPTTYPE, shortened by DLGSHRINK,
  // with caption as its title. The dialog is open from here until OK, Enter
  // or Cancel ends it.
  OptionsDialog(RunContext& ctx, std::string caption);
  OptionsDialog(const OptionsDialog&) = delete;
  OptionsDialog& operator=(const OptionsDialog&) = delete;

  const std::string& caption() const override { return caption_; }
  int width() const override { return kWidth; }
  int height() const override { return height_; }
  // In creation order, which is also the tab order.
  std::span<const DialogControl> controls() const override { return controls_; }
  const DialogControl* control(int id) const override;

  bool is_open() const override { return open_; }
  // The text the control holds; empty for an id the dialog lacks.
  std::string text(int id) const override;
  // The control holding the focus; 0 when none has it.
  int focus() const override { return focus_; }

  // The event handler: a command notification from control id (an edit box
  // sends one for each change of its text). 1 when it ended the dialog,
  // otherwise 0.
  int command(int id) override;

  // What a user does. set_text types text into an edit box (cut to what the
  // box accepts), moving the focus there, and sends its change notification;
  // false when the dialog is closed or id is not one of its edit boxes.
  // Focus notifications are not sent separately: each one would store the
  // box's text again, which the change notification has already done.
  bool set_text(int id, std::string_view text) override;
  // Clicks an option button or a push button; false when there is no such
  // button or the dialog is closed. Clicking an option button selects it
  // and clears the other.
  bool click(int id) override;
  int ok() override;      // click on OK (103)
  int enter() override;   // Enter: the default command 1
  int cancel() override;  // click on Cancel (113)
  int escape() override;  // Escape: command 2, which the dialog ignores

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

  RunContext& ctx_;
  std::string caption_;
  int height_ = kFullHeight;
  std::vector<DialogControl> controls_;
  int focus_ = 0;
  bool open_ = true;
};

}  // namespace qlrpt
