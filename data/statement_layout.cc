#include "data/statement_layout.h"

#include "core/host_text.h"
#include "data/chart_file.h"

namespace qlrpt {

std::string StatementLineRecord::line_text() const {
  std::string t = DESC() + DESCX();
  for (std::size_t i = 30; i < t.size(); ++i)
    if (static_cast<unsigned char>(t[i]) < 32) t[i] = ' ';
  return t;
}

bool StatementLineRecord::is_deleted() const { return rtrim(DESC()) == kDeletedDescription; }

}  // namespace qlrpt
