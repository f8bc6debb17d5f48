// Writes the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/):
// the demo client and small fixtures of the client builder, each with the
// output modes and run state its entry reads. Run again when the input
// format changes: make_seeds tests/fuzz/corpus
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/demo_client.h"
#include "core/run_state.h"
#include "testing/client_builder.h"
#include "tests/fuzz/fuzz_input.h"

namespace fs = std::filesystem;
using qlrpt::fuzz::EntryCall;

namespace {

// Looks the index up by name, so the seeds follow the table when they are written again after it
// changes. An unknown name throws, which ends the program, since main() catches nothing.
std::size_t field(std::string_view name) {
  const auto fields = qlrpt::run_state_fields();
  for (std::size_t i = 0; i < fields.size(); ++i)
    if (fields[i].name == name) return i;
  throw std::runtime_error("no run state field " + std::string(name));
}

// The files of a client directory, those named in keep (any when empty).
std::vector<std::pair<std::string, std::string>> files_of(const fs::path& dir, const std::set<std::string>& keep) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    // A name in keep that the client lacks is passed over without an error, so one set can serve
    // both clients.
    if (!keep.empty() && !keep.count(name)) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    // For an empty file this sets the failbit of s, but s.str() still gives the empty text that is
    // wanted.
    s << in.rdbuf();
    files.emplace_back(name, s.str());
  }
  // A directory is listed in no fixed order; sorting makes equal files give equal seed bytes.
  std::sort(files.begin(), files.end());
  return files;
}

// A small client: two accounts, a memo line, a prior-period adjustment, a
// closed period 10 and a year-to-date option.
void small_client(const fs::path& dir) {
  qlrpt::ClientBuilder b(dir.string());
  b.profile({.name = "Seed Ltd", .name2 = "Branch", .line3 = "Street", .line4 = "Town", .curdate = "113026", .ytdopt = "S"});
  // The opening balances of 100 and -100 cancel, and so do the two CR lines of 10 and -10. The
  // PADJ line of 5 and the closed period's line of 1 have no counterpart. One explanation ends in
  // a carriage return, and the memo line has "*" for its account.
  b.account({.number = "1010", .description = "Cash", .ytd_flag = "Y", .balfwd = {100}})
      .account({.number = "4010", .description = "Sales", .balfwd = {-100}})
      .transactions({{.jcode = "CR", .date = "110226", .ref = "1", .expl = "Sale\r", .account = "1010", .amount = 10},
                     {.jcode = "CR", .date = "110226", .ref = "1", .expl = "Sale", .account = "4010", .amount = -10},
                     {.jcode = "GJ", .date = "110326", .ref = "2", .expl = "A memo", .account = "*"},
                     {.jcode = "PADJ", .date = "100326", .ref = "3", .expl = "Prior", .account = "1010", .amount = 5}})
      .closed_period(10, {{.jcode = "GJ", .date = "103126", .ref = "9", .expl = "Closed", .account = "1010", .amount = 1}})
      .journal_description("CR", "Cash Receipts")
      .post_transactions()
      .write();
}

