// Every run state field as NAME=VALUE lines, for --show-state.
#pragma once

#include <iosfwd>

namespace qlrpt {

class RunContext;

// Texts with their unprintable bytes as \xHH escapes, numbers in decimal.
void show_state(const RunContext& ctx, std::ostream& out);

}  // namespace qlrpt
