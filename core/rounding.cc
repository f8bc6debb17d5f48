/*
 * Finds a centred text's starting column, which can be negative when the text is wider than width.
 */
#include "core/rounding.h"

#include <cmath>

namespace qlrpt {

int centre_column(int width, std::size_t n) {
  return static_cast<int>(round_half_even((width - static_cast<double>(n)) / 2.0));
}

}  // namespace qlrpt
