// The last-client file "DEFAULT.I" + set number, in the statement run's home
// directory: one text line naming the client of the last statement run, so
// that the host can offer it again.
//
//   "clientId" CR LF   (the client directory in double quotes)
#pragma once

#include <string_view>

#include "core/file_table.h"

namespace qlrpt {

// Writes the file at path from the start (an older, longer file leaves no
// tail) as file_number and closes it.
void write_last_client(FileTable& files, int file_number, std::string_view path, std::string_view client);

}  // namespace qlrpt
