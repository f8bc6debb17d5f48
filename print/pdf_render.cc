/*
 * Finds a paper size by exact match on a lowercased copy of its name.
 */
#include "print/pdf_render.h"

#include <string>

namespace qlrpt::print {

std::optional<Paper> paper_named(std::string_view name) {
  std::string lower(name);
  // Folds only A to Z, whatever the locale: "A4" becomes "a4".
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (lower == "letter") return Paper::kLetter;
  if (lower == "a4") return Paper::kA4;
  return std::nullopt;
}

}  // namespace qlrpt::print
