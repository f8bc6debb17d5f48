/*
 * Records requests to damage a client's files and applies them only when the file set is built.
 * Each knob stores its request and returns the builder, so calls to different knobs can come in
 * any order. files() starts from the set made from the spec, adjusts the indexes, then removes,
 * replaces and cuts whole files; write() sends that result to the directory.
 */
#include "testing/client_builder.h"

#include "data/chart_file.h"
#include "data/fixed_record.h"
#include "data/profit_centres.h"
#include "data/statement_layout.h"

namespace qlrpt {

namespace {

// Index entries added after those the writer made, as given.
template <class Entry>
void append_entries(std::string& index, const std::vector<std::pair<std::string, int16_t>>& extra) {
  std::vector<Entry> entries;
  for (const auto& [key, record] : extra) entries.emplace_back(key, record);
  index += file_bytes(entries);
}

}  // namespace

ClientBuilder::ClientBuilder(std::string dir) : dir_(std::move(dir)) {}

ClientBuilder& ClientBuilder::index_order(std::vector<std::string> numbers) {
  index_order_ = std::move(numbers);
  return *this;
}

ClientBuilder& ClientBuilder::index_entry(std::string number, int16_t coarec) {
  extra_index_.emplace_back(std::move(number), coarec);
  return *this;
}

ClientBuilder& ClientBuilder::profit_centre_index_entry(std::string key, int16_t gprec) {
  extra_profit_centre_index_.emplace_back(std::move(key), gprec);
  return *this;
}

ClientBuilder& ClientBuilder::statement_index_entry(std::string key, int16_t record) {
  extra_statement_index_.emplace_back(std::move(key), record);
  return *this;
}

ClientBuilder& ClientBuilder::without(std::string_view file_name) {
  without_.push_back(disk_name(file_name));
  return *this;
}

ClientBuilder& ClientBuilder::truncate(std::string_view file_name, std::size_t length) {
  // A second cut of the same file replaces the first length.
  truncate_[disk_name(file_name)] = length;
  return *this;
}

ClientBuilder& ClientBuilder::raw_file(std::string_view file_name, std::string bytes) {
  raw_[disk_name(file_name)] = std::move(bytes);
  return *this;
}

std::map<std::string, std::string> ClientBuilder::files() const {
  std::map<std::string, std::string> out = client_files(spec());

  // Later insertions into the map leave this reference valid.
  std::string& chart_index = out[std::string(kChartIndexFileName)];
  if (index_order_) {
    const std::vector<AccountSpec>& accounts = spec().accounts;
    // Record numbers count from 1 in the order of the accounts: with accounts 1010 and 2000, the
    // order 2000, 1010 gives records 2, 1. A number without an account adds no entry, and one
    // listed twice is entered twice.
    std::vector<ChartIndexEntry> index;
    for (const std::string& number : *index_order_)
      for (std::size_t i = 0; i < accounts.size(); ++i)
        if (accounts[i].number == number) index.emplace_back(number, static_cast<int16_t>(i + 1));
    chart_index = file_bytes(index);
  }
  append_entries<ChartIndexEntry>(chart_index, extra_index_);
  // Extra entries of an index make its file and its data file, even empty.
  if (!extra_profit_centre_index_.empty()) {
    // An existing data file keeps its bytes.
    out.try_emplace(std::string(kProfitCentreFileName));
    append_entries<KeyedIndexEntry>(out[std::string(kProfitCentreIndexFileName)], extra_profit_centre_index_);
  }
  if (!extra_statement_index_.empty()) {
    out.try_emplace(disk_name(kStatementLayoutFileName));
    append_entries<KeyedIndexEntry>(out[std::string(kStatementIndexFileName)], extra_statement_index_);
  }

  // The order decides when knobs name the same file: raw bytes bring back a removed file, and the
  // cut comes last, so it shortens raw bytes too. A cut never lengthens or creates a file.
  for (const std::string& name : without_) out.erase(name);
  for (const auto& [name, bytes] : raw_) out[name] = bytes;
  for (const auto& [name, length] : truncate_)
    if (auto it = out.find(name); it != out.end() && it->second.size() > length) it->second.resize(length);
  return out;
}

void ClientBuilder::write() const { write_client_files(dir_, files()); }

}  // namespace qlrpt
