// Writes a whole client directory in the host's file formats from readable
// values: the client file, the chart with its index, the current and closed
// periods, journal descriptions, year-to-date detail, profit centres and the
// statement layout, each file as the host writes it (indexes in record
// order). The demo client of `ledgerly demo` is written with it, and so is
// every test fixture (testing/client_builder.h adds the damage on top).
//
// Files are written under the host's names without a trailing dot ("GLCOA",
// "CLIENT"), the spelling a new file gets from the file table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qlrpt {

struct ClientProfileSpec {
  std::string name{};   // CLIENTNAME
  std::string name2{};  // CLIENTNAME2
  std::string line3{};  // CLIENTLINE3
  std::string line4{};  // CLIENTLINE4 (record 2)
  std::string curdate = "113026";
  int16_t fyend = 1231;
  std::string firstinc = "400";
  std::string second_account{};
  std::string extra_text{};
  std::string stmttype{};  // record 1 byte 146
  uint8_t periods_code = 12;  // record 2 byte 150, as stored
  std::string ytdopt{};  // record 2 byte 93
  // Records 3 and 4 (the statements title halves) are written when either
  // is not empty.
  std::string title3{};
  std::string title4{};
};

struct AccountSpec {
  std::string number{};
  std::string description{};
  std::string kind = "R";  // ACCTCODE position 1: "H" heading, "R" posting
  bool posting_flag = false;  // ACCTCODE position 12 "R"
  std::string ytd_flag{};  // ACCTCODE position 13
  std::string tax_code{};  // ACCTCODE positions 20 to 27
  std::array<double, 3> curpost{};  // CURPOST1..3
  std::array<double, 14> balfwd{};  // BALFWD1..14
};

struct TransactionSpec {
  std::string jcode{};
  std::string date{};  // MMDDYY
  std::string ref{};
  std::string expl{};
  std::string account{};  // "*" for a memo line
  double amount = 0;
};

struct ControlSpec {
  std::optional<int16_t> trancount{};  // default: the number of transactions
  double jrnltotal = 0;
  std::string printflags{};  // blank-padded to 25
  std::string extra = std::string(4, '\0');  // CTLEXTRA, as stored
};

struct ProfitCentreSpec {
  std::string key{};
  std::string description{};
  std::string type{};  // "H" heading, "S" totals, anything else a centre
  std::vector<std::string> sales{};  // up to 10 account numbers
  std::vector<std::string> costs{};  // up to 10 account numbers
};

// A statement line code by its positions (from 1); every other position
// holds a blank.
struct StatementCodeSpec {
  char kind = ' ';           // 1: "R", "N", "H", "T", "A"
  char sign = ' ';           // 3: "C" reverses the sign
  char text_column = ' ';    // 4: "0"-"9", "C"
  char amount_column = ' ';  // 5: "1", "2"
  char currency = ' ';       // 6: the currency symbol
  char spacing = ' ';        // 7: "P", "1"-"9"
  char underline = ' ';      // 8: "S", "D"
  char level = ' ';          // 9: "0"-"9"
  char zero = ' ';           // 10: "N" leaves zero lines out
  char second_kind = ' ';    // 12: "R", "T"
};
std::string statement_code(const StatementCodeSpec& c);

struct StatementLineSpec {
  std::string key{};
  std::string text{};  // 35 characters: DESC (30) then DESCX (5)
  std::string code{};  // LINECODE, 20 positions
  std::array<double, 3> amt{};
  std::array<double, 14> bal{};
};

struct StatementConfigSpec {
  std::string pitch{};
  std::string currsym = std::string(1, '\0');  // a NUL matches no line code
  std::array<std::string, 7> lines{};  // configuration lines 1 to 7 (records 2 to 8)
};

struct ClosedPeriodSpec {
  std::vector<TransactionSpec> transactions{};
  ControlSpec control{};
};

