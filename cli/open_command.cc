/*
 * Runs the interactive menu behind the open subcommand. OpenCommand::run first checks the client,
 * the terminal and the screen, then shows one client's ReportMenu, or alternates between the
 * client list and a menu until the user leaves the list. In the menu, Enter passes the selected
 * report to REPORTPROC with the current output, and e goes through ask_export and run_menu_export.
 * After either one the client's profile is loaded again, so the header follows what the run
 * changed.
 */
#include "cli/open_command.h"

#include <CLI/CLI.hpp>
#include <curses.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <vector>

#include "cli/exit_status.h"
#include "cli/menu_export.h"
#include "core/file_table.h"
#include "core/host_text.h"
#include "core/run_context.h"
#include "core/report_type.h"
#include "data/client_file.h"
#include "data/client_profile.h"
#include "entry/report_request.h"
#include "output/dates.h"
#include "platform/devices.h"
#include "platform/linux_platform.h"

namespace qlrpt {

namespace {

constexpr std::string_view kMenuTitle = "Ledgerly Reports";
constexpr std::string_view kNotAvailable = "not available";

// Where a report goes: the output mode REPORTPROC is handed, and for a PDF
// the printer choice made here instead of at the printer list.
struct Output {
  std::string_view name;
  std::string_view mode;
  // Empty where the user's own choice at the printer stands.
  std::optional<std::string_view> printer_choice;
};

// Printer and PDF share mode "P" and differ just in the printer choice, so run_report must set
// that choice for PDF and clear it afterwards.
constexpr Output kOutputs[] = {{"screen", "S", {}}, {"printer", "P", {}}, {"PDF", "P", "x*PDF"}};
constexpr int kOutputCount = static_cast<int>(std::size(kOutputs));

// The keys of the report menu and of the client list: a footer for a wide
// terminal, one for 40 columns, and the key list.
constexpr std::string_view kMenuFooter = "Enter: run  Left/Right: output  e: export  ?: keys  Esc: leave";
constexpr std::string_view kMenuShortFooter = "Enter:run e:export ?:keys q:leave";
const std::vector<std::string> kMenuKeys = {
    "Up, Down    move; Home, End",
    "Enter, 1-9  run the report",
    "Left, Right the output; o: next",
    "e           export: CSV, XLSX, PDF",
    "F1, ?, h    this list",
    "Esc, q      leave",
};
constexpr std::string_view kClientFooter = "Enter: open  letters: find  ?: keys  Esc: leave";
constexpr std::string_view kClientShortFooter = "Enter:open ?:keys Esc:leave";
// Letters are search text in this list, so h and q, which work in the report menu, are not offered
// here.
const std::vector<std::string> kClientKeys = {
    "Up, Down    move; Home, End",
    "letters     find by name or folder",
    "Backspace   take a letter back",
    "Enter, 1-9  open the client",
    "F1, ?       this list",
    "Esc         leave",
};

bool is_client_directory(const std::filesystem::path& dir) {
  // With an error code, a path that cannot be examined counts as no client instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(resolve_host_path(client_path(dir.string(), kClientFileName)), ec);
}

// Looks one level below the current directory and gives bare names. A directory that cannot be
// opened gives an empty list. The sort is needed because directory iteration has no defined order.
std::vector<std::string> client_directories() {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(".", ec))
    if (e.is_directory(ec) && is_client_directory(e.path())) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string client_name(RunContext& ctx) { return trim(ctx.state().CLIENTNAME); }

// The menu of one client's reports; returns when the user leaves it.
class ReportMenu {
 public:
  ReportMenu(RunContext& ctx, LinuxPlatform& platform, std::string client)
      : ctx_(ctx), platform_(platform), client_(std::move(client)) {}

  void run();

 private:
  void refresh_header();
  bool change_output(const Key& k);
  void run_report(const ReportType& type);
  void export_report(const ReportType& type);

