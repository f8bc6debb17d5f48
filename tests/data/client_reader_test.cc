#include "data/client_reader.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/host_text.h"
#include "tests/support/library_fixture.h"

namespace qlrpt {
namespace {

using testing::LibraryFixture;
using testing::write_file;

// Record k of the test file: 151 bytes of the digit k.
std::string record(int k) { return std::string(kClientRecordLength, static_cast<char>('0' + k)); }

// The bytes of the file's record k as the reader must give them: what the
// file holds of it, zeros after.
std::string expected(const std::string& file, int k) {
  const std::size_t at = static_cast<std::size_t>(k - 1) * kClientRecordLength;
  std::string r = at < file.size() ? file.substr(at, kClientRecordLength) : "";
  r.resize(kClientRecordLength, '\0');
  return r;
}

// Record 1 only when whole, record 2 as far as the file holds it, the title
// records only past two records; the file is closed after, and a missing
// file is created empty.
TEST(ClientReader, TakesTheRecordsTheFileHolds) {
  const std::string full = record(1) + record(2) + record(3) + record(4);
  const std::size_t lengths[] = {0, 100, 150, 151, 250, 302, 303, 604, 700};
  for (std::size_t length : lengths) {
    LibraryFixture f;
    const std::string bytes = full.substr(0, std::min(length, full.size()));
    if (length > 0) write_file(f.dir.file("CLIENT"), bytes);
    const ClientFile c = read_client_file(f.ctx.files(), client_path(f.client(), kClientFileName));
    EXPECT_EQ(c.length, static_cast<long long>(bytes.size())) << length;
    EXPECT_EQ(c.whole_record1, length >= 151) << length;
    EXPECT_EQ(c.record1.bytes(), length >= 151 ? record(1) : std::string(kClientRecordLength, '\0')) << length;
    EXPECT_EQ(c.record2.bytes(), expected(bytes, 2)) << length;
    EXPECT_EQ(c.has_title, length > 302) << length;
    if (c.has_title) {
      EXPECT_EQ(c.title1.bytes(), expected(bytes, 3)) << length;
      EXPECT_EQ(c.title2.bytes(), expected(bytes, 4)) << length;
    }
    EXPECT_FALSE(f.ctx.files().is_open(kClientFileNumber)) << length;
    EXPECT_TRUE(std::filesystem::exists(f.dir.file("CLIENT"))) << length;
  }
}

}  // namespace
}  // namespace qlrpt
