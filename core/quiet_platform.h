// The platform of a run no one watches that is not a report's delivery (a
// lock taken, a client file read, a dialog built, the books read): nothing
// shown, printed or started, a dialog cancelled; today's date, the home
// folder and the pauses (a lock's wait) are the base's. The context keeps
// the messages.
#pragma once

#include "core/dialog_model.h"
#include "core/platform.h"

namespace qlrpt {

class QuietPlatform : public Platform {
 public:
  explicit QuietPlatform(Platform& base) : base_(base) {}
  void message_box(std::string_view, std::string_view) override {}
  Delivered run_and_wait(std::string_view, std::string_view) override { return {}; }
  std::string get_the_printer(std::string_view) override { return {}; }
  Delivered dll_print(const PrintJob&) override { return {}; }
  CalendarDate today() override { return base_.today(); }
  void sleep_ms(int milliseconds) override { base_.sleep_ms(milliseconds); }
  void run_dialog(DialogModel& dialog) override { dialog.cancel(); }
  std::string home_directory() override { return base_.home_directory(); }

 private:
  Platform& base_;
};

}  // namespace qlrpt
