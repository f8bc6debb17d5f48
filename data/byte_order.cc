/*
 * Reads and writes numbers, amounts and fixed-width texts at byte offsets in a string, low byte
 * first whatever the machine's own order. The number writers all end in write_le, which grows the
 * string when the field reaches past its end.
 */
#include "data/byte_order.h"

#include <bit>
#include <cmath>
#include <limits>

#include "core/rounding.h"

namespace qlrpt {

uint64_t read_le_slow(std::string_view bytes, std::size_t offset, std::size_t size) {
  uint64_t v = 0;
  // Goes from the last byte down, so the bytes 34 12 (hex) give 0x1234.
  for (std::size_t i = size; i-- > 0;) v = (v << 8) | read_u8(bytes, offset + i);
  return v;
}

namespace {

void write_le(std::string& bytes, std::size_t offset, std::size_t size, uint64_t v) {
  if (bytes.size() < offset + size) bytes.resize(offset + size, '\0');
  for (std::size_t i = 0; i < size; ++i, v >>= 8) bytes[offset + i] = static_cast<char>(v & 0xFF);
}

}  // namespace

std::string read_text(std::string_view bytes, std::size_t offset, std::size_t size) {
  std::string t(size, '\0');
  // substr throws for an offset past the end, hence the test; whatever the source can't fill stays
  // NUL.
  if (offset < bytes.size()) bytes.substr(offset, size).copy(t.data(), size);
  return t;
}

void write_u8(std::string& bytes, std::size_t offset, uint8_t value) { write_le(bytes, offset, 1, value); }

void write_le16(std::string& bytes, std::size_t offset, int16_t value) {
  write_le(bytes, offset, 2, static_cast<uint16_t>(value));
}

void write_le32(std::string& bytes, std::size_t offset, int32_t value) {
  write_le(bytes, offset, 4, static_cast<uint32_t>(value));
}

void write_f64(std::string& bytes, std::size_t offset, double value) {
  write_le(bytes, offset, 8, std::bit_cast<uint64_t>(value));
}

void write_packed(std::string& bytes, std::size_t offset, PackedAmount value) {
  write_le32(bytes, offset, value.whole);
  write_u8(bytes, offset + 4, value.hundredths);
}

// NaN becomes zero, and amounts out of range are held at the nearest end before the casts, which
// would be undefined for them.
PackedAmount pack_amount(double amount) {
  constexpr double kLowest = std::numeric_limits<int32_t>::min() * 100.0;
  constexpr double kHighest = std::numeric_limits<int32_t>::max() * 100.0 + 99;
  if (std::isnan(amount)) return {};
  const double cents = round_half_even(amount * 100);
  if (cents <= kLowest) return {std::numeric_limits<int32_t>::min(), 0};
  if (cents >= kHighest) return {std::numeric_limits<int32_t>::max(), 99};
  const auto c = static_cast<int64_t>(cents);
  // Floor division: the hundredths byte carries no sign.
  int64_t whole = c / 100;
  int64_t rest = c % 100;
  // For -1.25, c is -125, giving whole -1 and rest -25; the step makes them -2 and 75, that is -2
  // + 0.75.
  if (rest < 0) {
    rest += 100;
    whole -= 1;
  }
  return {static_cast<int32_t>(whole), static_cast<uint8_t>(rest)};
}

void write_packed_amount(std::string& bytes, std::size_t offset, double amount) {
  write_packed(bytes, offset, pack_amount(amount));
}

// Longer text is cut at size and shorter text padded with spaces, while a gap before offset is
// filled with NULs.
void write_text(std::string& bytes, std::size_t offset, std::size_t size, std::string_view text) {
  if (bytes.size() < offset + size) bytes.resize(offset + size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[offset + i] = i < text.size() ? text[i] : ' ';
}

}  // namespace qlrpt
