// The printer, the PDF and the terminal's screen, in modules of their own.
//
// libcups (with gnutls, krb5, avahi), libdeflate and ncurses take several
// milliseconds to load, more than most reports take to run. So the code
// that uses them is built into two modules that a run opens when it needs
// them: ledgerly-devices.so the first time it prints or draws on the
// terminal, ledgerly-pdf.so (libdeflate alone) the first time it renders a
// PDF. A report written to disk or shown by a viewer never loads them. A
// module is opened by its full path, from the folder of the program or
// library asking: beside it in the build folder, in <libdir>/ledgerly/ once
// installed.
//
// DeviceModule opens them for its owner (the Linux platform of a run, the
// render command) and closes them when the owner ends; what it hands out
// lives no longer than it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_table.h"
#include "print/pdf_render.h"
#include "print/printer_list.h"

namespace qlrpt {

class DialogModel;

// A key read from the terminal.
struct Key {
  int code = 0;      // a character or a curses KEY_ code
  bool alt = false;  // typed with Alt (Esc and the key at once)
};

inline constexpr int kEscape = 27;

// A list to choose from on the terminal, in the dialog's style: a titled box
// with lines of text above a numbered list; items that cannot be chosen are
// greyed with a note. The printer choice, the client list and the report
// menu are such lists.
struct ListItem {
  std::string text;
  std::string note;  // after the text, e.g. "not available"
  bool enabled = true;
};

struct ListScreen {
  std::string title;
  std::vector<std::string> header;  // lines above the list
  std::vector<ListItem> items;
  std::string status;  // a line below the list, e.g. the last run's outcome
  std::string footer;  // the keys, on the bottom line of the box
  // The footer where the box is too narrow for footer (a 40-column
  // terminal); footer is cut when empty.
  std::string short_footer;
  // The lines of the key list F1, ? and h show; the list's own keys when
  // empty.
  std::vector<std::string> keys;
  // Letters typed find the first item whose text or note starts with them
  // (a pause starts a new find); letters are then not keys of their own.
  bool find_by_letters = false;
  int selected = 0;
};

using ListKeyHandler = std::function<bool(const Key&, ListScreen&)>;

// The terminal as a screen: one session shared by whatever is shown at once
// (the report menu, a dialog over it, a message box over that). Everything
// but begin(), active() and outside() needs an active session.
class Screen {
 public:
  virtual ~Screen() = default;
  // Takes the screen (nested calls count); false when the terminal cannot be
  // used as a screen (no terminal description, say).
  virtual bool begin() = 0;
  virtual void end() = 0;
  virtual bool active() const = 0;
  // Runs f with the screen handed back to the shell (a viewer started from
  // the menu), and takes it again afterwards; runs f alone when inactive.
  virtual void outside(const std::function<void()>& f) = 0;

  virtual void run_dialog(DialogModel& dialog) = 0;
  virtual void message_box(std::string_view text, std::string_view title) = 0;
  // Lets the user choose; the index of the chosen item, or -1 when the user
  // left with Esc or q. Up, Down, Home and End move over the items that can
  // be chosen, a digit chooses that item, Enter the selected one. on_key sees
  // every other key first and may change the screen; true when it used the key.
  virtual int run_list(ListScreen& screen, const ListKeyHandler& on_key) = 0;
  // The printer list for printing path; the chosen destination's choice
  // text, or empty when the user leaves the list; note, when not empty, is
  // shown above the list.
  virtual std::string choose_printer(std::string_view path, const std::vector<PrinterDestination>& list,
                                     std::string_view note) = 0;
};

// Said above the list when it holds no printer: why, and how to add one.
inline constexpr std::string_view kNoPrinterNote =
    "No printer is set up: add a CUPS queue (lpadmin),\nor map one in ~/.config/ledgerly/printers.";

// Holds a screen's session while it lives.
class ScreenSession {
 public:
  explicit ScreenSession(Screen* s) : screen_(s), ok_(s && s->begin()) {}
  ~ScreenSession() {
    if (ok_) screen_->end();
  }
  ScreenSession(const ScreenSession&) = delete;
  ScreenSession& operator=(const ScreenSession&) = delete;
  bool ok() const { return ok_; }

