// The rule characters of the two page forms: the screen's "-" and "=", and
// the printer's box-drawing lines, which every printed report sets itself.
#pragma once

#include <string>

#include "core/run_state.h"
#include "output/printer_codes.h"

namespace qlrpt {

// The screen's single and double rules.
inline void use_screen_rules(RunState& s) {
  s.RULE1 = std::string(codes::kScreenRule1);
  s.RULE2 = std::string(codes::kScreenRule2);
}

// The printer's single and double box-drawing rules.
inline void use_printer_rules(RunState& s) {
  s.RULE1 = std::string(codes::kPrinterRule1);
  s.RULE2 = std::string(codes::kPrinterRule2);
}

}  // namespace qlrpt