  RunContext& ctx_;
  LinuxPlatform& platform_;
  std::string client_;
  // Index into kOutputs; the menu starts on the screen.
  int output_ = 0;
  ListScreen screen_;
  // Kept for the life of this menu, so the export dialog opens filled in with the last choice.
  MenuExport last_export_;
};

void ReportMenu::refresh_header() {
  // Each request reloads the profile; the header shows it as it now stands.
  LOADCLIENT(ctx_, client_);
  const RunState& s = ctx_.state();
  std::string output = "Output:";
  for (int i = 0; i < kOutputCount; ++i) {
    const std::string name(kOutputs[i].name);
    // Both forms have the same width, "  [PDF]" and "   PDF " being seven characters each, so the
    // line does not shift as the choice moves.
    output += i == output_ ? "  [" + name + "]" : "   " + name + " ";
  }
  screen_.header = {client_name(ctx_), "Period ending " + short_date(s.CURDATE) + "   (" + client_ + ")", "",
                    output};
}

// True means the key was used here; other keys, and those with Alt, are left to the caller.
bool ReportMenu::change_output(const Key& k) {
  if (k.alt) return false;
  // Adding the count before taking one away keeps the remainder from going negative: from 0, (0 +
  // 3 - 1) % 3 gives 2, so Left on the screen wraps round to PDF.
  if (k.code == KEY_LEFT) output_ = (output_ + kOutputCount - 1) % kOutputCount;
  else if (k.code == KEY_RIGHT || k.code == 'o') output_ = (output_ + 1) % kOutputCount;
  else return false;
  refresh_header();
  return true;
}

void ReportMenu::run_report(const ReportType& type) {
  const Output& out = kOutputs[output_];
  // Copies, because REPORTPROC takes variables and can change them; mode comes back as "X" for a
  // cancelled report.
  std::string client = client_, mode(out.mode), code(type.code);
  int16_t option = 0;
  if (out.printer_choice) platform_.printer_choice = std::string(*out.printer_choice);
  platform_.view_title = std::string(type.title) + " (" + client_ + ")";
  REPORTPROC(ctx_, client, mode, code, option);
  const std::string warning = take_statement_config_warning(ctx_);
  // Cleared after each run, or a later run to the printer would still carry the PDF choice.
  platform_.printer_choice.reset();
  screen_.status = std::string(type.title) + (mode == "X" ? ": cancelled" : ": done");
  if (!warning.empty()) screen_.status += " (" + warning + ")";
}

void ReportMenu::export_report(const ReportType& type) {
  // The pointer is used unchecked here and in run, since OpenCommand::run shows no menu without a
  // screen.
  Screen& screen = *platform_.screen();
  const std::optional<MenuExport> chosen = ask_export(screen, type, last_export_);
  if (!chosen) return;
  // Remembered before the export is tried, so after a failure the user finds the same entries
  // again and can correct them.
  last_export_ = *chosen;
  const MenuExportResult done = run_menu_export(ctx_, platform_, client_, type, *chosen);
  if (done.failure.empty()) {
    screen_.status = std::string(type.title) + ": saved as " + done.path;
    return;
  }
  screen_.status = std::string(type.title) + ": not exported";
  screen.message_box("Nothing was exported: " + done.failure, kProductTitle);
}

void ReportMenu::run() {
  screen_.title = kMenuTitle;
  screen_.footer = kMenuFooter;
  screen_.short_footer = kMenuShortFooter;
  screen_.keys = kMenuKeys;
  const ReportEntries& built = library_report_entries();
  for (const ReportType& t : report_types()) {
    const bool available = has_report(built, t);
    // One item per report type, in the order of report_types(), even for reports that are not
    // available. Skipping one would break the lookups by row number below.
    screen_.items.push_back({std::string(t.title), available ? "" : std::string(kNotAvailable), available});
  }
  refresh_header();
  const auto on_key = [this](const Key& k, ListScreen& shown) {
    // Handled ahead of change_output, and acts on the selected row without leaving the list. The
    // header is refreshed even if the export was cancelled.
    if (!k.alt && k.code == 'e') {
      export_report(report_types()[static_cast<std::size_t>(shown.selected)]);
      refresh_header();
      return true;
    }
    return change_output(k);
  };
  // A negative answer means the user left; any other is the row to run. The list is then shown
  // again with the new status.
  for (int chosen; (chosen = platform_.screen()->run_list(screen_, on_key)) >= 0;) {
    run_report(report_types()[static_cast<std::size_t>(chosen)]);
    refresh_header();
  }
}

// The client list; the chosen directory, or nothing when the user left.
std::optional<std::string> choose_client(RunContext& ctx, Screen& terminal, const std::vector<std::string>& dirs) {
  ListScreen screen;
  screen.title = kMenuTitle;
  screen.header = {"Choose a client"};
  for (const std::string& d : dirs) {
    // Each client read in a context of its own: a damaged CLIENT file shows
    // no name rather than the one read before it.
    RunContext probe(ctx.host_platform(), ctx.directory());
    LOADCLIENT(probe, d);
    screen.items.push_back({d, client_name(probe), true});
  }
  screen.footer = kClientFooter;
  screen.short_footer = kClientShortFooter;
  screen.keys = kClientKeys;
  // Makes typed letters search the list instead of acting as commands.
  screen.find_by_letters = true;
  const int chosen = terminal.run_list(screen, {});
  if (chosen < 0) return std::nullopt;
  // Items were added in the order of dirs, so the row number serves as the index.
  return dirs[static_cast<std::size_t>(chosen)];
}

}  // namespace

OpenCommand::OpenCommand(CLI::App& app) {
  command_ = app.add_subcommand("open", "Run reports from a menu at the terminal");
  // The parser writes into client_ through a reference, so this object must stay where it is until
  // the command line has been parsed. The option is not required, and an empty client_ later means
  // the client list.
  command_->add_option("CLIENT", client_, "Client directory; without one, choose among those below this one");
  command_->footer(
      "Keys: F1, ? or h lists them on each screen. In the menu Enter runs a report, Left and Right choose\n"
      "the output, e exports the chosen report (CSV, XLSX or PDF into a folder), Esc or q leaves. In the\n"
      "client list letters typed find a client by name or folder, Esc leaves.");
}

bool OpenCommand::chosen() const { return command_->parsed(); }

int OpenCommand::run(RunContext& ctx, LinuxPlatform& platform) const {
  // A wrong client is reported first, even where there is no terminal.
  if (!client_.empty() && !check_client(ctx, client_)) return kExitFailed;
  if (!stdin_is_terminal() || !stdout_is_terminal()) {
    std::cerr << "ledgerly: open shows a menu and needs a terminal; use request or call elsewhere\n";
    return kExitUsage;
  }
  // Read once, so a client directory made while the menu is up is not listed until the next start.
  const std::vector<std::string> dirs = client_.empty() ? client_directories() : std::vector<std::string>{};
  if (client_.empty() && dirs.empty()) {
    std::cerr << "ledgerly: no client directories (folders holding a CLIENT file) below "
              << std::filesystem::current_path().string() << "\n";
    return kExitFailed;
  }
  platform.interactive = true;
  if (!platform.screen()) {
    std::cerr << "ledgerly: the menu cannot be shown: " << platform.devices().error() << "\n";
    return 3;
  }
  // Lives until run returns, so one session spans the client list and all the menus opened from
  // it.
  ScreenSession screen(platform.screen());
  if (!screen.ok()) {
    std::cerr << "ledgerly: this terminal cannot show the menu (is TERM set?)\n";
    return kExitFailed;
  }
  if (!client_.empty()) {
    // With a client named on the command line there is no list to go back to, so leaving the menu
    // ends the command.
    ReportMenu(ctx, platform, client_).run();
    return kExitDone;
  }
  // Each client's menu runs in a fresh context: nothing of one client's run
  // state reaches the next.
  while (const std::optional<std::string> client = choose_client(ctx, *platform.screen(), dirs)) {
    RunContext menu(ctx.host_platform(), ctx.directory());
    // Leaving this menu goes back to the client list; the loop ends when the list itself is left.
    ReportMenu(menu, platform, *client).run();
  }
  return kExitDone;
}

}  // namespace qlrpt
