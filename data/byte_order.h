// Every byte-order decision of the host's files, in one place: little-endian
// integers, IEEE doubles and the 5-byte packed amount, plus fixed-width text
// fields. Readers take a view that may be shorter than the field: the missing
// bytes read as zero, so a record cut off by the end of its file (or an empty
// view) reads as the zero-filled record the file table would hand out.
// Writers grow the buffer with zero bytes when it is too short.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <string_view>

namespace qlrpt {

// Packed amount, 5 bytes, the money encoding of the chart and statement files.
//
//   OFFSET  SIZE  FIELD       MEANING
//        0     4  whole       signed 32-bit little-endian, currency units
//        4     1  hundredths  unsigned, 0..99 when written by the host
//
// The value is whole + hundredths / 100, so a negative amount with a fraction
// stores the next lower whole number: -5.25 is whole -6, hundredths 75.
struct PackedAmount {
  int32_t whole = 0;
  uint8_t hundredths = 0;

  // The double nearest whole + hundredths / 100: computed from the count of
  // hundredths, so that -1 and 99 give exactly the double of -0.01 (adding
  // 0.99 to -1 would not) and amounts that cancel sum to exactly zero.
  double value() const { return static_cast<double>(cents()) / 100; }
  int64_t cents() const { return int64_t{whole} * 100 + hundredths; }
};
inline constexpr std::size_t kPackedAmountSize = 5;

// The little-endian integer of size bytes at offset; the bytes past the
// view read as zero.
uint64_t read_le_slow(std::string_view bytes, std::size_t offset, std::size_t size);
// Inline: reports read a field or two of every record. A field wholly in the
// view is one load.
template <std::size_t Size>
[[gnu::always_inline]] inline uint64_t read_le(std::string_view bytes, std::size_t offset) {
  static_assert(Size == 2 || Size == 4 || Size == 8);
  using Word = std::conditional_t<Size == 2, uint16_t, std::conditional_t<Size == 4, uint32_t, uint64_t>>;
  if (std::endian::native != std::endian::little || offset > bytes.size() || bytes.size() - offset < Size)
    return read_le_slow(bytes, offset, Size);
  Word v;
  std::memcpy(&v, bytes.data() + offset, Size);
  return v;
}

inline uint8_t read_u8(std::string_view bytes, std::size_t offset) {
  return offset < bytes.size() ? static_cast<uint8_t>(bytes[offset]) : 0;
}
inline int16_t read_le16(std::string_view bytes, std::size_t offset) {
  return static_cast<int16_t>(static_cast<uint16_t>(read_le<2>(bytes, offset)));
}
inline int32_t read_le32(std::string_view bytes, std::size_t offset) {
  return static_cast<int32_t>(static_cast<uint32_t>(read_le<4>(bytes, offset)));
}
inline double read_f64(std::string_view bytes, std::size_t offset) { return std::bit_cast<double>(read_le<8>(bytes, offset)); }
inline PackedAmount read_packed(std::string_view bytes, std::size_t offset) {
  return PackedAmount{read_le32(bytes, offset), read_u8(bytes, offset + 4)};
}
inline double read_packed_amount(std::string_view bytes, std::size_t offset) { return read_packed(bytes, offset).value(); }
// A fixed text field as stored (blank padding and NULs kept), always exactly
// size bytes: zeros stand for the bytes past the end of the view.
std::string read_text(std::string_view bytes, std::size_t offset, std::size_t size);

void write_u8(std::string& bytes, std::size_t offset, uint8_t value);
void write_le16(std::string& bytes, std::size_t offset, int16_t value);
void write_le32(std::string& bytes, std::size_t offset, int32_t value);
void write_f64(std::string& bytes, std::size_t offset, double value);
void write_packed(std::string& bytes, std::size_t offset, PackedAmount value);
// The amount to the nearest hundredth (halves of a hundredth to even), then
// encoded as above. Amounts beyond the 32-bit range of whole units are
// clamped to its ends; NaN is written as zero.
void write_packed_amount(std::string& bytes, std::size_t offset, double amount);
PackedAmount pack_amount(double amount);
// Writes text blank-padded or cut to size bytes.
void write_text(std::string& bytes, std::size_t offset, std::size_t size, std::string_view text);

}  // namespace qlrpt
