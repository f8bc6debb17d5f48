/*
 * Makes the synthetic clients the benchmarks read, and starts and measures the programs they time.
 * large_client builds a client's folder once for each size and set of extras and hands out the
 * same one afterwards; numbers, texts and amounts follow from the index, with nothing random, so
 * repeated benchmarks read the same data. run_ledgerly sets the environment and goes through
 * run_build_program, which reads the measurements back from one fixed temporary file, so runs must
 * follow one another and not overlap. The remaining helpers do bare reads and writes in this
 * process, and summarise or identify results.
 */
#include "bench/support/large_client.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <tuple>
#include <stdexcept>

#include "testing/client_builder.h"
#include "core/host_text.h"

extern char** environ;

namespace qlrpt::bench {

namespace {

std::string account_number(int i) {
  // Balance sheet accounts from 1000, income statement accounts from 4000:
  // six characters, compared as text like the host does.
  char buf[16];
  // An index from 0 to 899,999 gives exactly six digits, so text order is index order (7 gives
  // "100007"). build relies on this when it compares a number with firstinc.
  std::snprintf(buf, sizeof buf, "%06d", 100000 + i);
  return buf;
}

// Tax codes of a realistic spread: two forms with lines in one group, and a
// schedule whose lines fall into letter groups.
std::string tax_code(int i) {
  static const char* const kCodes[] = {"1120  1A", "1120  13", "1120  26", "1125A  2", "L    A01",
                                       "L    A03", "L    B16", "L    C22", "SCH K 1B", "SCH KD04"};
  return kCodes[i % 10];
}

// Centre k takes ten sales accounts from the first half of the income
// accounts and ten cost accounts from the second, in turn.
void add_profit_centres(ClientBuilder& b, const std::vector<std::string>& income, int centres) {
  // With a single income account half would be 0, and the remainders below would divide by it.
  if (income.size() < 2) return;
  const std::size_t half = income.size() / 2;
  for (int k = 0; k < centres; ++k) {
    if (k % 50 == 0) b.profit_centre({.key = "H" + std::to_string(k), .description = "DIVISION " + std::to_string(k / 50 + 1), .type = "H"});
    ProfitCentreSpec p{.key = "C" + std::to_string(k), .description = "Profit centre " + std::to_string(k + 1), .type = "P"};
    for (std::size_t j = 0; j < 10; ++j) {
      // Counts the picks across all centres and wraps round within each half, so centres share
      // accounts on a small chart. 1,000 accounts leave 384 income accounts and a half of 192:
      // centre 20 starts at n = 200, with income[8] for sales and income[200] for costs.
      const std::size_t n = static_cast<std::size_t>(k) * 10 + j;
      p.sales.push_back(income[n % half]);
      p.costs.push_back(income[half + n % (income.size() - half)]);
    }
    b.profit_centre(std::move(p));
    if (k % 100 == 99) b.profit_centre({.key = "S" + std::to_string(k), .description = "SUBTOTAL", .type = "S"});
  }
}

LargeClient build(int accounts, int transactions, ClientExtras extras) {
  LargeClient c;
  // The sizes and extras go into the folder's name, so that clients of different shapes do not
  // overwrite each other: twenty accounts with 20 year-to-date records a period become
  // "ledgerly-bench-20-0-ytd20".
  std::string name = "ledgerly-bench-" + std::to_string(accounts) + "-" + std::to_string(transactions);
  if (extras.profit_centres > 0) name += "-gpa" + std::to_string(extras.profit_centres);
  if (extras.tax_codes) name += "-tax";
  if (extras.one_account) name += "-one";
  if (extras.ytd_records > 0) name += "-ytd" + std::to_string(extras.ytd_records);
  c.dir = (std::filesystem::temp_directory_path() / name).string();
  ClientBuilder b(c.dir);
  ClientProfileSpec p;
  p.name = "Benchmark Wholesale Supply Co.";
  p.name2 = "Northern Division";
  p.line3 = "1200 Industrial Parkway";
  p.line4 = "Springfield";
  p.curdate = extras.ytd_records > 0 ? "123126" : "113026";
  p.fyend = 1231;
  if (extras.ytd_records > 0) p.periods_code = 13;
  p.firstinc = account_number(accounts * 6 / 10);
  p.ytdopt = "A";
  b.profile(p);

  std::vector<std::string> posting;
  std::vector<std::string> income;
  for (int i = 0; i < accounts; ++i) {
    const std::string number = account_number(i);
    // Headings skip the rest of the loop and so enter neither posting nor income. Index 0 is one,
    // which makes 100001 the first posting account.
    if (i % 25 == 0) {
      b.account({.number = number, .description = "Section " + std::to_string(i / 25 + 1), .kind = "H",
                 .tax_code = extras.tax_codes ? tax_code(i) : ""});
      continue;
    }
    AccountSpec a;
    if (extras.tax_codes) a.tax_code = tax_code(i);
    a.number = number;
    a.description = (i % 50 == 7) ? "***DELETED***" : "Account " + std::to_string(i) + " general ledger";
    a.ytd_flag = i % 3 == 0 ? "Y" : "";
    if (i % 10 != 3) {
      // Spreads the amounts from 10.00 to 1,009.99 by index: account 1 gets 79.19 + 10 = 89.19,
      // brought forward as -89.19 because the index is odd, while its current posting stays
      // positive at 8.919.
      const double base = static_cast<double>((static_cast<long long>(i) * 7919) % 100000) / 100.0 + 10;
      // The same balance brought forward into every period of the year.
      a.balfwd.fill((i % 2 == 0) ? base : -base);
      a.curpost = {base / 10, 0, 0};
    }
    // Deleted accounts get no transactions, but those in the income range still go into income and
    // so can belong to a profit centre.
    if (a.description != "***DELETED***") posting.push_back(number);
    if (number > p.firstinc) income.push_back(number);
    b.account(a);
  }

  // Record t of a period: entries of three lines across several journals.
  const auto transaction = [](int t, const std::string& account, const std::string& month) {
    static const char* kJournals[] = {"CD", "CR", "GJ", "SJ", "PJ"};
    // Three consecutive values of t form an entry that sums to zero: 3, 4 and 5 are entry 1, with
    // 1.31, 1.31 and -2.62. A count that three does not divide, such as 32,767, leaves the last
    // entry incomplete and out of balance.
    const int entry = t / 3;
    TransactionSpec s;
    s.jcode = kJournals[entry % 5];
    // Days run from 1 to 28 only, so the date exists in whichever month is passed.
    s.date = month + two_digits(1 + entry % 28) + "26";
    s.ref = std::to_string(10000 + entry % 90000).substr(0, 5);
    s.expl = "Entry " + std::to_string(entry) + " line " + std::to_string(t % 3);
    s.account = account;
    const double amount = static_cast<double>((static_cast<long long>(entry) * 31) % 50000) / 100.0 + 1;
    s.amount = t % 3 == 2 ? -2 * amount : amount;
    return s;
  };
  std::vector<TransactionSpec> ts;
  for (int t = 0; t < transactions; ++t) {
    // 104729 is prime, so with fewer posting accounts than that, each is reached once before one
    // repeats, in scattered order. Of twenty accounts 18 take postings, and t = 1 lands on index
    // 5. A chart without posting accounts falls back to "*".
    const std::string account = posting.empty()       ? "*"
                                : extras.one_account ? posting.front()
                                                      : posting[(static_cast<std::size_t>(t) * 104729u) % posting.size()];
    ts.push_back(transaction(t, account, "11"));
  }
  b.transactions(std::move(ts));
  for (int period = 1; period <= 13 && extras.ytd_records > 0 && !posting.empty(); ++period) {
    std::vector<TransactionSpec> detail;
    for (int t = 0; t < extras.ytd_records; ++t) {
      // Unlike the current period, this detail runs in account order, spread evenly over the
      // chart: with 18 posting accounts and 20 records, t = 0 and 1 give index 0 and t = 19 gives
      // 17, the last.
      const auto k = static_cast<std::size_t>(static_cast<long long>(t) * static_cast<long long>(posting.size()) / extras.ytd_records);
      // Fits 13 periods into 12 months by integer division: periods 1 and 2 both fall in month 01,
      // period 3 in 02 and period 13 in 12.
      detail.push_back(transaction(t, posting[k], two_digits(1 + (period - 1) * 12 / 13)));
    }
    b.ytd_detail(period, std::move(detail));
  }
  b.journal_description("CD", "Cash Disbursements");
  b.journal_description("CR", "Cash Receipts");
  b.journal_description("GJ", "General Journal");
  b.journal_description("SJ", "Sales Journal");
  b.journal_description("PJ", "Purchases Journal");
  add_profit_centres(b, income, extras.profit_centres);
  b.write();
  for (const char* file : {"CLIENT", "GLCOA", "COA.NDX", "GLTRAN", "GLTRAN.CTL", "QLJDESC"})
    c.input_files.push_back(c.dir + "/" + file);
  if (extras.profit_centres > 0)
    for (const char* file : {"QLGPA.IDX", "QLGPA.FIL"}) c.input_files.push_back(c.dir + "/" + file);
  if (extras.ytd_records > 0)
    for (int period = 1; period <= 13; ++period) c.input_files.push_back(c.dir + "/YTD" + two_digits(period) + ".fil");
  return c;
}

}  // namespace

const LargeClient& large_client(int accounts, int transactions, ClientExtras extras) {
  static std::map<std::tuple<int, int, ClientExtras>, std::unique_ptr<LargeClient>> made;
  auto& slot = made[{accounts, transactions, extras}];
  // The slot is filled only after build returns, so if build throws, the next call with the same
  // key tries again. References handed out earlier stay valid as further clients are added.
  if (!slot) slot = std::make_unique<LargeClient>(build(accounts, transactions, extras));
  return *slot;
}

// Takes a copy, so sorting leaves the caller's list in the order of its runs. An even count
// averages the middle two (1, 2, 3, 4 give 2.5), and an empty list gives 0.
double median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const std::size_t m = v.size() / 2;
  return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

ProcessRun run_ledgerly(const std::vector<std::string>& args) {
  // The viewer a report on the screen is handed to: a program that does
  // nothing, so that the run is the report's own (without one, and without a
  // terminal, ledgerly would render the report as text on its output).
  ::setenv("LEDGERLY_VIEWER", (std::string(LEDGERLY_BUILD_DIR) + "/ledgerly_static_start").c_str(), 1);
  // A report for the printer is written and not printed.
  ::setenv("LEDGERLY_PRINTER", "", 1);
  // The variables above are set in this process's own environment, reach the program through
  // environ, and stay set for later runs.
  return run_build_program("ledgerly", args);
}

ProcessRun run_build_program(const std::string& program, const std::vector<std::string>& args) {
  // Started through the small ledgerly_peak_rss, which reports the peak
  // memory of the program alone (see bench/peak_rss.c) and its time on its
  // standard output.
  std::vector<std::string> argv{std::string(LEDGERLY_BUILD_DIR) + "/ledgerly_peak_rss",
                                std::string(LEDGERLY_BUILD_DIR) + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<char*> cargs;
  // These pointers lead into argv's strings, so argv must not change until the spawn is done.
  for (auto& a : argv) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  const std::string rss_file = (std::filesystem::temp_directory_path() / "ledgerly-bench-rss").string();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, rss_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ProcessRun run;
  pid_t pid = 0;
  if (posix_spawn(&pid, cargs[0], &actions, nullptr, cargs.data(), environ) == 0) {
    int status = 0;
    // A program killed by a signal shows up here as 127, the status ledgerly_peak_rss returns for
    // it; -1 means that ledgerly_peak_rss itself did not exit normally.
    if (::waitpid(pid, &status, 0) == pid) run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  if (std::FILE* f = std::fopen(rss_file.c_str(), "r")) {
    // The order must match the printf in bench/peak_rss.c: KiB, wall seconds, CPU seconds. Fewer
    // than three values mark the run as failed, even if its exit status was 0.
    if (std::fscanf(f, "%ld %lf %lf", &run.peak_rss_kib, &run.seconds, &run.cpu_seconds) != 3) run.status = -1;
    std::fclose(f);
  }
  return run;
}

long long read_files_once(const std::vector<std::string>& paths) {
  long long total = 0;
  std::vector<char> buf(1 << 20);
  for (const std::string& p : paths) {
    const int fd = ::open(p.c_str(), O_RDONLY);
    if (fd < 0) continue;
    // Both the end of the file and a read error end the loop; the total counts what was read until
    // then.
    for (ssize_t r; (r = ::read(fd, buf.data(), buf.size())) > 0;) total += r;
    ::close(fd);
  }
  return total;
}

void write_file_of_size(const std::string& path, long long bytes) {
  // The chunk is 1,048,560 bytes, the most whole 80-byte lines that fit in 1 MiB. A file of
  // 2,000,000 bytes takes one full chunk and then 951,440 bytes, if no write comes up short.
  constexpr std::size_t kLine = 80, kChunk = kLine * 13107;
  static const std::string chunk = [] {
    std::string s;
    while (s.size() < kChunk) s += std::string(kLine - 2, 'x') + "\r\n";
    return s;
  }();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot write " + path);
  for (long long left = bytes; left > 0;) {
    const ssize_t w = ::write(fd, chunk.data(), static_cast<std::size_t>(std::min<long long>(left, kChunk)));
    if (w <= 0) break;
    left -= w;
  }
  ::close(fd);
}

std::string file_hash(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return "-";
  // 64-bit FNV-1a: xor with the byte, then multiply, wrapping at 64 bits. The buffer is unsigned
  // so that bytes above 127 are not sign-extended into the upper bits of the hash.
  std::uint64_t h = 0xcbf29ce484222325ULL;
  unsigned char buf[1 << 16];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
    for (std::size_t i = 0; i < n; ++i) h = (h ^ buf[i]) * 0x100000001b3ULL;
  std::fclose(f);
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

long long file_size(const std::string& path) {
  struct stat st{};
  // A missing file counts as 0 bytes, so callers cannot tell it from an empty one.
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : 0;
}

}  // namespace qlrpt::bench
