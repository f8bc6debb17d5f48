// The financial statements: PRTCIPX prints a client's statement line by line
// from its layout file, with a page heading (client, title, period caption,
// column headings), a footer on printed pages, the statement's printed mark
// in the period control record, the last-client file and the delivery.
#pragma once

#include <string>

namespace qlrpt {

class RunContext;

// clientId is the client directory; outMode "S" writes the report file the
// caller opened in screen form and shows it in the viewer, "P" prints it,
// "PX" appends the statement (type "1") to QLFS.DSK and delivers nothing;
// any other mode writes the open report file in printer form and delivers
// nothing. An empty clientId or "A" does nothing at all. Neither text is
// changed; the messages are the ones the host knows ("No CIP Records to
// print", "Warning: Number of yearly periods incorrect", and the numbered
// failures with " -- Hit <RETURN> to exit ").
void PRTCIPX(RunContext& ctx, std::string& clientId, std::string& outMode);

}  // namespace qlrpt
