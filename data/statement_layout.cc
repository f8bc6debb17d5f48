/*
 * Joins the two separate text fields of a statement line into 35 characters and recognises lines
 * marked deleted.
 */
#include "data/statement_layout.h"

#include <cstring>

#include "data/chart_file.h"

namespace qlrpt {

void StatementLineRecord::line_text_into(std::string& t) const {
  t.resize(kStatementTextLength);
  char* const p = t.data();
  std::memcpy(p, bytes_.data() + 6, 30);
  for (std::size_t i = 0; i < 5; ++i) {
    const char c = bytes_[56 + i];
    // The cast keeps bytes of 128 and above, negative where char is signed, from being blanked.
    p[30 + i] = static_cast<unsigned char>(c) < 32 ? ' ' : c;
  }
}

std::string StatementLineRecord::line_text() const {
  std::string t;
  line_text_into(t);
  return t;
}

bool StatementLineRecord::is_deleted() const {
  if (bytes_[6] != kDeletedDescription[0]) return false;  // most lines, at once
  std::string_view desc(bytes_.data() + 6, 30);
  while (!desc.empty() && desc.back() == ' ') desc.remove_suffix(1);
  return desc == kDeletedDescription;
}

}  // namespace qlrpt
