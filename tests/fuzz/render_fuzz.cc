// Any bytes as a report file, read as the printer reads them and drawn as
// text, as terminal text and as a PDF (the first byte chooses the paper, the
// orientation, the fit and the colour), the PDF also straight from the bytes
// (the same bytes as from the pages), and once in a while printed to a PDF
// file beside the report as DLLPrint does, which reads the file back.
#include <cstdlib>
#include <iostream>
#include <string>

#include "core/platform.h"
#include "platform/linux_platform.h"
#include "print/page_model.h"
#include "print/pdf_render.h"
#include "print/text_render.h"
#include "tests/fuzz/fuzz_input.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::cerr.rdbuf(nullptr);  // the platform's messages
  ::unsetenv("LEDGERLY_PRINT_LOG");
  ::unsetenv("LEDGERLY_PAPER");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qlrpt::print;
  static qlrpt::fuzz::ClientRun client_dir;
  const unsigned options = size > 0 ? data[0] : 0;
  const std::string bytes(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);

  const std::vector<Page> pages = read_pages(bytes);
  (void)render_text(pages);
  (void)render_ansi(pages, AnsiOptions{.colour = (options & 1) != 0});
  PdfOptions pdf;
  pdf.paper = (options & 2) ? Paper::kA4 : Paper::kLetter;
  pdf.orientation = (options & 4) ? Orientation::kPortrait : Orientation::kFollowContent;
  pdf.fit_width = (options & 8) != 0;
  pdf.title = bytes.substr(0, 40);
  const PdfResult made = render_pdf(pages, pdf);
  if (made.error.empty() && made.bytes.compare(0, 5, "%PDF-") != 0) std::abort();
  // Read a page at a time from the bytes, the same PDF.
  if (render_pdf_of(bytes, pdf).bytes != made.bytes) std::abort();

  if ((options & 0xF0) == 0xF0) {
    qlrpt::fuzz::EntryCall call;
    call.files.emplace_back("report.txt", bytes);
    const std::string dir = client_dir.prepare(call);
    qlrpt::LinuxPlatform platform;
    qlrpt::PrintJob job;
    job.path = dir + "/report.txt";
    job.printer = "PDF";
    job.options = {"/NP"};
    if (options & 8) job.options.push_back("/ZM");
    platform.dll_print(job);
    client_dir.check();
  }
  return 0;
}
