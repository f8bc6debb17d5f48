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
#include "tests/support/temp_dir.h"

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
    for (auto entry : {table->find_cups_destination, table->submit_cups_job}) {
      wire::Received out(table->release);
      EXPECT_NE(entry(in.data(), in.size(), &out.buffer), 0) << in.size();
    }
    wire::Received out(table->release);
    EXPECT_NE(table->render_pdf("x", 1, in.data(), in.size(), &out.buffer), 0) << in.size();
  }
  const std::string report = "HELLO\r\n\f";
  const auto options = [](const std::string& target, const std::string& report_path = {}) {
    return wire::Writer().number(0).number(0).number(1).text("t").text("c").text(target).text(report_path);
  };
  {
    wire::Received out(table->release);
    const wire::Writer in = options("");
    EXPECT_NE(table->render_pdf(nullptr, 5, in.bytes().data(), in.bytes().size(), &out.buffer), 0);
  }
  // Sound calls through the same table: a PDF of one printed line, back as
  // bytes, then written by the module to a file that comes back whole.
  std::string pdf;
  {
    wire::Received out(table->release);
    const wire::Writer in = options("");
    ASSERT_EQ(table->render_pdf(report.data(), report.size(), in.bytes().data(), in.bytes().size(), &out.buffer), 0);
    wire::Reader r = out.reader();
    EXPECT_EQ(r.text(), "");
    EXPECT_EQ(r.integer(), 1);
    EXPECT_EQ(r.number(), 0);
    pdf = r.text();
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_TRUE(r.ok());
  }
  const testing::TempDir dir;
  for (const auto& [target, written] : {std::pair{dir.path() + "/out.pdf", true}, std::pair{dir.path() + "/none/out.pdf", false}}) {
    wire::Received out(table->release);
    const wire::Writer in = options(target);
    ASSERT_EQ(table->render_pdf(report.data(), report.size(), in.bytes().data(), in.bytes().size(), &out.buffer), 0);
    wire::Reader r = out.reader();
    EXPECT_EQ(r.text(), "");
    EXPECT_EQ(r.integer(), 1);
    EXPECT_EQ(r.number(), 0);
    const std::string why = r.text();
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(why.empty(), written) << why;
    if (written) {
      EXPECT_EQ(testing::read_file(target), pdf);
    }
  }
  // The report read by the module from its file, or why it could not be.
  testing::write_file(dir.file("report.prn"), report);
  for (const auto& [path, error] : {std::pair{dir.file("report.prn"), std::string()},
                                    std::pair{dir.file("gone.prn"), "cannot read " + dir.file("gone.prn")}}) {
    wire::Received out(table->release);
    const wire::Writer in = options(dir.file("read.pdf"), path);
    ASSERT_EQ(table->render_pdf(nullptr, 0, in.bytes().data(), in.bytes().size(), &out.buffer), 0);
    wire::Reader r = out.reader();
    EXPECT_EQ(r.text(), error);
    r.integer();
    r.number();
    EXPECT_EQ(r.text(), "");
    EXPECT_TRUE(r.ok());
    if (error.empty()) {
      EXPECT_EQ(testing::read_file(dir.file("read.pdf")), pdf);
    }
  }
  ::dlclose(handle);
}

}  // namespace
}  // namespace qlrpt
