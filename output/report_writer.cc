/*
 * Centres text through tab(), so a line already past the column is ended first.
 */
#include "output/report_writer.h"


#include "core/rounding.h"

namespace qlrpt {

ReportWriter& ReportWriter::centred(std::string_view s, int width) {
  tab(centre_column(width, s.size()));
  return text(s);
}

}  // namespace qlrpt
