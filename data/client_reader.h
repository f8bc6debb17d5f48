// The client file read once, as every report reads it: file number 1 opened
// for 151-byte records (a missing file is created empty, as every opening
// does), the records taken, the file closed. What a report makes of them,
// and the defaults it sets for what the file did not give, is a small
// function of its own beside it.
//
//   const ClientFile c = read_client_file(ctx.files(), client_path(clientId, kClientFileName));
//   if (c.whole_record1) st.CURDATE = c.record1.CURDATE();
//   if (st.CURDATE.empty()) st.CURDATE = "013199";
#pragma once

#include <string>

#include "core/file_table.h"
#include "data/client_file.h"

namespace qlrpt {

struct ClientFile {
  long long length = 0;        // bytes in the file
  bool whole_record1 = false;  // the file holds a whole record 1
  ClientRecord1 record1;       // zeros unless whole_record1
  ClientRecord2 record2;       // as far as the file holds it, zeros beyond
  // Longer than two records: records 3 and 4 hold the statements title.
  bool has_title = false;
  ClientTitleRecord title1;
  ClientTitleRecord title2;
};

// Failures of the opening reach whatever handler the caller armed.
ClientFile read_client_file(FileTable& files, const std::string& path);

}  // namespace qlrpt