// The call passes through encode(), so its limits hold for seeds too: texts end at 255 bytes and
// files at 65535. A seed of the same name is replaced.
void write_seed(const fs::path& dir, const std::string& name, const EntryCall& call) {
  fs::create_directories(dir);
  std::ofstream(dir / name, std::ios::binary) << qlrpt::fuzz::encode(call);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_seeds CORPUS_DIR\n";
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path work = fs::temp_directory_path() / "ledgerly-seeds";
  // Clears what an interrupted run may have left, so that no stale file gets into a seed.
  fs::remove_all(work);
  qlrpt::write_demo_client((work / "demo").string());
  small_client(work / "small");

  // Each set limits a seed to the files listed for its target, which keeps the seed small and
  // leaves more of the fuzzer's changes to fall on bytes that matter.
  const std::set<std::string> journal_files = {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLTRAN10", "GLTRAN10.ctl", "QLJDESC"};
  const std::set<std::string> ledger_files = {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLCOA", "COA.NDX", "YTD11.fil"};
  const std::set<std::string> tb_files = {"CLIENT", "GLTRAN.CTL", "GLCOA", "COA.NDX"};
  const std::set<std::string> books_files = {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLTRAN10", "GLTRAN10.ctl", "GLCOA",
                                             "COA.NDX", "YTD01.fil", "YTD05.fil"};
  struct Client { const char* name; fs::path dir; };
  const Client clients[] = {{"demo", work / "demo"}, {"small", work / "small"}};

  // Every client gives each target below its own seeds, in a directory named for the target; the
  // file name joins the client and the values that vary.
  for (const Client& c : clients) {
    // The mode stays at its default, because the journal target ignores it and writes all formats.
    EntryCall books;
    books.files = files_of(c.dir, books_files);
    write_seed(out / "books_journal", c.name, books);
    for (const char* mode : {"S", "P", "PX", "FJP", "X"}) {
      EntryCall j;
      j.mode = mode;
      j.files = files_of(c.dir, journal_files);
      // The mode is given twice, as the entry's argument and as PRTDEST in the run state.
      j.fields = {{field("RECFROM"), "1"}, {field("RECTO"), "0"}, {field("JRNLSORT"), "N"}, {field("PRTDEST"), mode}};
      write_seed(out / "journal", std::string(c.name) + "-" + mode, j);
      EntryCall sorted = j;
      // JRNLSORT is now in the list twice. set_fields() applies the list in order, so "E" is set
      // after "N".
      sorted.fields.push_back({field("JRNLSORT"), "E"});
      sorted.fields.push_back({field("RPTDATE"), "103126"});  // the closed period
      write_seed(out / "journal", std::string(c.name) + "-" + mode + "-sorted-closed", sorted);

      // Ledger seeds take the same modes but their own files, and set the two rule fields to
      // different characters.
      EntryCall l;
      l.mode = mode;
      l.files = files_of(c.dir, ledger_files);
      l.fields = {{field("PRTDEST"), mode}, {field("RULE1"), "-"}, {field("RULE2"), "="}};
      write_seed(out / "ledger", std::string(c.name) + "-" + mode, l);
    }
    for (const char* mode : {"S", "P", "PX", "X"}) {
      EntryCall g;
      g.mode = mode;
      g.files = files_of(c.dir, {"CLIENT", "GLTRAN.CTL", "GLCOA", "COA.NDX", "QLGPA.FIL", "QLGPA.IDX"});
      write_seed(out / "gross_profit", std::string(c.name) + "-" + mode, g);
      // Copies the gross profit call for its mode; files and fields are then replaced, which
      // leaves the seed already written as it was.
      EntryCall st = g;
      st.files = files_of(c.dir, {"CLIENT", "GLTRAN.CTL", "GLCOA", "COA.NDX", "QLCIP", "CIP.NDX", "QLCONFIG.F1"});
      // The string_view makes this compare text and not pointers. "P" gives type 2; "S", "PX" and
      // "X" give type 1.
      st.fields = {{field("STMTTYPE"), mode == std::string_view("P") ? "2" : "1"}, {field("LEDGOPT"), "1"}};
      write_seed(out / "statements", std::string(c.name) + "-" + mode, st);
    }
    // For the small client these are its two accounts, no account at all, and a number it does not
    // have.
    for (const char* account : {"1010", "4010", "", "9999"}) {
      EntryCall d;
      d.mode = account;
      d.files = files_of(c.dir, {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLCOA", "COA.NDX"});
      d.fields = {{field("RPTDATE"), account}};
      // An empty account is spelled out, giving "small-empty" and not a name that ends in a dash.
      write_seed(out / "account_detail", std::string(c.name) + "-" + (*account ? account : "empty"), d);
    }
    for (const char* mode : {"S", "P", "C", "D"}) {
      for (const char* scope : {"A", "O"}) {
        EntryCall y;
        y.mode = mode;
        // The empty set takes every file, and the filter below then keeps the YTD files by prefix,
        // which a set of exact names could not do.
        y.files = files_of(c.dir, {});
        std::erase_if(y.files, [](const auto& f) { return !f.first.starts_with("YTD") && f.first != "CLIENT" &&
                                                          f.first != "GLCOA" && f.first != "COA.NDX"; });
        y.fields = {{field("YTDSCOPE"), scope}, {field("YTDACCT"), "1010"}, {field("PRTDEST"), mode}};
        write_seed(out / "ytd_report", std::string(c.name) + "-" + mode + "-" + scope, y);
      }
    }
    for (const char* date : {"", "113026", "12/31/26"}) {
      // The tax summary takes its report date through the mode.
      EntryCall t;
      t.mode = date;
      t.files = files_of(c.dir, {"CLIENT", "GLTRAN.CTL", "GLCOA", "COA.NDX"});
      t.fields = {{field("RPTTYPE"), "TAXSUM"}, {field("PRTDEST"), "S"}};
      std::string name = *date ? date : "empty";
      // A slash would split the file name into directories: "12/31/26" becomes "12-31-26".
      std::replace(name.begin(), name.end(), '/', '-');
      write_seed(out / "tax_summary", std::string(c.name) + "-" + name, t);
    }
    for (const char* mode : {"S", "P", "V"}) {
      EntryCall t;
      t.mode = mode;
      t.files = files_of(c.dir, tb_files);
      // The run state repeats the mode as PRTDEST and gives BLANKLINES and PRTZERO fixed values.
      t.fields = {{field("PRTDEST"), mode}, {field("BLANKLINES"), "2"}, {field("PRTZERO"), "N"}};
      write_seed(out / "trial_balance", std::string(c.name) + "-" + mode, t);
    }
    const bool demo = std::string_view(c.name) == "demo";
    for (const char* type : {"JRNL", "LEDG", "TB", "DET", "YTD", "GPA", "CIP", "TAXSUM", "ZZ"}) {
      for (const char* mode : {"S", "", "LPT1", "2"}) {
        // Nine types in four modes make 36 seeds for the small client, but only nine for the demo.
        if (demo && std::string_view(mode) != "S") continue;  // the demo once per type: it is large
        EntryCall r;
        r.mode = mode;
        r.report_type = type;
        r.option = 7;
        r.files = files_of(c.dir, {});
        // Drops YTD01 to YTD09 from the demo to save space; YTD10 and later stay.
        if (demo) std::erase_if(r.files, [](const auto& f) { return f.first.starts_with("YTD0"); });
        write_seed(out / "report_request", std::string(c.name) + "-" + type + "-" + (*mode ? mode : "empty"), r);
      }
    }
  }
  // The C interface: a request and then a report of its own, or two reports;
  // printing to a PDF, through the map, and to nowhere.
  struct Pair {
    const char* name;
    // Entry numbers as call() in the C interface target takes them, modulo 10. They must change
    // together with its cases.
    uint8_t first, second;
    const char* type;
    const char* mode;
    // An index into printers below, so the order of that table matters.
    int printer;
  };
  // In "ytd-then-date", 8 runs LEDYD and 9 then runs FILEDATETIME, with the type "YTD*" as its
  // pattern and the mode as the variable for the date.
  const Pair pairs[] = {{"request-tb", 0, 1, "TB", "P", 0},          {"request-jrnl", 0, 2, "JRNL", "P", 1},
                        {"request-ledg", 0, 3, "LEDG", "S", 2},      {"request-gpa", 0, 4, "GPA", "P", 0},
                        {"tax-twice", 5, 5, "TAXSUM", "113026", 2}, {"request-cip", 0, 6, "CIP", "P", 1},
                        {"det-det", 7, 7, "DET", "1010", 0},         {"ytd-then-date", 8, 9, "YTD*", "S", 2},
                        {"tb-printed", 1, 1, "TB", "P", 3},          {"request-ytd", 0, 8, "YTD", "P", 0}};
  // Printing to a PDF through the map (field 3 the driver's name), to a
  // named PDF, to nowhere, and to a print service that is not there.
  const std::pair<const char*, const char*> printers[] = {
      {"x*LPT1:*EPSON*N", "LPT1=PDF"}, {"x*PDF*tb.pdf", ""}, {"", ""}, {"x*LPT1:*EPSON*N", "LPT1=epson:raw"}};
  for (const Pair& p : pairs) {
    EntryCall c;
    c.entries = {p.first, p.second};
    c.report_type = p.type;
    c.mode = p.mode;
    c.option = 1;
    c.files = files_of(work / "small", {});
    const auto& [choice, map] = printers[p.printer];
    // An empty choice leaves the printer unset, so no 'P' chunk is written and the target removes
    // LEDGERLY_PRINTER from the environment instead of setting it to an empty text.
    if (*choice) c.printer = choice;
    c.printer_map = map;
    write_seed(out / "c_api", p.name, c);
  }

  // FILEDATETIME: a pattern, then another with the date the first left.
  const std::pair<const char*, const char*> patterns[] = {
      {"*", "GLTRAN*"}, {"?LIENT", "nothing*"}, {"glcoa", "*.fil"}, {"YTD1?.FIL", "*.*"}, {"", "CLIENT"}};
  // The first pattern travels as the mode and the second as the report type, which is how the
  // target reads them. For "*" with files present the target aborts if no date comes back.
  for (const auto& [first, second] : patterns) {
    EntryCall c;
    c.mode = first;
    c.report_type = second;
    c.files = files_of(work / "small", {"CLIENT", "GLTRAN", "GLTRAN.CTL", "GLCOA", "YTD11.fil"});
    std::string name = std::string(*first ? first : "empty") + "-" + second;
    // Keeps wildcards out of the file names: "?LIENT" with "nothing*" becomes "QLIENT-nothingS".
    std::replace(name.begin(), name.end(), '*', 'S');
    std::replace(name.begin(), name.end(), '?', 'Q');
    write_seed(out / "file_date", name, c);
  }

  // Report files: some of the reviewed reports, each drawn with the first
  // byte's options (0xFF also prints to a PDF file).
  const fs::path golden = out / ".." / ".." / "golden";
  // The reports are looked for two levels above the corpus directory, so the argument has to be
  // tests/fuzz/corpus for tests/golden to be found.
  const char* reports[] = {"gross_profit/percentages_screen.txt", "gross_profit/demo_printed.txt",
                           "trial_balance/blank_lines_printed.txt", "statements/pitch12_printed.txt",
                           "tax_summary/first_period_printed.txt", "journal/memo_lines.txt",
                           "account_detail/no_transactions.txt", "ledger/caution.txt"};
  unsigned char option = 0;
  for (const char* report : reports) {
    std::ifstream in(golden / report, std::ios::binary);
    // A report that cannot be opened gives no seed and does not advance the option.
    if (!in) continue;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string name = report;
    std::replace(name.begin(), name.end(), '/', '-');
    fs::create_directories(out / "render");
    // These seeds bypass encode(): the render input is one option byte followed by the report
    // text, with no chunks.
    std::ofstream(out / "render" / name, std::ios::binary) << static_cast<char>(option) << bytes.str();
    // Cycles through 0, 0xFF and 0x0B, so the first and the fourth report written both get 0.
    option = static_cast<unsigned char>(option == 0 ? 0xFF : option == 0xFF ? 0x0B : 0);
  }
  fs::remove_all(work);
  return 0;
}
