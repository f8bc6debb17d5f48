// Sorting the fixed-width keys the reports order records by (an account
// number or a text, then the record number): by their bytes, least
// significant first, each byte one pass that moves every key once. Tens of
// thousands of keys sort in a fraction of what comparisons cost.
//
//   radix_sort(keys, 8, [](uint64_t k, int b) { return static_cast<unsigned>(k >> (8 * b)) & 0xff; });
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace qlrpt {

// Eight bytes as one whole number, the first the most significant: a key
// that sorts as the bytes do, in one load.
inline uint64_t high_byte_first(const char* bytes) {
  uint64_t v;
  std::memcpy(&v, bytes, sizeof v);
  if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
  return v;
}

// Sorts items ascending by the bytes byte_of(item, b) gives, b = 0 the least
// significant to bytes - 1 the most: the order of comparing them from the
// most significant down. A byte every item shares moves nothing and is
// passed over. Items of equal bytes keep their order.
template <class T, class ByteOf>
void radix_sort(std::vector<T>& items, int bytes, ByteOf byte_of) {
  const std::size_t n = items.size();
  if (n < 2) return;
  std::vector<std::array<std::size_t, 256>> counts(static_cast<std::size_t>(bytes));
  for (std::array<std::size_t, 256>& c : counts) c.fill(0);
  for (const T& item : items)
    for (int b = 0; b < bytes; ++b) ++counts[static_cast<std::size_t>(b)][byte_of(item, b)];
  std::vector<T> other(n);
  for (int b = 0; b < bytes; ++b) {
    std::array<std::size_t, 256>& c = counts[static_cast<std::size_t>(b)];
    if (c[byte_of(items[0], b)] == n) continue;
    std::size_t at = 0;
    for (std::size_t& slot : c) at += std::exchange(slot, at);
    for (const T& item : items) other[c[byte_of(item, b)]++] = item;
    items.swap(other);
  }
}

// Unsigned 64-bit keys in their numeric order.
inline void radix_sort(std::vector<uint64_t>& keys) {
  radix_sort(keys, 8, [](uint64_t k, int b) { return static_cast<unsigned>(k >> (8 * b)) & 0xffu; });
}

}  // namespace qlrpt
