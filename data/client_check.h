// The check of a client directory: every host file read through, as bytes, for
// what the reports would read without a word (a torn record, a count or an
// index that points past its file, a date that does not read), each finding
// with what the reports will do with it. The reports keep reading damaged
// files as the host does; the check only tells. It opens nothing for
// writing and creates nothing.
//
//   for (const ClientFinding& f : check_client_files(dir)) ...
//   findings_read_by(check_client_files(dir, "TB"), "TB")  // what a trial balance meets,
//                                                        // reading only the files it reads
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/file_table.h"

namespace qlrpt {

// The host files by what they hold, for the reports' sets of files.
enum class ClientFileKind {
  kClient,
  kChart,
  kChartIndex,
  kControl,             // GLTRAN.CTL
  kTransactions,        // GLTRAN
  kClosedControl,       // GLTRANnn.ctl
  kClosedTransactions,  // GLTRANnn
  kJournalDescriptions,
  kYtdDetail,
  kProfitCentreIndex,
  kProfitCentres,
  kStatementIndex,
  kStatementLayout,
};

struct ClientFinding {
  ClientFileKind kind = ClientFileKind::kClient;
  std::string file;       // the host's name of the file ("GLTRAN", "YTD03.fil")
  RecordNumber record = 0;  // from 1; 0 for the file as a whole
  // What was found and what the reports make of it. Either may quote host
  // bytes (an account number, a date) as stored: code page 437.
  std::string what;
  std::string effect;
};

// Every finding of the client directory dir (this machine's path), file by
// file in a fixed order. A file that is missing is not a finding: the reports
// read it as empty, as the host does. Given a report's code, only the files
// that report reads are read.
std::vector<ClientFinding> check_client_files(const std::string& dir, std::string_view code = {});

// "GLTRAN record 7: what (effect)", "COA.NDX: what (effect)" for the file as
// a whole; host bytes as stored, for the caller to decode.
std::string finding_text(const ClientFinding& finding);

// Six digits MMDDYY of a real day, the year by the host's century rule.
bool is_mmddyy(std::string_view date);

// Whether the report of code (a report-type code) reads files of this kind.
bool report_reads(std::string_view code, ClientFileKind kind);
// The findings that concern the files the report of code reads.
std::vector<ClientFinding> findings_read_by(const std::vector<ClientFinding>& findings, std::string_view code);

}  // namespace qlrpt
