/*
 * Lets the report menu save one report as a file, in two steps the menu calls in order. ask_export
 * builds an ExportDialog, lets the screen run it and hands back a MenuExport only if OK closed it.
 * run_menu_export takes that choice, makes the folder, names the file after the report and its
 * period, and then branches: CSV and XLSX go through the export run, while PDF runs the report
 * with its dialog answered by script and writes out the held pages. Failures travel back as text,
 * and an empty text means success.
 */
#include "cli/menu_export.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <span>
#include <string_view>

#include "batch/export_run.h"
#include "batch/headless_platform.h"
#include "cli/exit_status.h"
#include "cli/report_output.h"
#include "core/client_lock.h"
#include "core/dialog_model.h"
#include "core/host_text.h"
#include "core/report_type.h"
#include "core/run_context.h"
#include "data/client_profile.h"
#include "entry/dialog_script.h"
#include "entry/report_request.h"
#include "output/formats.h"
#include "platform/devices.h"
#include "platform/linux_platform.h"

namespace qlrpt {

namespace {

namespace fs = std::filesystem;
using K = ControlKind;
using Format = MenuExport::Format;

// The controls of the export dialog.
enum ExportIds : int {
  kFolderLabel = 201,
  kFolderBox,
  kFormatLabel,
  kCsvButton,
  kXlsxButton,
  kPdfButton,
  kAccountsLabel,
  kAccountsBox,
  kOkButton,
  kCancelButton,
};

// The one table that ties a format to its button. The dialog's constructor, click and choice all
// loop over it, so a new format needs a row here as well as its button.
constexpr std::pair<Format, int> kFormatButtons[] = {
    {Format::kCsv, kCsvButton}, {Format::kXlsx, kXlsxButton}, {Format::kPdf, kPdfButton}};

// Narrow enough for a 40-column terminal: 36 columns inside its border,
// which leaves the last column free.
constexpr int kDialogWidth = 144;

// Turns the account list back into the text of the edit box; words_of undoes it.
std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& w : words) text += (text.empty() ? "" : " ") + w;
  return text;
}

// Splits at spaces and commas, and a run of separators gives no empty words: "4000, 4010" becomes
// 4000 and 4010. The space appended to the text flushes the last word, which would otherwise be
// lost.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : std::string(text) + " ") {
    if (c == ' ' || c == ',') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// The folder, the format and, for the transaction detail, its accounts.
// OK needs a folder; Esc and Cancel leave.
class ExportDialog final : public DialogModel {
 public:
  ExportDialog(std::string caption, const MenuExport& last, bool asks_accounts)
      : caption_(std::move(caption)), asks_accounts_(asks_accounts) {
    // The accounts row takes 16 units, so the buttons move from 40 down to 56 and the height grows
    // from 56 to 72.
    const int buttons_y = asks_accounts ? 56 : 40;
    // Each row gives id, kind, text, x, y, width and height. Four units make a column, and the
    // right edge must stay within kDialogWidth: this box ends at 44 + 96 = 140 of 144.
    add({kFolderLabel, K::kLabel, "&Folder", 8, 8, 28, 8});
    add({kFolderBox, K::kEditBox, last.folder, 44, 8, 96, 8});
    add({kFormatLabel, K::kLabel, "Format", 8, 24, 28, 8});
    add({kCsvButton, K::kOptionButton, "&CSV", 36, 24, 32, 8});
    add({kXlsxButton, K::kOptionButton, "&XLSX", 72, 24, 36, 8});
    add({kPdfButton, K::kOptionButton, "&PDF", 112, 24, 28, 8});
    if (asks_accounts) {
      add({kAccountsLabel, K::kLabel, "&Accounts", 8, 40, 32, 8});
      add({kAccountsBox, K::kEditBox, joined(last.accounts), 44, 40, 96, 8});
    }
    add({kOkButton, K::kPushButton, "OK", 24, buttons_y, 40, 12});
    add({kCancelButton, K::kPushButton, "Cancel", 84, buttons_y, 48, 12});
    // Comes after the buttons are added, as the result of find is used without a null check.
    for (const auto& [format, id] : kFormatButtons) find(id)->checked = format == last.format;
    height_ = buttons_y + 16;
  }

