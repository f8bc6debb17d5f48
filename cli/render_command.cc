/*
 * Turns one stored report file into a PDF, plain text or terminal text. The constructor binds the
 * options to members that the parser fills, so run() belongs after a parse for which chosen() is
 * true. run() first checks that the file opens, then reads it whole for the two text forms, or
 * leaves both reading and writing to the PDF module through render_pdf().
 */
#include "cli/render_command.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>

#include "core/host_text.h"
#include "cli/exit_status.h"
#include "core/output_file.h"
#include "platform/devices.h"
#include "platform/linux_platform.h"
#include "print/page_model.h"
#include "print/pdf_render.h"
#include "print/text_render.h"

namespace qlrpt {

RenderCommand::RenderCommand(CLI::App& app) {
  command_ = app.add_subcommand("render", "Render a report file as the printer prints it: a PDF or text");
  command_->add_option("FILE", file_, "Report file (e.g. CLIENT/report.txt)")->required();
  CLI::Option* pdf = command_->add_option("--pdf", pdf_, "Write a PDF to OUT")->type_name("OUT");
  CLI::Option* text = command_->add_flag("--text", text_, "UTF-8 text on standard output");
  CLI::Option* ansi = command_->add_flag("--ansi", ansi_, "Terminal text with underline and emphasis on standard output");
  // The outputs exclude one another here and the callback below refuses a command with none, so a
  // finished parse leaves exactly one. run() relies on this: it tests text_ and ansi_ and takes a
  // PDF to be what remains.
  pdf->excludes(text)->excludes(ansi);
  text->excludes(ansi);
  command_->add_option("--paper", paper_, "Paper of the PDF (default letter)")
      ->check(CLI::IsMember({"letter", "a4"}, CLI::ignore_case));
  command_->callback([pdf, text, ansi] {
    if (pdf->count() + text->count() + ansi->count() == 0) throw CLI::RequiredError("one of --pdf, --text, --ansi");
  });
}

bool RenderCommand::chosen() const { return command_->parsed(); }

int RenderCommand::run() const {
  // Opening at the end lets tellg() give the size for the reserve. The PDF branch needs the open
  // too, so that an unreadable file gets the same message for every output.
  std::ifstream in(file_, std::ios::binary | std::ios::ate);
  if (!in) {
    std::cerr << "ledgerly: cannot read " << file_ << "\n";
    return kExitFailed;
  }
  if (!text_ && !ansi_) return render_pdf();
  // Read whole at its size, not byte by byte: a large report is megabytes.
  std::string bytes;
  if (const std::streamoff size = in.tellg(); size > 0) bytes.reserve(static_cast<std::size_t>(size));
  in.seekg(0);
  // The last read usually falls short and fails, yet its bytes count, hence the gcount() test:
  // 70000 bytes arrive as 65536 and then 4464, and the next read yields 0 and ends the loop.
  for (char chunk[1 << 16]; in.read(chunk, sizeof chunk) || in.gcount() > 0;) bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
  if (text_) {
    std::cout << print::render_text_of(bytes) << std::flush;
    return 0;
  }
  const std::vector<print::Page> pages = print::read_pages(bytes);
  std::string().swap(bytes);  // the pages hold the text now
  const Environment environment = Environment::current();
  const print::AnsiOptions options{print::terminal_takes_colour(environment.raw("NO_COLOR"), environment.raw("TERM"))};
  std::cout << print::render_ansi(pages, options) << std::flush;
  return 0;
}

// The module reads the report itself and writes the PDF: neither is held
// here while it renders.
int RenderCommand::render_pdf() const {
  print::PdfOptions options;
  options.paper = print::paper_named(paper_).value_or(print::Paper::kLetter);
  const std::size_t slash = file_.find_last_of('/');
  // A PDF's title is UTF-8: a file name that is not shows with escapes.
  options.title = shown_name(slash == std::string::npos ? file_ : file_.substr(slash + 1));
  DeviceModule devices;
  const PdfEntries* entries = devices.pdf();
  if (!entries) {
    std::cerr << "ledgerly: no PDF made: " << devices.pdf_error() << "\n";
    return 1;
  }
  std::string write_error;
  // A report that could not be rendered and a PDF that could not be written come back separately,
  // so each gets its own message.
  const print::PdfResult pdf = entries->render_report_file(file_, options, pdf_, write_error);
  if (!pdf.error.empty()) {
    std::cerr << "ledgerly: no PDF made: " << pdf.error << "\n";
    return kExitFailed;
  }
  if (!write_error.empty()) {
    std::cerr << "ledgerly: cannot write " << write_error << "\n";
    return kExitFailed;
  }
  return 0;
}

}  // namespace qlrpt
