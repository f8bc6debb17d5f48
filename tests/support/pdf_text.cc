/*
 * Reduces the text of a PDF, or of a text report, to lines of words that can be compared whatever
 * their spacing. Each line is normalised by itself and dropped when nothing but blanks and rules
 * is left.
 */
#include "tests/support/pdf_text.h"

#include <sstream>

#include "tests/support/process.h"

namespace qlrpt::testing {

namespace {

// Blanks collapsed and trimmed; empty for a line of rules only.
std::string words_of(const std::string& line) {
  std::string out;
  bool blank = false, text = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ' || line[i] == '\f') {
      // A blank is only remembered here and written before the next character, so "  a   b "
      // becomes "a b".
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    // Box-drawing characters are U+2500..U+257F: E2 94 80 .. E2 95 BF.
    if (static_cast<unsigned char>(line[i]) == 0xE2 && i + 2 < line.size() &&
        (static_cast<unsigned char>(line[i + 1]) == 0x94 || static_cast<unsigned char>(line[i + 1]) == 0x95)) {
      // A rule character is kept whole but does not set text, so a line of rules alone comes back
      // empty.
      out.append(line, i, 3);
      i += 2;
      continue;
    }
    text = true;
    out += line[i];
  }
  return text ? out : std::string();
}

}  // namespace

std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::string w = words_of(line);
    if (!w.empty()) lines.push_back(std::move(w));
  }
  return lines;
}

std::string pdf_text(const std::string& path) { return run_tool({"pdftotext", "-layout", path, "-"}).out; }

}  // namespace qlrpt::testing