// Everything a client directory holds, as values.
struct ClientSpec {
  ClientProfileSpec profile{};
  std::vector<AccountSpec> accounts{};  // chart records in this order, indexed in it
  // Adds every current non-memo transaction to CURPOST1 of its account, so
  // that the chart agrees with the period file.
  bool post_transactions = false;
  std::vector<TransactionSpec> transactions{};
  ControlSpec control{};
  std::map<int, ClosedPeriodSpec> closed{};
  std::vector<std::pair<std::string, std::string>> journal_descriptions{};  // code, description
  std::map<int, std::vector<TransactionSpec>> ytd{};
  std::vector<ProfitCentreSpec> profit_centres{};     // indexed in this order
  std::vector<StatementLineSpec> statement_lines{};  // indexed in this order
};

// The spelling on disk of a host file name: without its trailing dot.
std::string disk_name(std::string_view host_name);

// The files of the client directory by name (on disk) and their bytes.
std::map<std::string, std::string> client_files(const ClientSpec& spec);
// Writes the files into dir (this machine's path, created when missing);
// throws std::runtime_error when one cannot be written.
void write_client_files(const std::string& dir, const std::map<std::string, std::string>& files);

// The statement configuration lives in the process's current directory, not
// the client's: written to dir as "QLCONFIG.F" + set.
std::string statement_config_bytes(const StatementConfigSpec& c);
void write_statement_config(const std::string& dir, int set, const StatementConfigSpec& c);

// Fills a ClientSpec one piece at a time, each call returning the writer for
// the next: the shared front of ClientWriter and the test builder.
template <class Self>
class ClientSpecFront {
 public:
  ClientProfileSpec& profile() { return spec_.profile; }
  Self& profile(ClientProfileSpec p) { return set(spec_.profile, std::move(p)); }
  Self& account(AccountSpec a) { return add(spec_.accounts, std::move(a)); }
  Self& heading(std::string number, std::string description) {
    return account({.number = std::move(number), .description = std::move(description), .kind = "H"});
  }
  Self& post_transactions() { return set(spec_.post_transactions, true); }
  Self& transaction(TransactionSpec t) { return add(spec_.transactions, std::move(t)); }
  Self& transactions(std::vector<TransactionSpec> ts) {
    for (TransactionSpec& t : ts) spec_.transactions.push_back(std::move(t));
    return self();
  }
  Self& control(ControlSpec c) { return set(spec_.control, std::move(c)); }
  Self& closed_period(int period, std::vector<TransactionSpec> ts, ControlSpec c = {}) {
    return set(spec_.closed[period], ClosedPeriodSpec{std::move(ts), std::move(c)});
  }
  Self& journal_description(std::string code, std::string description) {
    return add(spec_.journal_descriptions, {std::move(code), std::move(description)});
  }
  Self& ytd_detail(int period, std::vector<TransactionSpec> ts) { return set(spec_.ytd[period], std::move(ts)); }
  Self& profit_centre(ProfitCentreSpec p) { return add(spec_.profit_centres, std::move(p)); }
  Self& statement_line(StatementLineSpec l) { return add(spec_.statement_lines, std::move(l)); }

  const ClientSpec& spec() const { return spec_; }

  static void write_statement_config(const std::string& dir, int set, const StatementConfigSpec& c) {
    qlrpt::write_statement_config(dir, set, c);
  }
  static std::string statement_config_bytes(const StatementConfigSpec& c) { return qlrpt::statement_config_bytes(c); }

 private:
  Self& self() { return static_cast<Self&>(*this); }
  template <class T>
  Self& set(T& field, T value) {
    field = std::move(value);
    return self();
  }
  template <class T>
  Self& add(std::vector<T>& list, T value) {
    list.push_back(std::move(value));
    return self();
  }

  ClientSpec spec_;
};

class ClientWriter : public ClientSpecFront<ClientWriter> {
 public:
  // dir is this machine's path of the client directory.
  explicit ClientWriter(std::string dir) : dir_(std::move(dir)) {}

  std::map<std::string, std::string> files() const { return client_files(spec()); }
  // Writes every file; throws std::runtime_error when one cannot be written.
  void write() const { write_client_files(dir_, files()); }

 private:
  std::string dir_;
};

}  // namespace qlrpt
