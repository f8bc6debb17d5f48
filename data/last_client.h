// The last-client file "DEFAULT.I" + set number, in the statement run's home
// directory: one text line naming the client of the last statement run, so
// that the host can offer it again.
//
//   "clientId" CR LF   (the client directory in double quotes)
#pragma once

#include <string_view>

#include "core/file_table.h"

namespace qlrpt {

// Writes the file at path whole as file_number, under a temporary name
// beside it (path + "." + process id + "." + count + ".tmp"), and renames it
// over the old file: an older, longer file leaves no tail, and a run that
// stops half-way leaves the old file as it was.
void write_last_client(FileTable& files, int file_number, std::string_view path, std::string_view client);

}  // namespace qlrpt
