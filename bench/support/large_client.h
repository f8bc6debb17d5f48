// Clients of the sizes the host's formats allow, for the benchmarks, and the
// measurements every report benchmark takes: a whole `ledgerly` process with
// its peak memory, and the I/O floor (reading the input files once and
// writing a file of the report's size).
#pragma once

#include <string>
#include <tuple>
#include <vector>

namespace qlrpt::bench {

// The largest count a 16-bit record number reaches.
inline constexpr int kMaxRecords = 32767;

// What a client has besides its chart and transactions.
struct ClientExtras {
  int profit_centres = 0;  // centres of ten sales and ten cost accounts each
  bool tax_codes = false;  // every chart record carries a tax code
  bool one_account = false;  // every transaction posted to the first posting account
  // A client of thirteen periods in its last one, with this many records in
  // each of YTD01.fil to YTD13.fil, spread over the posting accounts in
  // index order as the ledger writes them.
  int ytd_records = 0;
  bool operator<(const ClientExtras& o) const {
    return std::tie(profit_centres, tax_codes, one_account, ytd_records) <
           std::tie(o.profit_centres, o.tax_codes, o.one_account, o.ytd_records);
  }
};

struct LargeClient {
  std::string dir;
  std::vector<std::string> input_files;  // the files a report reads, this machine's paths
};

// A client of `accounts` chart records (a realistic mix: headings every 25
// accounts, about 2% deleted, about 10% with a zero balance, balance sheet
// and income statement accounts) and `transactions` current-period records
// in entries of three lines across several journals, sorted by nothing.
// Written once per size under the system's temporary folder and reused.
// With extras: profit centres over the income accounts (a heading every 50
// centres, a totals line every 100), and tax codes on forms, schedules and
// letter groups of lines.
const LargeClient& large_client(int accounts, int transactions, ClientExtras extras = {});

// Pairs of every paired benchmark: enough for a steady median on a busy
// machine, few enough to run all of them in minutes.
inline constexpr int kPairs = 21;

// The median of a list (0 when empty).
double median(std::vector<double> v);

struct ProcessRun {
  double seconds = 0;
  double cpu_seconds = 0;  // user and system: what the machine's other work barely moves
  long peak_rss_kib = 0;
  int status = -1;
};
// Runs build/ledgerly with args (stdout and stderr to /dev/null) and waits;
// time and memory as ledgerly_peak_rss measures them around the process.
// A report for the screen goes to a viewer that does nothing
// (ledgerly_static_start), started as ledgerly starts any viewer; one for
// the printer is not printed (LEDGERLY_PRINTER set empty).
ProcessRun run_ledgerly(const std::vector<std::string>& args);
// Runs another program of the build directory the same way.
ProcessRun run_build_program(const std::string& program, const std::vector<std::string>& args);

// Reads every file once, whole; the bytes read.
long long read_files_once(const std::vector<std::string>& paths);
// Writes bytes bytes to path in 80-byte lines with write(2).
void write_file_of_size(const std::string& path, long long bytes);
long long file_size(const std::string& path);
// The 64-bit FNV-1a hash of a file's bytes, in hex ("-" when it cannot be
// read): what a benchmark run wrote, compared between two builds.
std::string file_hash(const std::string& path);

}  // namespace qlrpt::bench
