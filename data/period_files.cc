/*
 * Reads and updates the control record of a period and builds the names of closed period files.
 * Both ways of reading the record, read_control and rewrite_control, also copy its total and extra
 * bytes into the run state. mark_printed goes through rewrite_control, so it refreshes that state
 * too.
 */
#include "data/period_files.h"

#include "core/host_text.h"
#include "core/run_context.h"

namespace qlrpt {

namespace {

// Must agree with the offset in PRINTFLAGS(). Position 8 is byte 10 + 8 - 1 = 17.
constexpr std::size_t kPrintFlagsOffset = 10;

void load_control_values(RunContext& ctx, const ControlRecord& r) {
  ctx.state().CTLAMT = r.JRNLTOTAL();
  ctx.state().CTLVAL4 = r.CTLEXTRA();
}

}  // namespace

std::string closed_transaction_file_name(int period) {
  return std::string(kTransactionFileName) + two_digits(period);
}

std::string closed_control_file_name(int period) { return closed_transaction_file_name(period) + ".ctl"; }

bool TransactionRecord::is_memo() const { return trim(ACCTNO()) == "*"; }

bool ControlRecord::is_printed(int p) const {
  // The range test comes first because byte() does not check its offset; position 26 would land on
  // byte 35, the start of CTLEXTRA.
  return p >= 1 && p <= static_cast<int>(kPrintFlagsLength) && byte(kPrintFlagsOffset + static_cast<std::size_t>(p - 1)) == 'P';
}

void ControlRecord::set_printed(int p) {
  if (p >= 1 && p <= static_cast<int>(kPrintFlagsLength)) set_byte(kPrintFlagsOffset + static_cast<std::size_t>(p - 1), 'P');
}

ControlRecord read_control(RunContext& ctx, int file_number, std::string_view host_path) {
  FileTable& files = ctx.files();
  files.open_records(file_number, host_path, kControlRecordLength);
  const ControlRecord r(files.record(file_number, 1));
  files.close(file_number);
  load_control_values(ctx, r);
  return r;
}

ControlRecord rewrite_control(RunContext& ctx, std::string_view client_id,
                              const std::function<void(ControlRecord&)>& edit) {
  FileTable& files = ctx.files();
  constexpr int n = kControlUpdateFileNumber;
  files.open_records(n, client_path(client_id, kControlFileName), kControlRecordLength);
  ControlRecord r(files.record(n, 1));
  // Loaded before edit runs, so CTLAMT keeps the old total even when edit replaces JRNLTOTAL.
  load_control_values(ctx, r);
  edit(r);
  files.write_record(n, 1, r.bytes());
  // The printed mark and the journal total are the host's to rely on after
  // a power cut, like the year-to-date file they go with.
  files.sync(n);
  files.close(n);
  return r;
}

void mark_printed(RunContext& ctx, std::string_view client_id, int position, std::optional<double> new_jrnltotal) {
  rewrite_control(ctx, client_id, [&](ControlRecord& r) {
    r.set_printed(position);
    // Tests whether a total was passed, not its value, so a total of 0 is still written.
    if (new_jrnltotal) r.set_JRNLTOTAL(*new_jrnltotal);
  });
}

}  // namespace qlrpt
