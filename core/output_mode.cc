/*
 * Sorts a mode text into its kind by exact, case-sensitive matches first, then by the looser
 * prefix and number tests; parse keeps the text unchanged beside the kind.
 */
#include "core/output_mode.h"

#include "core/host_text.h"

namespace qlrpt {

OutputKind classify_output_mode(std::string_view text) {
  if (text == "S") return OutputKind::kScreen;
  if (text == "P") return OutputKind::kPrinter;
  if (text == "PX") return OutputKind::kCollection;
  if (text == "FJP") return OutputKind::kOwnPrintFile;
  if (text == "X") return OutputKind::kCancelled;
  if (text == "C") return OutputKind::kCopy;
  if (text == "D") return OutputKind::kDisk;
  if (text == "V") return OutputKind::kVga;
  if (upper(text.substr(0, 3)) == "LPT") return OutputKind::kLinePrinter;
  // Reached only when no word matched: "2" and "1.5" are numeric, while "0" and the empty text
  // fall through to kOther.
  if (text_value(text) != 0) return OutputKind::kNumeric;
  return OutputKind::kOther;
}

OutputMode OutputMode::parse(std::string_view text) { return {std::string(text), classify_output_mode(text)}; }

}  // namespace qlrpt
