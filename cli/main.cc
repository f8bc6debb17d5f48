// ledgerly: the command-line host of the report library. It calls the
// library's entries as a bookkeeping host does, on client directories.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/check_command.h"
#include "cli/demo_client.h"
#include "cli/entries.h"
#include "cli/exit_status.h"
#include "cli/help_text.h"
#include "cli/escapes.h"
#include "cli/export_command.h"
#include "cli/journal_command.h"
#include "cli/open_command.h"
#include "cli/pack_command.h"
#include "cli/report_output.h"
#include "cli/render_command.h"
#include "cli/request_command.h"
#include "cli/request_fields.h"
#include "cli/serve_command.h"
#include "cli/state_listing.h"
#include "entry/file_date.h"
#include "core/client_lock.h"
#include "core/host_text.h"
#include "data/client_file.h"
#include "core/run_context.h"
#include "core/run_state.h"
#include "core/temporary_files.h"
#include "platform/linux_platform.h"
#include "output/report_file.h"

namespace {

using qlrpt::RunContext;

// Applies NAME=VALUE settings to the run state; false (with a message) on a
// setting that names no field.
bool apply_state(RunContext& ctx, const std::vector<std::string>& settings) {
  for (const std::string& s : settings) {
    const std::size_t eq = s.find('=');
    const qlrpt::RunStateField* field = eq == std::string::npos ? nullptr : qlrpt::find_run_state_field(s.substr(0, eq));
    if (!field) {
      std::cerr << "ledgerly: --state wants NAME=VALUE with a run state field name, not '" << s << "'\n";
      return false;
    }
    qlrpt::set_field_text(ctx.state(), *field, qlrpt::unescape_bytes(s.substr(eq + 1)));
  }
  return true;
}

std::string entry_list() {
  std::string s;
  for (const qlrpt::CliEntry& e : qlrpt::cli_entries()) {
    s += "\n  ";
    s += e.name;
    s += " CLIENT ";
    s += e.arguments;
  }
  return s.empty() ? " (none yet)" : s;
}

// `ledgerly request [CLIENT] CODE --help`: the help of that report type,
// when one of the words is a report code; else nothing is printed.
bool report_type_help_asked(int argc, char** argv) {
  if (argc < 3 || std::string_view(argv[1]) != "request") return false;
  bool help = false;
  const qlrpt::ReportType* type = nullptr;
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--help" || a == "-h") help = true;
    else if (!type && !a.starts_with("-")) type = qlrpt::find_report_code(std::string(a));
  }
  if (!help || !type) return false;
  std::cout << qlrpt::report_type_help(*type);
  return true;
}

// A parser's complaint in the command line's own words: what was wrong and
// where the help is.
std::string parse_error_text(const CLI::App& app, const CLI::ParseError& e) {
  std::string where = "ledgerly";
  for (const CLI::App* sub : app.get_subcommands()) where += " " + sub->get_name();
  std::string what = e.what();
  for (const std::string_view lead : {"The following arguments were not expected: ", "The following argument was not expected: "})
    if (what.starts_with(lead)) what = "unknown argument or option '" + what.substr(lead.size()) + "'";
  return what + " (see " + where + " --help)";
}

// The subcommand a command line names first, when nothing on it asks for a
// help or the version: only that one is built, as each costs the making of
// its options at every start. Empty: build them all.
std::string_view sole_subcommand(int argc, char** argv) {
  static constexpr std::string_view kNames[] = {"call", "filedate", "demo",   "check",   "request", "open",
                                                "render", "pack",   "export", "journal", "serve"};
  if (argc < 2 || std::find(std::begin(kNames), std::end(kNames), std::string_view(argv[1])) == std::end(kNames)) return {};
  for (int i = 2; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "-h" || a.starts_with("--help") || a == "--version") return {};
  }
  return argv[1];
}

}  // namespace

