#include "cli/state_listing.h"

#include <ostream>

#include "cli/escapes.h"
#include "core/run_context.h"
#include "core/run_state.h"

namespace qlrpt {

void show_state(const RunContext& ctx, std::ostream& out) {
  for (const RunStateField& f : run_state_fields()) out << f.name << '=' << escape_bytes(field_text(ctx.state(), f)) << '\n';
}

}  // namespace qlrpt
