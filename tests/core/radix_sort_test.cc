#include "core/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace qlrpt {
namespace {

// Keys of the shapes the reports sort: random, sharing their high bytes (an
// account number and a record number), all alike, in reverse, and too few to
// sort; each comes out as comparisons order it.
TEST(RadixSort, OrdersKeysAsComparisonsDo) {
  std::mt19937_64 rng(3);
  std::vector<std::vector<uint64_t>> sets = {{}, {7}, {9, 2}, std::vector<uint64_t>(300, 0x4142434445460001ULL)};
  std::vector<uint64_t> random(5000), shared(5000), reverse(5000);
  for (std::size_t i = 0; i < random.size(); ++i) {
    random[i] = rng();
    shared[i] = 0x3130303030300000ULL | (rng() % 3) << 16 | (rng() & 0x7FFF);
    reverse[i] = (random.size() - i) << 40;
  }
  sets.push_back(random);
  sets.push_back(shared);
  sets.push_back(reverse);
  for (std::vector<uint64_t>& keys : sets) {
    std::vector<uint64_t> want = keys;
    std::sort(want.begin(), want.end());
    radix_sort(keys);
    EXPECT_EQ(keys, want);
  }
}

// Keys of two words, the first the more significant, as a text key and its
// record number are held; items of equal bytes keep their order.
TEST(RadixSort, WideKeysByTheirBytesAndEqualOnesInTurn) {
  struct Item {
    uint64_t high, low;
    int order;
  };
  std::mt19937_64 rng(5);
  std::vector<Item> items;
  for (int i = 0; i < 4000; ++i) items.push_back({rng() % 5 << 56, rng() % 7, i});
  std::vector<Item> want = items;
  std::stable_sort(want.begin(), want.end(),
                   [](const Item& a, const Item& b) { return a.high != b.high ? a.high < b.high : a.low < b.low; });
  radix_sort(items, 16, [](const Item& it, int b) {
    return static_cast<unsigned>((b < 8 ? it.low : it.high) >> (8 * (b % 8))) & 0xffu;
  });
  for (std::size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].order, want[i].order) << i;
}

}  // namespace
}  // namespace qlrpt