 private:
  Screen* screen_;
  bool ok_;
};

// The print service's destinations, or why there are none.
struct CupsDestinations {
  std::vector<print::ServiceDestination> list;
  std::string error;  // why there is no list; empty when CUPS answered
};

struct CupsLookup {
  std::string name;   // the destination found
  std::string error;  // empty when found
};

// What the module offers, one entry each, on this side of its C table
// (platform/device_table.h): C++ values in, C++ values out, nothing of the
// module's runtime kept.
class DeviceEntries {
 public:
  explicit DeviceEntries(const ledgerly_device_table& table) : table_(table) {}

  CupsDestinations cups_destinations() const;
  // The printer list of the CUPS destinations, for the terminal screen.
  std::vector<PrinterDestination> cups_printer_destinations() const;
  // The destination called name, or the default destination for an empty name.
  CupsLookup find_cups_destination(std::string_view name) const;
  // Sends bytes as one job titled title: raw bytes or a PDF. Empty on
  // success, else why the job was not taken.
  std::string submit_cups_job(std::string_view destination, std::string_view title, bool raw, std::string_view bytes) const;
  // no_colour: NO_COLOR was set (non-empty) in the caller's environment.
  // Null when the terminal cannot be made a screen.
  std::unique_ptr<Screen> make_screen(bool no_colour) const;

 private:
  const ledgerly_device_table& table_;
};

// What the PDF module offers, on this side of its C table.
class PdfEntries {
 public:
  explicit PdfEntries(const ledgerly_pdf_entries& table) : table_(table) {}

  // The PDF of a report's printer bytes (read into pages in the module,
  // from the caller's bytes: nothing is copied across but the PDF).
  print::PdfResult render_pdf(std::string_view report, const print::PdfOptions& options) const;
  // The same written to target whole by write_output_file, straight from
  // the module's result (pdf.bytes stays empty). When the PDF was made but
  // not written, write_error says why ("PATH: reason"); empty otherwise.
  print::PdfResult render_pdf_file(std::string_view report, const print::PdfOptions& options, const std::string& target,
                                   std::string& write_error) const;
  // The same of the report file at report_path, read by the module: no
  // copy of the report is held here while it renders.
  print::PdfResult render_report_file(const std::string& report_path, const print::PdfOptions& options,
                                      const std::string& target, std::string& write_error) const;
 private:
  print::PdfResult render(std::string_view report, const std::string& report_path, const print::PdfOptions& options,
                          const std::string& target, std::string* write_error) const;

  const ledgerly_pdf_entries& table_;
};

// The identifier of this build, made when it was configured: a module of
// another build is refused rather than called.
extern const char* const kDevicesBuildId;
inline constexpr const char* kDeviceModuleName = "ledgerly-devices.so";
inline constexpr const char* kPdfModuleName = "ledgerly-pdf.so";

class DeviceModule {
 public:
  DeviceModule() = default;
  ~DeviceModule();
  DeviceModule(const DeviceModule&) = delete;
  DeviceModule& operator=(const DeviceModule&) = delete;

  // The printing and screen module's entries, opened at the first call;
  // null when the module cannot be opened, and then error() says why.
  const DeviceEntries* entries();
  const std::string& error() const { return devices_.error; }
  // The PDF module's entries, the same way; pdf_error() says why not.
  const PdfEntries* pdf();
  const std::string& pdf_error() const { return pdf_.error; }

  // One module as it was opened: its handle and C table, or why not.
  struct Opened {
    void* handle = nullptr;
    const void* table = nullptr;
    std::string error;
  };

 private:
  Opened devices_, pdf_;
  std::unique_ptr<DeviceEntries> entries_;
  std::unique_ptr<PdfEntries> pdf_entries_;
};

}  // namespace qlrpt