  const std::string& caption() const override { return caption_; }
  int width() const override { return kDialogWidth; }
  int height() const override { return height_; }
  std::span<const DialogControl> controls() const override { return controls_; }
  const DialogControl* control(int id) const override {
    // The pointer goes into controls_, which stays valid because nothing is added after the
    // constructor.
    const auto it = std::find_if(controls_.begin(), controls_.end(), [id](const DialogControl& c) { return c.id == id; });
    return it == controls_.end() ? nullptr : &*it;
  }
  bool is_open() const override { return open_; }
  std::string text(int id) const override {
    const DialogControl* c = control(id);
    return c ? c->text : std::string();
  }
  int focus() const override { return focus_; }
  int command(int) override { return 0; }
  bool set_text(int id, std::string_view text) override {
    DialogControl* c = find(id);
    // Only an edit box of a dialog still open takes text; anything else is refused and leaves the
    // focus alone.
    if (!open_ || !c || c->kind != K::kEditBox) return false;
    c->text = text;
    focus_ = id;
    return true;
  }
  bool click(int id) override {
    DialogControl* c = find(id);
    if (!open_ || !c) return false;
    // For the two push buttons the answer is whether the dialog closed, so OK with an empty box
    // answers false.
    if (id == kOkButton) return ok() == 1;
    if (id == kCancelButton) return cancel() == 1;
    if (c->kind != K::kOptionButton) return false;
    // Setting every button from the same comparison keeps exactly one of them checked.
    for (const auto& [format, button] : kFormatButtons) find(button)->checked = button == id;
    focus_ = id;
    return true;
  }
  // Returns 1 when the dialog closes and 0 when it stays open. Emptiness is judged by words_of, so
  // a box holding just spaces or commas counts as empty too.
  int ok() override {
    // Without a folder there is nowhere to write, and a detail without
    // accounts has nothing to write: the empty box takes the focus.
    for (const int box : {kFolderBox, kAccountsBox})
      if ((box == kFolderBox || asks_accounts_) && words_of(text(box)).empty()) {
        focus_ = box;
        return 0;
      }
    open_ = false;
    confirmed_ = true;
    return 1;
  }
  int enter() override { return ok(); }
  int cancel() override {
    open_ = false;
    return 1;
  }
  int escape() override { return 0; }

  // A cancelled dialog is closed but not confirmed, which is how the caller tells the two endings
  // apart.
  std::optional<MenuExport> choice() const {
    if (!confirmed_) return std::nullopt;
    MenuExport chosen;
    // The folder is trimmed but not split, so a name with spaces inside stays whole.
    chosen.folder = trim(text(kFolderBox));
    for (const auto& [format, id] : kFormatButtons)
      if (control(id)->checked) chosen.format = format;
    // Without an accounts box the text is empty, and so is the list.
    chosen.accounts = words_of(text(kAccountsBox));
    return chosen;
  }

 private:
  struct Row {
    int id;
    ControlKind kind;
    std::string text;
    int x, y, width, height;
  };
  void add(const Row& r) {
    DialogControl c;
    c.id = r.id;
    c.kind = r.kind;
    c.text = r.text;
    c.x = r.x;
    c.y = r.y;
    c.width = r.width;
    c.height = r.height;
    controls_.push_back(std::move(c));
  }
  // Reuses the const lookup. Casting const away is allowed here since find itself is non-const and
  // so works on a modifiable dialog.
  DialogControl* find(int id) { return const_cast<DialogControl*>(std::as_const(*this).control(id)); }

  std::string caption_;
  bool asks_accounts_;
  std::vector<DialogControl> controls_;
  int height_ = 0;
  int focus_ = kFolderBox;
  bool open_ = true;
  bool confirmed_ = false;
};

std::string extension(Format f) {
  // The format is used without a null check, so these three names must stay known to
  // output_format_named.
  const OutputFormat* format = output_format_named(f == Format::kCsv ? "csv" : f == Format::kXlsx ? "xlsx" : "pdf");
  return "." + std::string(format->extension);
}

// The report's name and period, as the menu's PDF beside the report is
// named: "TB-2026-11" and the format's extension.
std::string export_name(RunContext& ctx, const std::string& client, const ReportType& type, Format format) {
  // A context of its own keeps the profile load away from the run state of the menu. CURDATE is
  // read after LOADCLIENT and becomes the report date, so the name carries the client's current
  // period.
  RunContext profile(ctx.host_platform(), ctx.directory());
  LOADCLIENT(profile, client);
  RunState s = profile.state();
  s.RPTTYPE = std::string(type.code);
  s.RPTDATE = s.CURDATE;
  return report_file_stem(type.code, report_period(s)) + std::string(extension(format));
}

