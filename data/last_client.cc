/*
 * Writes the client name as one quoted line ended by CR LF, in a single write.
 */
#include "data/last_client.h"

#include <string>

namespace qlrpt {

void write_last_client(FileTable& files, int number, std::string_view path, std::string_view client) {
  files.open_output(number, path);
  std::string line = "\"";
  line += client;
  line += "\"\r\n";
  files.write(number, line);
  files.close(number);
}

}  // namespace qlrpt
