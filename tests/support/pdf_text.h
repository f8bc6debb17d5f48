// The text of a PDF as pdftotext -layout reads it, line by line, for
// comparing with the text rendering of the same pages.
#pragma once

#include <string>
#include <vector>

namespace qlrpt::testing {

// The lines of text with blanks collapsed and trimmed; empty lines and lines
// of rules only are left out (pdftotext shows a doubled rule twice), and
// pdftotext's form feeds between pages count as blanks.
std::vector<std::string> text_lines(const std::string& text);

// pdftotext -layout of the PDF at path.
std::string pdf_text(const std::string& path);

}  // namespace qlrpt::testing
