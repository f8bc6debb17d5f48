/*
 * Builds an error's message text once, and turns each raised failure into a throw or a mere record
 * by the armed count.
 */
#include "core/host_error.h"

namespace qlrpt {

HostError::HostError(ErrorNumber n, std::string detail)
    : number_(n), detail_(std::move(detail)) {
  what_ = "error " + std::to_string(static_cast<int>(n));
  if (!detail_.empty()) what_ += ": " + detail_;
}

void Failures::raise(ErrorNumber n, std::string detail) {
  // Stored before the throw, so last() names this error on both paths.
  last_ = static_cast<int>(n);
  if (armed_ > 0) throw HostError(n, std::move(detail));
}

}  // namespace qlrpt
