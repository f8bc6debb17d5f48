// The printed pages as a PDF: one PDF page per printed page, DejaVu Sans
// Mono embedded, characters at exactly the pitch the printer would use
// (10, 12, condensed 17.14 cpi) and lines 1/6 inch apart, so that the
// 132-column condensed reports fit a US Letter page in portrait as they fit
// the printer's paper. Nothing is drawn nearer than 1/6 inch to an edge: a
// report wider than that (a 132-column page on A4) is scaled down to fit,
// and a page longer than the sheet goes on over the next sheet, as on a
// printer. The document's title and creator are set.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/page_model.h"

namespace qlrpt::print {

enum class Paper { kLetter, kA4 };
// "letter" or "a4", any letter case.
std::optional<Paper> paper_named(std::string_view name);

enum class Orientation {
  kPortrait,
  // Landscape when the widest page would shrink below 90% in portrait.
  kFollowContent,
};

struct PdfOptions {
  Paper paper = Paper::kLetter;
  Orientation orientation = Orientation::kFollowContent;
  // A report wider than the printable area is scaled down to fit; without
  // it the pitches stay exact and what lies beyond the area is cut off.
  bool fit_width = true;
  std::string title;
  std::string creator = "Ledgerly Reports";
};

struct PdfResult {
  std::string bytes;  // the PDF; empty on failure
  std::string error;  // why it could not be made
  int sheets = 0;
  bool cut = false;   // text beyond the printable area was left out (fit_width off)
};

// Written by print/pdf_writer.cc, which only the devices module links: the
// program and the shared library call it through DeviceModule
// (platform/devices.h).
PdfResult render_pdf(const std::vector<Page>& pages, const PdfOptions& options);
// The same PDF of a report file's printed bytes, read a page at a time:
// no page model of the whole report is held.
PdfResult render_pdf_of(std::string_view bytes, const PdfOptions& options);

}  // namespace qlrpt::print