// The rows of the report through the export run, into path.
std::string export_rows(LinuxPlatform& platform, const std::string& client, const ReportType& type,
                        const MenuExport& choice, const std::string& path) {
  ExportRequest request;
  request.client = client;
  request.code = std::string(type.code);
  // PDF does not reach this function, as run_menu_export sends it to export_pdf; so everything but
  // XLSX is CSV here.
  request.format = choice.format == Format::kXlsx ? ExportFormat::kXlsx : ExportFormat::kCsv;
  request.output = path;
  request.accounts = choice.accounts;
  const ExportResult result = run_export(platform, request, std::cout);
  return result.status == ExportResult::kDone ? std::string() : result.message;
}

// Puts the platform back as the menu uses it when the PDF's run ends.
class HeldRun {
 public:
  HeldRun(LinuxPlatform& p, std::function<void(DialogModel&)> driver) : p_(p) {
    // Reports held from an earlier run are dropped first, or they would end up in this PDF.
    p_.hold_delivery = true;
    p_.held_reports.clear();
    p_.dialog_driver = std::move(driver);
  }
  // Sets fixed values rather than the ones found at the start, so two of these must not be nested
  // on one platform.
  ~HeldRun() {
    p_.hold_delivery = false;
    p_.held_reports.clear();
    p_.dialog_driver = nullptr;
  }
  // A copy would reset the platform at its own end, while the run was still going.
  HeldRun(const HeldRun&) = delete;
  HeldRun& operator=(const HeldRun&) = delete;

 private:
  LinuxPlatform& p_;
};

// The report as made for the printer, rendered into path.
std::string export_pdf(RunContext& ctx, LinuxPlatform& platform, const std::string& client, const ReportType& type,
                       const MenuExport& choice, const std::string& path) {
  // Must live until write_report_output has read held_reports, since its destructor clears them.
  // The driver answers the report's dialog, so nobody is asked.
  const HeldRun held(platform, scripted_dialog(request_dialog_actions(type, {}, choice.accounts)));
  RunContext run(ctx.host_platform(), ctx.directory());
  // REPORTPROC gets variables rather than constants; mode is read again below, where "X" means the
  // dialog was not accepted.
  std::string client_id = client, mode = "P", code(type.code);
  int16_t option = 0;
  {
    // The inner block gives the lock back once the report is made, before the PDF is written.
    const ClientLock lock(run, client_id);
    if (lock.refused()) return client + ": the client stays busy; nothing was exported";
    REPORTPROC(run, client_id, mode, code, option);
  }
  // Both checks come before the writing, so a failed or cancelled run writes no PDF.
  if (const Finding* failed = run.outcome().first_failure()) return failed->text;
  if (mode == "X") return "the " + std::string(type.code) + " dialog does not accept its defaults";
  return write_report_output({path, ReportOutput::Kind::kPdf}, client, type, run.state().CLIENTNAME, platform.environment(),
                             platform.held_reports);
}

}  // namespace

std::optional<MenuExport> ask_export(Screen& screen, const ReportType& type, const MenuExport& last) {
  std::string_view title = type.title;
  // Drops the six characters of "Print ", so that a title like "Print Trial Balance" gives the
  // caption "Export Trial Balance".
  if (title.starts_with("Print ")) title.remove_prefix(6);
  ExportDialog dialog("Export " + std::string(title), last, type.repeats);
  screen.run_dialog(dialog);
  return dialog.choice();
}

MenuExportResult run_menu_export(RunContext& ctx, LinuxPlatform& platform, const std::string& client,
                                 const ReportType& type, const MenuExport& choice) {
  MenuExportResult result;
  std::error_code ec;
  fs::create_directories(choice.folder, ec);
  // A folder that already exists is no error. The second test catches a plain file of that name,
  // and the message falls back to saying so when the system gave no error.
  if (ec || !fs::is_directory(choice.folder, ec)) {
    result.failure = "cannot make the folder " + choice.folder + ": " + (ec ? ec.message() : "a file of that name is there");
    return result;
  }
  // The path is set before the export is tried, so callers must look at failure, not at path, to
  // learn whether it worked.
  result.path = (fs::path(choice.folder) / export_name(ctx, client, type, choice.format)).string();
  result.failure = choice.format == Format::kPdf ? export_pdf(ctx, platform, client, type, choice, result.path)
                                                 : export_rows(platform, client, type, choice, result.path);
  return result;
}

}  // namespace qlrpt
