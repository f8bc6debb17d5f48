// The common shape of the typed records in data/: a fixed number of bytes,
// copied from whatever the file table handed out (a short or empty view is
// completed with zero bytes), read and written field by field through
// data/byte_order.h. A record owns its bytes, so it stays valid after the
// next record read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "data/byte_order.h"

namespace qlrpt {

template <std::size_t Length>
class FixedRecord {
 public:
  static constexpr std::size_t kLength = Length;

  FixedRecord() : bytes_(Length, '\0') {}
  explicit FixedRecord(std::string_view bytes) : bytes_(read_text(bytes, 0, Length)) {}

  const std::string& bytes() const { return bytes_; }
  // Takes the bytes of another record into this one, in place: a loop over
  // many records reads them all into one without allocating.
  void assign(std::string_view bytes) {
    // A whole record, as the file table hands out, is one copy of a size
    // known here, which the compiler turns into a few wide moves.
    if (bytes.size() >= Length) {
      std::memcpy(bytes_.data(), bytes.data(), Length);
      return;
    }
    const std::string_view b = bytes.substr(0, Length);
    if (!b.empty()) std::memcpy(bytes_.data(), b.data(), b.size());
    std::memset(bytes_.data() + b.size(), 0, Length - b.size());
  }

 protected:
  std::string text(std::size_t offset, std::size_t size) const { return bytes_.substr(offset, size); }
  // The same bytes in place, valid while the record is neither changed nor
  // destroyed: for loops that read a field of every record.
  std::string_view view(std::size_t offset, std::size_t size) const {
    return std::string_view(bytes_).substr(offset, size);
  }
  char byte(std::size_t offset) const { return bytes_[offset]; }
  void set_text(std::size_t offset, std::size_t size, std::string_view t) { write_text(bytes_, offset, size, t); }
  void set_byte(std::size_t offset, char c) { bytes_[offset] = c; }

  std::string bytes_;
};

// The 8-byte index entry shared by the chart, profit centre and statement
// layout indexes: a 6-character key and a signed 16-bit record number.
class KeyedIndexEntry : public FixedRecord<8> {
 public:
  using FixedRecord::FixedRecord;
  KeyedIndexEntry() = default;
  KeyedIndexEntry(std::string_view key, int16_t record_number) {
    set_key(key);
    set_record_number(record_number);
  }

  std::string key() const { return text(0, 6); }
  std::string_view key_view() const { return view(0, 6); }
  int16_t record_number() const { return record_number_of(bytes_); }
  // The record number of an entry read in place; a short entry reads zeros.
  static int16_t record_number_of(std::string_view entry) { return read_le16(entry, 6); }
  void set_key(std::string_view t) { set_text(0, 6, t); }
  void set_record_number(int16_t n) { write_le16(bytes_, 6, n); }
};

// The bytes of a file holding records in order.
template <class Record>
std::string file_bytes(const std::vector<Record>& records) {
  std::string bytes;
  bytes.reserve(records.size() * Record::kLength);
  for (const Record& r : records) bytes += r.bytes();
  return bytes;
}

}  // namespace qlrpt
