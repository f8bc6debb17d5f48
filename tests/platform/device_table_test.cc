// The devices module's boundary: one plain C entry point, a table given only
// to a caller of the same build, and entries that turn bad input into a
// failed call rather than a crash or an exception through the caller.
#include <dlfcn.h>

#include <sstream>

#include <gtest/gtest.h>

#include "platform/device_table.h"
#include "platform/device_wire.h"
#include "platform/devices.h"
#include "tests/support/process.h"

namespace qlrpt {
namespace {

const std::string kModule = std::string(LEDGERLY_BUILD_DIR) + "/" + kDeviceModuleName;

TEST(DeviceTable, TheModuleExportsOneCFunctionAndAnswersOnlyItsOwnBuild) {
  const auto nm = testing::run_tool({"nm", "-D", "--defined-only", kModule});
  ASSERT_EQ(nm.status, 0) << nm.err;
  std::vector<std::string> exported;
  std::istringstream lines(nm.out);
  for (std::string line; std::getline(lines, line);)
    if (line.find(" T ") != std::string::npos) exported.push_back(line.substr(line.rfind(' ') + 1));
  EXPECT_EQ(exported, std::vector<std::string>{"ledgerly_devices_table"}) << nm.out;

  void* handle = ::dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  const auto get = reinterpret_cast<ledgerly_devices_table_function>(::dlsym(handle, LEDGERLY_DEVICES_TABLE_SYMBOL));
  ASSERT_NE(get, nullptr);
  EXPECT_EQ(get("0.0-19700101T000000Z-000000000000"), nullptr);
  EXPECT_EQ(get(""), nullptr);
  EXPECT_EQ(get(nullptr), nullptr);
  const ledgerly_device_table* table = get(kDevicesBuildId);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->size, sizeof(ledgerly_device_table));

  // Bytes of another build, cut short or garbage: each entry says it failed.
  const std::string bad[] = {"", "\x05", std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8) + "x"};
  for (const std::string& in : bad) {
    for (auto entry : {table->find_cups_destination, table->submit_cups_job, table->render_pdf}) {
      wire::Received out(table->release);
      EXPECT_NE(entry(in.data(), in.size(), &out.buffer), 0) << in.size();
    }
  }
  // A sound call through the same table: a PDF of one printed line.
  wire::Received out(table->release);
  const wire::Writer in = wire::Writer().text("HELLO\r\n\f").number(0).number(0).number(1).text("t").text("c");
  ASSERT_EQ(table->render_pdf(in.bytes().data(), in.bytes().size(), &out.buffer), 0);
  wire::Reader r = out.reader();
  EXPECT_EQ(r.text().substr(0, 5), "%PDF-");
  EXPECT_EQ(r.text(), "");
  EXPECT_EQ(r.integer(), 1);
  EXPECT_TRUE(r.ok());
  ::dlclose(handle);
}

}  // namespace
}  // namespace qlrpt
