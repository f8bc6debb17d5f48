// Writes a whole client directory in the host's file formats from readable
// values: the client file, the chart with its index, the current and closed
// periods, journal descriptions, year-to-date detail, profit centres and the
// statement layout. Test fixtures and the command-line demo are built with
// it; the knobs at the end damage files on purpose for bad-input tests.
//
// Files are written under the host's names without a trailing dot ("GLCOA",
// "CLIENT"), the spelling a new file gets from the file table. Knobs take
// either spelling.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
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

class ClientBuilder {
 public:
  // dir is this machine's path of the client directory; it is created when
  // missing.
  explicit ClientBuilder(std::string dir);

  ClientProfileSpec& profile() { return profile_; }
  ClientBuilder& profile(ClientProfileSpec p);

  // Chart records in the order given; the index lists them in that order
  // with COAREC = their record number, unless index_order() says otherwise.
  ClientBuilder& account(AccountSpec a);
  ClientBuilder& heading(std::string number, std::string description);
  // The index lists these accounts (by number, as given to account()) in this
  // order and no others.
  ClientBuilder& index_order(std::vector<std::string> numbers);
  // One more index entry after the others, as given (COAREC 0, negative or
  // past the end of the chart).
  ClientBuilder& index_entry(std::string number, int16_t coarec);
  // At write(), adds every current non-memo transaction to CURPOST1 of its
  // account, so that the chart agrees with the period file.
  ClientBuilder& post_transactions();

  ClientBuilder& transaction(TransactionSpec t);
  ClientBuilder& transactions(std::vector<TransactionSpec> ts);
  ClientBuilder& control(ControlSpec c);
  ClientBuilder& closed_period(int period, std::vector<TransactionSpec> ts, ControlSpec c = {});

  ClientBuilder& journal_description(std::string code, std::string description);
  ClientBuilder& ytd_detail(int period, std::vector<TransactionSpec> ts);

  // Profit centre records in the order given, indexed in that order.
  ClientBuilder& profit_centre(ProfitCentreSpec p);
  ClientBuilder& profit_centre_index_entry(std::string key, int16_t gprec);

  // Statement lines in the order given, indexed in that order.
  ClientBuilder& statement_line(StatementLineSpec l);
  ClientBuilder& statement_index_entry(std::string key, int16_t record);

  // Bad input: a file left out, cut to length bytes, or replaced by bytes.
  ClientBuilder& without(std::string_view file_name);
  ClientBuilder& truncate(std::string_view file_name, std::size_t length);
  ClientBuilder& raw_file(std::string_view file_name, std::string bytes);

  // The files by name and their bytes, as write() would leave them.
  std::map<std::string, std::string> files() const;
  // Writes every file; throws std::runtime_error when one cannot be written.
  void write() const;

  // The statement configuration lives in the process's current directory,
  // not the client's: written to dir as "QLCONFIG.F" + set.
  static void write_statement_config(const std::string& dir, int set, const StatementConfigSpec& c);
  static std::string statement_config_bytes(const StatementConfigSpec& c);

 private:
  struct ClosedPeriod {
    std::vector<TransactionSpec> transactions;
    ControlSpec control;
  };

  std::string dir_;
  ClientProfileSpec profile_;
  std::vector<AccountSpec> accounts_;
  std::optional<std::vector<std::string>> index_order_;
  std::vector<std::pair<std::string, int16_t>> extra_index_;
  bool post_transactions_ = false;
  std::vector<TransactionSpec> transactions_;
  ControlSpec control_;
  std::map<int, ClosedPeriod> closed_;
  std::vector<std::pair<std::string, std::string>> journal_descriptions_;
  std::map<int, std::vector<TransactionSpec>> ytd_;
  std::vector<ProfitCentreSpec> profit_centres_;
  std::vector<std::pair<std::string, int16_t>> extra_profit_centre_index_;
  std::vector<StatementLineSpec> statement_lines_;
  std::vector<std::pair<std::string, int16_t>> extra_statement_index_;
  std::vector<std::string> without_;
  std::map<std::string, std::size_t> truncate_;
  std::map<std::string, std::string> raw_;
};

}  // namespace qlrpt
