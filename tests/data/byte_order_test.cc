/*
 * Checks the readers and writers for little-endian integers, doubles, fixed-width text and
 * five-byte packed amounts. A packed amount is a signed whole part plus hundredths that are added
 * to it, so a negative fraction sits on the next lower whole unit. Known values are tested in each
 * direction first, then a round trip ties the two together. The last tests cover the edges of the
 * buffer, where reads past the end give zeros and writes extend it.
 */
#include "data/byte_order.h"

#include <cmath>
#include <limits>
#include <string>

#include <gtest/gtest.h>

namespace qlrpt {
namespace {

// The writers grow the empty string as they go, giving four bytes of whole part and one of
// hundredths.
std::string packed_bytes(int32_t whole, uint8_t hundredths) {
  std::string b;
  write_le32(b, 0, whole);
  write_u8(b, 4, hundredths);
  return b;
}

TEST(PackedAmount, DecodesWholeUnitsPlusUnsignedHundredths) {
  struct Case { int32_t whole; uint8_t hundredths; double want; };
  // Hundredths count upwards from the whole part, so -6 and 75 is -6 + 0.75 = -5.25.
  const Case cases[] = {
      {100, 5, 100.05}, {-1, 50, -0.50}, {-6, 75, -5.25}, {-1, 99, -0.01}, {0, 0, 0}, {-13, 66, -12.34},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(read_packed_amount(packed_bytes(c.whole, c.hundredths), 0), c.want)
        << c.whole << " / " << int{c.hundredths};
}

TEST(PackedAmount, EncodesNegativeFractionsWithTheNextLowerWholeUnit) {
  struct Case { double amount; int32_t whole; uint8_t hundredths; };
  // In the last row -0.125 is -12.5 hundredths, which rounds to -12 and splits into -1 and 88.
  const Case cases[] = {
      {100.05, 100, 5}, {-0.50, -1, 50}, {-5.25, -6, 75}, {-0.01, -1, 99}, {-12.0, -12, 0}, {0, 0, 0},
      // Halves of a hundredth go to the even neighbour.
      {0.125, 0, 12}, {0.375, 0, 38}, {-0.125, -1, 88},
  };
  for (const Case& c : cases) {
    const PackedAmount p = pack_amount(c.amount);
    EXPECT_EQ(p.whole, c.whole) << c.amount;
    EXPECT_EQ(p.hundredths, c.hundredths) << c.amount;
  }
}

TEST(PackedAmount, RoundTripsEveryHundredthOverARange) {
  // Stepping in integer cents keeps the loop exact, where adding 0.01 each time would drift.
  for (int64_t cents = -200000; cents <= 200000; ++cents) {
    std::string b;
    write_packed_amount(b, 0, static_cast<double>(cents) / 100);
    ASSERT_EQ(b.size(), kPackedAmountSize);
    ASSERT_EQ(read_packed(b, 0).cents(), cents);
    ASSERT_DOUBLE_EQ(read_packed_amount(b, 0), static_cast<double>(cents) / 100);
  }
}

TEST(PackedAmount, ClampsAmountsBeyondTheWholeUnitRange) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  EXPECT_EQ(pack_amount(1e15).whole, kMax);
  EXPECT_EQ(pack_amount(1e15).hundredths, 99);
  EXPECT_EQ(pack_amount(-1e15).whole, kMin);
  EXPECT_EQ(pack_amount(std::nan("")).cents(), 0);
  // The lowest whole unit is itself in range, so it is kept as it is.
  EXPECT_EQ(pack_amount(-2147483648.0).whole, kMin);
}

TEST(ByteOrder, ReadsLittleEndianSignedIntegersAndDoubles) {
  EXPECT_EQ(read_le16(std::string("\xff\xff", 2), 0), -1);
  // The explicit length keeps the NUL byte, which would otherwise end the literal at once.
  EXPECT_EQ(read_le16(std::string("\x00\x80", 2), 0), -32768);
  EXPECT_EQ(read_le16(std::string("\xcf\x04", 2), 0), 1231);
  EXPECT_EQ(read_le32(std::string("\xfa\xff\xff\xff", 4), 0), -6);
  EXPECT_EQ(read_le32(std::string("\x78\x56\x34\x12", 4), 0), 0x12345678);
  // -5.25 as an IEEE double: 0xC015000000000000.
  EXPECT_EQ(read_f64(std::string("\x00\x00\x00\x00\x00\x00\x15\xc0", 8), 0), -5.25);
}

TEST(ByteOrder, BytesPastTheEndOfAShortViewReadAsZero) {
  struct Case { std::string bytes; std::size_t offset; int16_t le16; int32_t le32; };
  const Case cases[] = {
      {"", 0, 0, 0},
      {"\x01", 0, 1, 1},
      {std::string("\x01\x02\x03", 3), 0, 0x0201, 0x030201},
      {std::string("\x01\x02\x03", 3), 2, 3, 3},
      {std::string("\x01\x02\x03", 3), 9, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_le16(c.bytes, c.offset), c.le16) << c.bytes.size() << " @" << c.offset;
    EXPECT_EQ(read_le32(c.bytes, c.offset), c.le32) << c.bytes.size() << " @" << c.offset;
  }
  EXPECT_EQ(read_f64("", 0), 0.0);
  EXPECT_EQ(read_packed_amount(std::string("\x05", 1), 0), 5.0);  // hundredths byte missing
  EXPECT_EQ(read_text("AB", 1, 4), std::string("B\0\0\0", 4));
  EXPECT_EQ(read_text("AB", 7, 2), std::string(2, '\0'));
}

TEST(ByteOrder, WritersGrowTheBufferWithZerosAndKeepOtherBytes) {
  std::string b = "XY";
  // Offset 4 lies past the two-byte text, so bytes 2 and 3 become zeros before -2 is stored as fe
  // ff.
  write_le16(b, 4, -2);
  EXPECT_EQ(b, std::string("XY\0\0\xfe\xff", 6));
  write_f64(b, 0, 1.0);
  EXPECT_EQ(b, std::string("\0\0\0\0\0\0\xf0\x3f", 8));
  // The field is three bytes wide: longer text is cut to fit, and shorter text is padded with
  // blanks, not zeros.
  write_text(b, 2, 3, "ABCDE");
  EXPECT_EQ(b.substr(2, 3), "ABC");
  write_text(b, 2, 3, "Z");
  EXPECT_EQ(b.substr(0, 6), std::string("\0\0Z  \0", 6));
}

}  // namespace
}  // namespace qlrpt
