// The last-client file "DEFAULT.I" + set number, in the statement run's home
// directory: one text line naming the client of the last statement run, so
// that the host can offer it again.
//
//   "clientId" CR LF   (the client directory in double quotes)
#pragma once

#include <string_view>

#include "core/file_table.h"

namespace qlrpt {

// Writes the file at path whole, as every output file is written
// (core/output_file.h): an older, longer file leaves no tail, and a run that
// stops half-way leaves the old file as it was. file_number is used only
// when path names no file at all, to fail as the host's open does. Nothing
// is written while the table holds its writes back.
void write_last_client(FileTable& files, int file_number, std::string_view path, std::string_view client);

}  // namespace qlrpt
