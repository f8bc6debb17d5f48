// The period files: the transaction file "\GLTRAN" of the current period, one
// 54-byte record per journal line, and the control file "\GLTRAN.CTL", whose
// record 1 counts the transactions and holds the journal total and the
// reports' printed flags. A closed period nn keeps both as "\GLTRAN" + nn and
// "\GLTRAN" + nn + ".ctl" (nn two digits, 01 to 13).
//
// Transaction record, 54 bytes:
//   OFFSET  SIZE  FIELD   MEANING
//        0     4  JCODE   journal code, blank-padded; "PADJ" prior-period adjustment
//        4     6  TDATE   MMDDYY
//       10     5  REF     reference number
//       15    25  EXPL    explanation; may hold carriage returns
//       40     6  ACCTNO  account number; "*" marks a memo line
//       46     8  AMOUNT  IEEE double, little-endian; >= 0 debit, < 0 credit
//
// Control record (record 1 of a control file), 39 bytes:
//        0     2  TRANCOUNT   signed 16-bit, records in the transaction file
//        2     8  JRNLTOTAL   IEEE double, net total written by the journal
//       10    25  PRINTFLAGS  one position per report, "P" printed
//       35     4  CTLEXTRA    not interpreted; kept when record 1 is rewritten
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "data/fixed_record.h"

namespace qlrpt {

class RunContext;

inline constexpr std::string_view kTransactionFileName = "GLTRAN";
inline constexpr std::string_view kControlFileName = "GLTRAN.CTL";
inline constexpr std::size_t kTransactionRecordLength = 54;
inline constexpr std::size_t kControlRecordLength = 39;
inline constexpr std::size_t kPrintFlagsLength = 25;
// mark_printed and rewrite_control hold the control file under this number;
// no report opens a file of its own under it, so it never clashes with the
// report file (15, 16) or a report's data files.
inline constexpr int kControlUpdateFileNumber = 20;

// Positions of PRINTFLAGS set by the reports.
inline constexpr int kPrintedGrossProfit = 2;
inline constexpr int kPrintedStatements = 3;
inline constexpr int kPrintedLedger = 4;
inline constexpr int kPrintedJournal = 5;
inline constexpr int kPrintedTrialBalance = 8;

// The fiscal periods a client keeps files for: 12 or 13 a year.
inline constexpr int kFirstFiscalPeriod = 1;
inline constexpr int kLastFiscalPeriod = 13;
inline constexpr bool is_fiscal_period(int period) {
  return period >= kFirstFiscalPeriod && period <= kLastFiscalPeriod;
}

// "GLTRAN" + nn and "GLTRAN" + nn + ".ctl" of closed period nn.
std::string closed_transaction_file_name(int period);
std::string closed_control_file_name(int period);

class TransactionRecord : public FixedRecord<kTransactionRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  std::string JCODE() const { return text(0, 4); }
  std::string TDATE() const { return text(4, 6); }
  std::string REF() const { return text(10, 5); }
  std::string EXPL() const { return text(15, 25); }
  std::string ACCTNO() const { return text(40, 6); }
  double AMOUNT() const { return read_f64(bytes_, 46); }
  // ACCTNO without surrounding blanks is "*".
  bool is_memo() const;
  // The text fields as views into the record's own bytes, valid until the
  // record is assigned again: a listing reads them on every line without a
  // copy.
  std::string_view JCODE_view() const { return field(0, 4); }
  std::string_view TDATE_view() const { return field(4, 6); }
  std::string_view REF_view() const { return field(10, 5); }
  std::string_view EXPL_view() const { return field(15, 25); }
  std::string_view ACCTNO_view() const { return field(40, 6); }

  void set_JCODE(std::string_view t) { set_text(0, 4, t); }
  void set_TDATE(std::string_view t) { set_text(4, 6, t); }
  void set_REF(std::string_view t) { set_text(10, 5, t); }
  void set_EXPL(std::string_view t) { set_text(15, 25, t); }
  void set_ACCTNO(std::string_view t) { set_text(40, 6, t); }
  void set_AMOUNT(double amount) { write_f64(bytes_, 46, amount); }

 private:
  std::string_view field(std::size_t offset, std::size_t size) const {
    return std::string_view(bytes_).substr(offset, size);
  }
};

class ControlRecord : public FixedRecord<kControlRecordLength> {
 public:
  using FixedRecord::FixedRecord;

  int16_t TRANCOUNT() const { return read_le16(bytes_, 0); }
  double JRNLTOTAL() const { return read_f64(bytes_, 2); }
  std::string PRINTFLAGS() const { return text(10, kPrintFlagsLength); }
  std::string CTLEXTRA() const { return text(35, 4); }
  // Position p (1 to 25) of PRINTFLAGS is "P".
  bool is_printed(int p) const;

  void set_TRANCOUNT(int16_t n) { write_le16(bytes_, 0, n); }
  void set_JRNLTOTAL(double total) { write_f64(bytes_, 2, total); }
  void set_PRINTFLAGS(std::string_view t) { set_text(10, kPrintFlagsLength, t); }
  void set_CTLEXTRA(std::string_view t) { set_text(35, 4, t); }
  // Sets position p (1 to 25) of PRINTFLAGS to "P" and leaves every other
  // byte as it is, NULs included; any other p changes nothing.
  void set_printed(int p);
};

// Opens host_path as file_number with 39-byte records, reads record 1 and
// closes it. Copies JRNLTOTAL into CTLAMT and CTLEXTRA into CTLVAL4. A
// missing file reads as a zero record.
ControlRecord read_control(RunContext& ctx, int file_number, std::string_view host_path);

// Rewrites record 1 of the current period's control file: reads it (loading
// CTLAMT and CTLVAL4 as read), lets edit change the record and writes all 39
// bytes back, every byte that edit left alone exactly as read, and forces it
// to disk. A missing file is created and gets the zero record as edited.
// Returns the record as written.
ControlRecord rewrite_control(RunContext& ctx, std::string_view client_id,
                              const std::function<void(ControlRecord&)>& edit);

// Marks the report at position (1 to 25) printed, optionally replacing
// JRNLTOTAL; a position outside 1 to 25 rewrites the record unchanged.
void mark_printed(RunContext& ctx, std::string_view client_id, int position,
                  std::optional<double> new_jrnltotal = {});

}  // namespace qlrpt
