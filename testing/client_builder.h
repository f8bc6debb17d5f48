// The client fixtures of the tests and benchmarks: a ClientWriter
// (data/client_writer.h) with knobs that damage files on purpose for
// bad-input tests. Knobs take either spelling of a file name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/client_writer.h"

namespace qlrpt {

class ClientBuilder : public ClientSpecFront<ClientBuilder> {
 public:
  // dir is this machine's path of the client directory; it is created when
  // missing.
  explicit ClientBuilder(std::string dir);

  // The index lists these accounts (by number, as given to account()) in this
  // order and no others.
  ClientBuilder& index_order(std::vector<std::string> numbers);
  // One more index entry after the others, as given (COAREC 0, negative or
  // past the end of the chart).
  ClientBuilder& index_entry(std::string number, int16_t coarec);
  ClientBuilder& profit_centre_index_entry(std::string key, int16_t gprec);
  ClientBuilder& statement_index_entry(std::string key, int16_t record);

  // Bad input: a file left out, cut to length bytes, or replaced by bytes.
  ClientBuilder& without(std::string_view file_name);
  ClientBuilder& truncate(std::string_view file_name, std::size_t length);
  ClientBuilder& raw_file(std::string_view file_name, std::string bytes);

  // The files by name and their bytes, as write() would leave them.
  std::map<std::string, std::string> files() const;
  // Writes every file; throws std::runtime_error when one cannot be written.
  void write() const;

 private:
  std::string dir_;
  std::optional<std::vector<std::string>> index_order_;
  std::vector<std::pair<std::string, int16_t>> extra_index_;
  std::vector<std::pair<std::string, int16_t>> extra_profit_centre_index_;
  std::vector<std::pair<std::string, int16_t>> extra_statement_index_;
  std::vector<std::string> without_;
  std::map<std::string, std::size_t> truncate_;
  std::map<std::string, std::string> raw_;
};

}  // namespace qlrpt
