/*
 * Lists the print service's destinations, looks one up and sends it jobs. Each request opens its
 * own connection, which closes itself on return, and nothing is kept between calls. Failures come
 * back as text, so a caller checks that the error is empty before it relies on the name or the
 * list.
 */
#include "platform/cups_printing.h"

#include <cups/cups.h>

#include <memory>

namespace qlrpt {

namespace {

using Connection = std::unique_ptr<http_t, decltype(&httpClose)>;

// A connection to the print service, or null with the reason. libcups
// would otherwise report a server it cannot reach as a printer it cannot find.
Connection connect(std::string& error) {
  // The attempt ends after 10000 milliseconds, so an unreachable server delays the caller but does
  // not hang it.
  Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 10000, nullptr),
                  httpClose);
  if (!http) error = std::string("the print service (CUPS) at ") + cupsServer() + " cannot be reached";
  return http;
}

}  // namespace

CupsDestinations cups_destinations() {
  CupsDestinations out;
  const Connection http = connect(out.error);
  if (!http) return out;
  cups_dest_t* dests = nullptr;
  const int n = cupsGetDests2(http.get(), &dests);
  // An instance is a saved set of options for a printer that has its own entry, so listing it
  // would repeat the name.
  for (int i = 0; i < n; ++i)
    if (!dests[i].instance) out.list.push_back({dests[i].name, dests[i].is_default != 0});
  cupsFreeDests(n, dests);
  return out;
}

std::vector<PrinterDestination> cups_printer_destinations() {
  return print::printer_list(cups_destinations().list).entries;
}

CupsLookup find_cups_destination(std::string_view name) {
  CupsLookup out;
  const Connection http = connect(out.error);
  if (!http) return out;
  const std::string wanted(name);
  // A null name makes libcups look for the default destination.
  cups_dest_t* dest = cupsGetNamedDest(http.get(), wanted.empty() ? nullptr : wanted.c_str(), nullptr);
  if (dest) {
    out.name = dest->name;
    cupsFreeDests(1, dest);
  } else if (wanted.empty()) {
    out.error = "no default printer is set up in CUPS";
  } else {
    out.error = "there is no printer \"" + wanted + "\" in CUPS";
  }
  return out;
}

std::string submit_cups_job(std::string_view destination, std::string_view title, bool raw, std::string_view bytes) {
  std::string error;
  const Connection http = connect(error);
  if (!http) return error;
  const std::string dest(destination), job_title(title);
  const char* format = raw ? CUPS_FORMAT_RAW : CUPS_FORMAT_PDF;
  const int job = cupsCreateJob(http.get(), dest.c_str(), job_title.c_str(), 0, nullptr);
  if (job == 0) return "the printer \"" + dest + "\" refused the job: " + cupsLastErrorString();
  // From here on the job exists in CUPS, so a step that fails has to cancel it or it would be left
  // without its document.
  const auto failed = [&](const char* what) {
    // The reason is put together before the cancel, which is a request of its own and can replace
    // the last error.
    const std::string reason = "the job for \"" + dest + "\" " + what + ": " + cupsLastErrorString();
    cupsCancelJob2(http.get(), dest.c_str(), job, 0);
    return reason;
  };
  if (cupsStartDocument(http.get(), dest.c_str(), job, job_title.c_str(), format, 1) != HTTP_STATUS_CONTINUE)
    return failed("could not be started");
  if (!bytes.empty() && cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) != HTTP_STATUS_CONTINUE)
    return failed("could not be sent");
  // Statuses up to this one are all forms of success, some with a warning, so only a greater one
  // is a refusal.
  if (cupsFinishDocument(http.get(), dest.c_str()) > IPP_STATUS_OK_EVENTS_COMPLETE) return failed("was refused");
  return {};
}

}  // namespace qlrpt