int main(int argc, char** argv) {
  // The exit path's sweep: a temporary name no owner removed (an exit from
  // deep inside a run) goes with the process.
  std::atexit(qlrpt::remove_temporaries);
  CLI::App app{"ledgerly: runs the Ledgerly report library on client directories"};
  app.set_version_flag("--version", "ledgerly " LEDGERLY_VERSION);
  app.set_help_all_flag("--help-all", "Print the help of every subcommand");
  app.require_subcommand(0, 1);
  bool man_page = false;
  // The text the man page is made of (help2man reads it).
  app.add_flag("--help-man", man_page)->group("");
  if (report_type_help_asked(argc, argv)) return qlrpt::kExitDone;
  const std::string_view sole = sole_subcommand(argc, argv);
  const auto wanted = [sole](std::string_view name) { return sole.empty() || sole == name; };

  // call
  std::string entry_name, client;
  std::vector<std::string> call_args, settings;
  bool open_report = false, show = false;
  CLI::App* call = nullptr;
  if (wanted("call")) {
    call = app.add_subcommand("call", "Call an exported entry directly, as a host does");
    call->add_option("ENTRY", entry_name, "Entry name")->required();
    call->add_option("CLIENT", client, "Client directory")->required();
    call->add_option("ARGS", call_args, "The entry's remaining arguments, in order");
    call->add_option("--state", settings, "Set a run state field first (NAME=VALUE, \\xHH escapes)");
    call->add_flag("--open-report", open_report, "Open CLIENT/report.txt as the report file first");
    call->add_flag("--show-state", show, "Print every run state field afterwards");
    call->footer("Entries:" + entry_list());
  }

  // filedate
  std::string pattern;
  CLI::App* filedate = nullptr;
  if (wanted("filedate")) {
    filedate = app.add_subcommand("filedate", "Print a file's last-write date as FILEDATETIME answers");
    filedate->add_option("PATTERN", pattern, "File name; * and ? allowed in its last part")->required();
  }

  // demo
  std::string demo_dir;
  bool demo_force = false;
  CLI::App* demo = nullptr;
  if (wanted("demo")) {
    demo = app.add_subcommand("demo", "Write the demo client into DIR");
    demo->add_option("DIR", demo_dir, "Directory for the demo client")->required();
    demo->add_flag("--force", demo_force, "Write it even where a client file is already there, replacing that client's books");
  }

  // check
  std::optional<qlrpt::CheckCommand> check;
  if (wanted("check")) check.emplace(app);

  // request
  std::optional<qlrpt::RequestCommand> request;
  if (wanted("request")) request.emplace(app);

  // open
  std::optional<qlrpt::OpenCommand> open;
  if (wanted("open")) open.emplace(app);
  // render
  std::optional<qlrpt::RenderCommand> render;
  if (wanted("render")) render.emplace(app);
  // pack
  std::optional<qlrpt::PackCommand> pack;
  if (wanted("pack")) pack.emplace(app);
  // export
  std::optional<qlrpt::ExportCommand> export_command;
  if (wanted("export")) export_command.emplace(app);
  // journal
  std::optional<qlrpt::JournalCommand> journal_command;
  if (wanted("journal")) journal_command.emplace(app);
  // serve
  std::optional<qlrpt::ServeCommand> serve;
  if (wanted("serve")) serve.emplace(app);

  // Set after the subcommands, which would otherwise inherit it.
  app.footer(std::string("\n") + qlrpt::kExitStatusHelp + "\n" + qlrpt::kEnvironmentHelp);

  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {  // a help or the version, asked for
    return app.exit(e) == 0 ? qlrpt::kExitDone : qlrpt::kExitUsage;
  } catch (const CLI::ParseError& e) {
    std::cerr << "ledgerly: " << parse_error_text(app, e) << "\n";
    return qlrpt::kExitUsage;
  }
  if (man_page) {
    std::cout << qlrpt::man_help(app);
    return qlrpt::kExitDone;
  }
  if (app.get_subcommands().empty()) {
    std::cout << app.help();
    return qlrpt::kExitDone;
  }
  if (serve && serve->chosen()) return serve->exec_server(argc, argv);
  // The subcommands that run reports read these variables, taken once here;
  // a value they cannot use is refused before anything is run.
  const qlrpt::Environment environment = qlrpt::Environment::current();
  if (!(filedate && *filedate) && !(demo && *demo) && !(render && render->chosen()) && !(check && check->chosen())) {
    if (const std::optional<std::string> problem = qlrpt::environment_problem(environment)) {
      std::cerr << "ledgerly: " << *problem << "\n";
      return qlrpt::kExitUsage;
    }
  }

  qlrpt::LinuxPlatform platform(environment);
  if (export_command && export_command->chosen()) return export_command->run(platform);
  if (journal_command && journal_command->chosen()) return journal_command->run(platform);
  RunContext ctx(platform);
  ctx.set_lock_wait_ms(platform.lock_wait_ms());
  platform.pdf_file_name = [&ctx] { return qlrpt::report_pdf_name(ctx.state()); };

  if (call && *call) {
    const qlrpt::CliEntry* entry = qlrpt::find_cli_entry(entry_name);
    if (!entry) {
      std::cerr << "ledgerly: no entry '" << entry_name << "'. Entries:" << entry_list() << "\n";
      return qlrpt::kExitUsage;
    }
    if (call_args.size() != entry->argument_count) {
      std::cerr << "ledgerly: " << entry->name << " takes CLIENT " << entry->arguments << "\n";
      return qlrpt::kExitUsage;
    }
    if (!apply_state(ctx, settings)) return qlrpt::kExitUsage;
    if (!qlrpt::check_client(ctx, client)) return qlrpt::kExitFailed;
    // The run holds the client's lock from its first open file to its end.
    const qlrpt::ClientLock lock(ctx, client);
    if (lock.refused()) return qlrpt::kExitBusy;
    if (open_report) ctx.files().open_output(qlrpt::kReportFileNumber, qlrpt::report_path(client));
    entry->call(ctx, client, call_args);
    if (const std::string warning = qlrpt::take_statement_config_warning(ctx); !warning.empty()) std::cerr << "ledgerly: " << warning << "\n";
    ctx.files().close_all();
    if (show) qlrpt::show_state(ctx, std::cout);
    return qlrpt::exit_status(ctx.outcome());
  }
  if (request && request->chosen()) return request->run(ctx, platform);
  if (open && open->chosen()) return open->run(ctx, platform);
  if (render && render->chosen()) return render->run();
  if (pack && pack->chosen()) return pack->run();
  if (check && check->chosen()) return check->run(std::cout);
  if (filedate && *filedate) {
    if (auto d = qlrpt::FILEDATETIME(pattern)) {
      std::cout << *d << '\n';
      return qlrpt::kExitDone;
    }
    std::cerr << "ledgerly: " << qlrpt::shown_name(pattern) << ": no such file\n";
    return qlrpt::kExitFailed;
  }
  if (demo && *demo) {
    if (!demo_force && qlrpt::host_file_size(qlrpt::client_path(demo_dir, qlrpt::kClientFileName))) {
      std::cerr << "ledgerly: " << qlrpt::shown_name(demo_dir)
                << " already holds a client file; give --force to replace that client's books with the demo\n";
      return qlrpt::kExitFailed;
    }
    try {
      qlrpt::write_demo_client(demo_dir);
    } catch (const std::exception& e) {
      std::cerr << "ledgerly: could not write the demo client into " << demo_dir << ": " << e.what() << "\n";
      return qlrpt::kExitFailed;
    }
    std::cout << "demo client written to " << demo_dir << "\n";
    return qlrpt::kExitDone;
  }
  return qlrpt::kExitUsage;
}
