// The books in the syntax of hledger, ledger-cli and beancount. The three
// share the layout (a head of remarks, the account declarations, the
// opening entry, the entries, the closing entry) and differ in dates,
// account names, declarations and how an entry carries its reference and
// journal code.
#include <algorithm>
#include <cstddef>
#include <unordered_set>
#include <string>
#include <string_view>
#include <vector>

#include "books/books.h"
#include "output/row.h"

namespace qlrpt {

namespace {

constexpr std::string_view kCurrency = "CUR";  // beancount wants a commodity on every amount

// Characters shown, not bytes: names are UTF-8 and are padded by what a
// reader sees.
std::size_t shown_width(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
  return n;
}

// A host text as hledger and ledger take it in a name or a description: no
// ':' (it nests accounts) or ';' (it starts a comment), one blank between
// words, since two end an account name.
std::string plain_text(std::string_view s) {
  std::string out;
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (c == ':') c = '-';
    if (c == ';') c = ',';
    if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
    out += c;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// A beancount account name part: capitals or digits first, then letters,
// digits and hyphens only.
std::string bean_component(std::string_view s) {
  std::string out;
  for (const char c : s) {
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (keep) out += c;
    else if (!out.empty() && out.back() != '-') out += '-';
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  if (out.empty() || !((out[0] >= 'A' && out[0] <= 'Z') || (out[0] >= '0' && out[0] <= '9'))) out = "A" + out;
  return out;
}

// A beancount string: quotes and backslashes escaped.
std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// A remark as a comment: one line, no control characters. ledger reads
// "WORD: text" in a comment as metadata, which its strict modes want
// declared, so there a colon becomes a hyphen.
std::string remark(std::string_view s, bool colons = true) {
  std::string out;
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    if (c == ':' && !colons) c = '-';
    out += c;
  }
  return out;
}

class Writer {
 public:
  Writer(const Books& books, JournalFormat format, const JournalSink& sink)
      : books_(books), format_(format), sink_(sink) {
    name_accounts();
  }

  void write() {
    head();
    declarations();
    entry(books_.opening);
    for (const BookEntry& e : books_.entries) entry(e);
    if (books_.closing) entry(*books_.closing);
    flush(0);
  }

 private:
  bool bean() const { return format_ == JournalFormat::kBeancount; }

  std::string root(BookSide side) const {
    if (bean()) return side == BookSide::kBalanceSheet ? "BalanceSheet" : "IncomeStatement";
    return side == BookSide::kBalanceSheet ? "Balance sheet" : "Income statement";
  }

  // Names every account; one name is never given twice, whatever the
  // chart's descriptions and numbers come to once cleaned.
  void name_accounts() {
    std::unordered_set<std::string> used;
    const auto unique = [&used](std::string name) {
      const std::string base = name;
      for (int k = 2; !used.insert(name).second; ++k) name = base + (base.find(' ') == std::string::npos ? "-" : " ") + std::to_string(k);
      return name;
    };
    suspense_ = unique(root(BookSide::kBalanceSheet) + ":Suspense");
    opening_ = unique(root(BookSide::kBalanceSheet) + (bean() ? ":Opening-Balances" : ":Opening balances"));
    for (const BookAccount& a : books_.accounts) {
      std::string part = a.number.empty() ? "-" : a.number;
      if (!a.description.empty()) part += " " + a.description;
      if (a.repeated_number) part += " entry " + std::to_string(a.entry);
      names_.push_back(unique(root(a.side) + ":" + (bean() ? bean_component(part) : plain_text(part))));
    }
  }

  const std::string& name_of(int account) const {
    if (account == kSuspenseAccount) return suspense_;
    if (account == kOpeningAccount) return opening_;
    return names_[static_cast<std::size_t>(account)];
  }

  std::string date(const std::string& iso) const {
    if (format_ != JournalFormat::kLedger) return iso;
    std::string d = iso;
    for (char& c : d)
      if (c == '-') c = '/';
    return d;
  }

  void comment(std::string_view indent, std::string_view text) {
    out_ += indent;
    out_ += "; ";
    out_ += remark(text, format_ != JournalFormat::kLedger || indent.empty());
    out_ += '\n';
  }

  void head() {
    if (bean()) {
      out_ += "option \"title\" " + quoted(books_.client_name) + "\n";
      out_ += "option \"operating_currency\" \"" + std::string(kCurrency) + "\"\n";
      out_ += "option \"name_assets\" \"BalanceSheet\"\n";
      out_ += "option \"name_income\" \"IncomeStatement\"\n\n";
    }
    comment("", books_.client_name + ", client " + books_.client_id);
    std::string periods = books_.first == books_.last
                              ? "fiscal period " + std::to_string(books_.last)
                              : "fiscal periods " + std::to_string(books_.first) + " to " + std::to_string(books_.last);
    if (books_.last == books_.fiscal_period) periods += ", the current one";
    comment("", "The books of " + periods + ", debits positive, credits negative.");
    comment("", "Accounts numbered below " + books_.first_income + ", the first income statement account, are under " +
                    root(BookSide::kBalanceSheet) + "; the others under " + root(BookSide::kIncomeStatement) + ".");
    if (bean()) comment("", "Amounts are in the client's currency, named " + std::string(kCurrency) + " here.");
    comment("", "What the books cannot say as they stand goes to " + suspense_ + ", with a note saying why.");
    for (const std::string& n : books_.notes) comment("", n);
    out_ += '\n';
  }

  void declarations() {
    const std::string opened = date(books_.opening_date);
    const auto declare = [&](const std::string& name, const BookAccount* a) {
      if (bean()) {
        out_ += opened + " open " + name + '\n';
        if (a) {
          out_ += "  number: " + quoted(a->number) + '\n';
          out_ += "  description: " + quoted(a->description) + '\n';
        }
      } else {
        out_ += "account " + name + '\n';
        if (format_ == JournalFormat::kLedger && a)
          out_ += std::string("    note ") + (a->side == BookSide::kBalanceSheet ? "balance sheet" : "income statement") +
                  " account " + plain_text(a->number) + '\n';
      }
    };
    // ledger's strict modes take only declared metadata.
    if (format_ == JournalFormat::kLedger) out_ += "tag journal\n";
    for (std::size_t i = 0; i < books_.accounts.size(); ++i) {
      declare(names_[i], &books_.accounts[i]);
      flush();
    }
    declare(opening_, nullptr);
    declare(suspense_, nullptr);
    out_ += '\n';
  }

  void entry(const BookEntry& e) {
    if (e.postings.empty()) {
      for (const std::string& n : e.notes) comment("", n);
      return;
    }
    const std::string indent = bean() ? "  " : "    ";
    out_ += date(e.date);
    if (bean()) {
      out_ += " * " + quoted(e.description);
      if (const std::string tag = bean_component(e.journal); !e.journal.empty()) out_ += " #" + tag;
      out_ += '\n';
      if (!e.code.empty()) out_ += indent + "code: " + quoted(e.code) + '\n';
      if (!e.journal.empty()) out_ += indent + "journal: " + quoted(e.journal) + '\n';
    } else {
      if (!e.code.empty()) {
        std::string code = plain_text(e.code);
        for (char& c : code)
          if (c == ')') c = ']';
        out_ += " (" + code + ")";
      }
      std::string description = plain_text(e.description);
      // A first character of "*", "!" or "(" would read as a status or a code.
      if (!description.empty() && (description[0] == '*' || description[0] == '!' || description[0] == '('))
        description = "- " + description;
      if (!description.empty()) out_ += " " + description;
      if (format_ == JournalFormat::kHledger && !e.journal.empty()) out_ += "  ; journal:" + plain_text(e.journal);
      out_ += '\n';
      if (format_ == JournalFormat::kLedger && !e.journal.empty()) out_ += indent + "; journal: " + plain_text(e.journal) + '\n';
    }
    for (const std::string& n : e.notes) comment(indent, n);
    std::size_t name_width = 0, amount_width = 0;
    for (const BookPosting& p : e.postings) {
      name_width = std::max(name_width, shown_width(name_of(p.account)));
      amount_width = std::max(amount_width, decimal_text(p.amount.cents()).size());
    }
    for (const BookPosting& p : e.postings) {
      const std::string& name = name_of(p.account);
      const std::string amount = decimal_text(p.amount.cents());
      out_ += indent + name;
      out_.append(name_width - shown_width(name) + 2 + amount_width - amount.size(), ' ');
      out_ += amount;
      if (bean()) out_ += " " + std::string(kCurrency);
      if (!p.note.empty()) out_ += (bean() ? " ; " : "  ; ") + remark(p.note, format_ != JournalFormat::kLedger);
      out_ += '\n';
      flush();
    }
    out_ += '\n';
  }

  // Hands the text on in pieces of some size, so that a large client's
  // journal is never held whole.
  void flush(std::size_t above = 1 << 16) {
    if (out_.size() <= above) return;
    sink_(out_);
    out_.clear();
  }

  const Books& books_;
  JournalFormat format_;
  const JournalSink& sink_;
  std::vector<std::string> names_;
  std::string suspense_, opening_;
  std::string out_;
};

}  // namespace

std::optional<JournalFormat> parse_journal_format(std::string_view name) {
  if (name == "hledger") return JournalFormat::kHledger;
  if (name == "ledger") return JournalFormat::kLedger;
  if (name == "beancount") return JournalFormat::kBeancount;
  return std::nullopt;
}

std::string_view journal_format_name(JournalFormat format) {
  switch (format) {
    case JournalFormat::kHledger: return "hledger";
    case JournalFormat::kLedger: return "ledger";
    case JournalFormat::kBeancount: return "beancount";
  }
  return "hledger";
}

void write_journal(const Books& books, JournalFormat format, const JournalSink& sink) { Writer(books, format, sink).write(); }

std::string journal_text(const Books& books, JournalFormat format) {
  std::string text;
  write_journal(books, format, [&text](std::string_view piece) { text += piece; });
  return text;
}

}  // namespace qlrpt
