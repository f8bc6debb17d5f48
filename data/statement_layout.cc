#include "data/statement_layout.h"

#include "data/chart_file.h"

namespace qlrpt {

void StatementLineRecord::line_text_into(std::string& t) const {
  t.assign(bytes_, 6, 30);
  t.append(bytes_, 56, 5);
  for (std::size_t i = 30; i < t.size(); ++i)
    if (static_cast<unsigned char>(t[i]) < 32) t[i] = ' ';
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
