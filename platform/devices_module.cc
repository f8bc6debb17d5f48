// The entries of ledgerly-devices.so: the CUPS, cairo and curses code of the
// platform behind the table platform/devices.h describes.
#include <memory>

#include "platform/cups_printing.h"
#include "platform/devices.h"
#include "platform/printer_choice.h"
#include "platform/terminal.h"
#include "platform/terminal_dialog.h"
#include "platform/terminal_list.h"
#include "platform/terminal_message_box.h"
#include "print/pdf_render.h"

namespace qlrpt {

namespace {

class CursesScreen final : public Screen {
 public:
  explicit CursesScreen(bool no_colour) : terminal_(no_colour) {}
  // The terminal's own sessions, innermost last.
  bool begin() override {
    auto session = std::make_unique<Terminal::Session>(terminal_);
    if (!session->ok()) return false;
    sessions_.push_back(std::move(session));
    return true;
  }
  void end() override {
    if (!sessions_.empty()) sessions_.pop_back();
  }
  bool active() const override { return terminal_.active(); }
  void outside(const std::function<void()>& f) override { terminal_.outside(f); }
  void run_dialog(DialogModel& dialog) override { run_terminal_dialog(terminal_, dialog); }
  void message_box(std::string_view text, std::string_view title) override {
    run_terminal_message_box(terminal_, text, title);
  }
  int run_list(ListScreen& screen, const ListKeyHandler& on_key) override {
    return run_terminal_list(terminal_, screen, on_key);
  }
  std::string choose_printer(std::string_view path, const std::vector<PrinterDestination>& list,
                             std::string_view note) override {
    return qlrpt::choose_printer(terminal_, path, list, note);
  }

 private:
  Terminal terminal_;  // outlives its sessions: they end first
  std::vector<std::unique_ptr<Terminal::Session>> sessions_;
};

std::unique_ptr<Screen> make_screen(bool no_colour) { return std::make_unique<CursesScreen>(no_colour); }

constexpr DeviceEntries kEntries{
    .version = kDeviceEntriesVersion,
    .cups_destinations = cups_destinations,
    .cups_printer_destinations = cups_printer_destinations,
    .find_cups_destination = find_cups_destination,
    .submit_cups_job = submit_cups_job,
    .render_pdf = print::render_pdf,
    .make_screen = make_screen,
};

}  // namespace

}  // namespace qlrpt

extern "C" __attribute__((visibility("default"))) const qlrpt::DeviceEntries* ledgerly_device_entries(int version) {
  return version == qlrpt::kDeviceEntriesVersion ? &qlrpt::kEntries : nullptr;
}
