// The shared client profile loader and its two small helpers: LOADCLIENT
// fills the client profile of the run state from the client file, PERIOD13
// gives the fiscal period of a date for clients with thirteen four-week
// periods, CLEANTEXT strips NULs and blanks from the ends of a heading line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/client_reader.h"

namespace qlrpt {

class RunContext;

// Sets CLIENTNAME, CLIENTNAME2, CLIENTLINE3, CURDATE, FYEND and FIRSTINC from
// record 1 (only when the file holds a whole record 1), CLIENTLINE4,
// PERIODSPERYEAR and YTDOPT from record 2 (zeros when missing), and
// FISCALPER. Shows nothing and never stops the run: a file that cannot be
// opened reads as an empty one.
void LOADCLIENT(RunContext& ctx, std::string_view clientId);

// The client file as the reports without LOADCLIENT mostly take it:
// CLIENTNAME, CLIENTLINE3, CURDATE, FYEND (MMDD text, a "0" put in front of
// fewer than four digits), FIRSTINC and STMTTYPE from record 1 when the file
// holds a whole one, else left as they were; each report then takes what
// more it reads from the file, fills its own defaults and works out its own
// fiscal period. Failures reach whatever handler the caller armed.
struct ClientFields {
  bool record1 = false;  // record 1 was read
  int16_t periods_per_year = 12;  // record 2's code when 12 or 13, else 12
  ClientFile file;  // the records as read
};
ClientFields read_client_fields(RunContext& ctx, std::string_view clientId);

// The fiscal period of date (MMDDYY) counted back from FYEND in blocks of 28
// days; also stored in FISCALPER.
int16_t PERIOD13(RunContext& ctx, std::string_view date);

// s without NULs and then blanks at both ends, twice over; s is replaced by
// the result, which is also returned.
const std::string& CLEANTEXT(std::string& s);

}  // namespace qlrpt
