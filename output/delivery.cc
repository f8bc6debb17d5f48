/*
 * Opens a finished report file in an outside program or hands it to the printing library. The
 * printer choice is one text with "*" between its fields; print_job turns fields 2 to 4 and the
 * report type into a PrintJob, and print_command and file_copy_job build on it. PRINTFILE runs the
 * whole path: ask for the printer, close the files, build the job, refuse control characters, set
 * the title, print.
 */
#include "output/delivery.h"

#include "output/row.h"

#include <algorithm>
#include <vector>

#include "core/run_context.h"
#include "core/report_type.h"

namespace qlrpt {

void show_in_viewer(RunContext& ctx, std::string_view path) {
  ctx.platform().run_and_wait("notepad " + std::string(path));
}

void run_vga(RunContext& ctx, std::string_view path) { ctx.platform().run_and_wait("vga " + std::string(path)); }

namespace {

// Fields count from 1: for "A*B*C", n = 2 skips one star and returns "B". With too few stars the
// result is empty, the same as for an empty field.
std::string field(std::string_view choice, std::size_t n) {
  std::size_t start = 0;
  for (std::size_t k = 1; k < n; ++k) {
    const std::size_t star = choice.find('*', start);
    if (star == std::string_view::npos) return {};
    start = star + 1;
  }
  const std::size_t end = choice.find('*', start);
  return std::string(choice.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

}  // namespace

std::optional<PrintJob> print_job(std::string_view path, std::string_view choice, std::string_view report_type) {
  if (choice.empty()) return std::nullopt;
  PrintJob job;
  job.path = path;
  job.printer = field(choice, 2);
  if (!job.printer.empty() && job.printer.back() == ':') job.printer.pop_back();
  job.field3 = field(choice, 3);
  // Exactly one of "/NP" and "/ZM" is set, so the option text is never empty. Without "N" in field
  // 4 it starts with a blank, as in " /80 /ZM", and the command keeps that blank.
  std::string options = field(choice, 4) == "N" ? "/NP" : "";
  if (find_report_type(report_type).prints_80_columns) options += " /80";
  if (options.find("/NP") == std::string::npos) options += " /ZM";
  for (std::string_view word : {"/NP", "/80", "/ZM"})
    if (options.find(word) != std::string::npos) job.options.emplace_back(word);
  job.command = job.path + "," + job.printer + "," + job.field3 + "," + options;
  return job;
}

std::string print_command(std::string_view path, std::string_view choice, std::string_view report_type) {
  const std::optional<PrintJob> job = print_job(path, choice, report_type);
  return job ? job->command : std::string();
}

std::string print_job_title(std::string_view report_type, std::string_view client_name) {
  std::string_view title = find_report_type(report_type).title;
  // The prefix goes before the test for an empty title, so a title of just "Print " also becomes
  // "Report".
  if (title.starts_with("Print ")) title.remove_prefix(6);
  std::string_view client = client_name;
  while (!client.empty() && client.back() == ' ') client.remove_suffix(1);
  if (title.empty()) title = "Report";
  std::string text(title);
  // The client's name is host text; a title leaves the program as UTF-8.
  if (!client.empty()) text += " - " + cp437_to_utf8(client);
  return text;
}

PrintJob file_copy_job(std::string_view path, std::string_view report_type, std::string_view client_name) {
  // The lone "*" is not empty, so print_job returns a job to dereference; an empty choice would
  // return none.
  PrintJob job = *print_job(path, "*", report_type);  // every field empty
  job.title = print_job_title(report_type, client_name);
  return job;
}

void PRINTFILE(RunContext& ctx, std::string_view path, std::string_view report_type, std::string_view copy_of) {
  const std::string choice = ctx.platform().get_the_printer(path);
  ctx.files().close_all();
  std::optional<PrintJob> job = print_job(path, choice, ctx.state().RPTTYPE);
  if (!job) return;
  job->report = copy_of;
  // A line end or other control byte in the path or the choice would make
  // the one-line command say more than one thing to the printing library.
  if (std::any_of(job->command.begin(), job->command.end(), [](char c) { return static_cast<unsigned char>(c) < 32; })) {
    // Ends before the title is set and dll_print is called. Bytes from 128 up, such as accented
    // host letters, do not lead here because the test compares them as unsigned.
    return ctx.message(kControlCharacterRefusal, Finding::Kind::refused, Finding::Reason::print_refused, job->path);
  }
  // A report called without REPORTPROC finds the previous request's RPTTYPE
  // there; the job is titled with the report that prints.
  job->title = print_job_title(report_type.empty() ? std::string_view(ctx.state().RPTTYPE) : report_type,
                               ctx.state().CLIENTNAME);
  ctx.platform().dll_print(*job);
}

}  // namespace qlrpt
