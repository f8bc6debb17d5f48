// Delivery of a finished report file: the text viewer ("notepad " + path),
// the mode-"V" program ("vga " + path) and the printer hand-off PRINTFILE,
// which asks GETTHEPRINTER for the printer and passes one command to
// DLLPrint. Paths are in the host's form (clientId + "\report.txt").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/platform.h"

namespace qlrpt {

class RunContext;

// Starts "notepad " + path and waits until the viewer is closed.
void show_in_viewer(RunContext& ctx, std::string_view path);
// Starts "vga " + path and waits until it ends.
void run_vga(RunContext& ctx, std::string_view path);

// The DLLPrint job for a printer choice, or none when the choice is empty
// (nothing to print): path, field 2 without one trailing ":", field 3, and
// the option words "/NP", "/80", "/ZM" as the choice and the report type ask;
// its command is those joined by commas, the option text "/NP", " /80",
// " /ZM" written as one. The title is left to the caller.
std::optional<PrintJob> print_job(std::string_view path, std::string_view choice, std::string_view report_type);
// The job's command, or empty when there is no job.
std::string print_command(std::string_view path, std::string_view choice, std::string_view report_type);
// The print job's title: the report type's title without a leading
// "Print ", a dash and the client's name, e.g. "Trial Balance - HARBOUR
// HARDWARE SUPPLY CO.".
std::string print_job_title(std::string_view report_type, std::string_view client_name);
// The job of a report printed into a file of the user's naming (no printer,
// no "/NP"): the type's "/80", zoomed to fit, titled as PRINTFILE titles it,
// so that a PDF made from it matches the printer's.
PrintJob file_copy_job(std::string_view path, std::string_view report_type, std::string_view client_name);

inline constexpr std::string_view kControlCharacterRefusal =
    "Nothing was printed: the printer choice or the report path holds a control character.";

// Hands the file to the printer libraries. Every file of the library is
// closed whether or not anything is printed. A command that would hold a
// control character is refused with a message instead.
// report_type: the code of the report printing (its title names the job);
// empty: the request's RPTTYPE. copy_of: the report file when path is the
// run's own name of it (PrintJob::report).
void PRINTFILE(RunContext& ctx, std::string_view path, std::string_view report_type = {}, std::string_view copy_of = {});

}  // namespace qlrpt
