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
const std::string kPdfModule = std::string(LEDGERLY_BUILD_DIR) + "/" + kPdfModuleName;

// What a module exports as functions (nm's "T" lines).
std::vector<std::string> exported_functions(const std::string& module) {
  const auto nm = testing::run_tool({"nm", "-D", "--defined-only", module});
  EXPECT_EQ(nm.status, 0) << nm.err;
  std::vector<std::string> exported;
  std::istringstream lines(nm.out);
  for (std::string line; std::getline(lines, line);)
    if (line.find(" T ") != std::string::npos) exported.push_back(line.substr(line.rfind(' ') + 1));
  return exported;
}

// The module's table for build_id, through its one exported function.
template <typename Get>
auto table_of(void* handle, const char* symbol, const char* build_id) {
  const auto get = reinterpret_cast<Get>(::dlsym(handle, symbol));
  EXPECT_NE(get, nullptr) << symbol;
  return get ? get(build_id) : nullptr;
}

const char* const kOtherBuilds[] = {"0.0-19700101T000000Z-000000000000", "", nullptr};
// Bytes of another build, cut short or garbage.
const std::string kBadInputs[] = {"", "\x05", std::string("\xff\xff\xff\xff\xff\xff\xff\x7f", 8) + "x"};

TEST(DeviceTable, TheModuleExportsOneCFunctionAndAnswersOnlyItsOwnBuild) {
  EXPECT_EQ(exported_functions(kModule), std::vector<std::string>{"ledgerly_devices_table"});

  void* handle = ::dlopen(kModule.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  for (const char* other : kOtherBuilds)
    EXPECT_EQ(table_of<ledgerly_devices_table_function>(handle, LEDGERLY_DEVICES_TABLE_SYMBOL, other), nullptr);
  const ledgerly_device_table* table =
      table_of<ledgerly_devices_table_function>(handle, LEDGERLY_DEVICES_TABLE_SYMBOL, kDevicesBuildId);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->size, sizeof(ledgerly_device_table));
  // Each entry says it failed.
  for (const std::string& in : kBadInputs) {
    for (auto entry : {table->find_cups_destination, table->submit_cups_job}) {
      wire::Received out(table->release);
      EXPECT_NE(entry(in.data(), in.size(), &out.buffer), 0) << in.size();
    }
  }
  ::dlclose(handle);
}

TEST(DeviceTable, ThePdfModuleExportsOneCFunctionAndAnswersOnlyItsOwnBuild) {
  EXPECT_EQ(exported_functions(kPdfModule), std::vector<std::string>{"ledgerly_pdf_table"});

  void* handle = ::dlopen(kPdfModule.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << ::dlerror();
  for (const char* other : kOtherBuilds)
    EXPECT_EQ(table_of<ledgerly_pdf_table_function>(handle, LEDGERLY_PDF_TABLE_SYMBOL, other), nullptr);
  const ledgerly_pdf_entries* table = table_of<ledgerly_pdf_table_function>(handle, LEDGERLY_PDF_TABLE_SYMBOL, kDevicesBuildId);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->size, sizeof(ledgerly_pdf_entries));
  for (const std::string& in : kBadInputs) {
    wire::Received out(table->release);
    EXPECT_NE(table->render_pdf("x", 1, in.data(), in.size(), &out.buffer), 0) << in.size();
  }
  const std::string report = "HELLO\r\n\f";
  const auto options = [](const std::string& report_path = {}) {
    return wire::Writer().number(0).number(0).number(1).text("t").text("c").text(report_path);
  };
  {
    wire::Received out(table->release);
    const wire::Writer in = options();
    EXPECT_NE(table->render_pdf(nullptr, 5, in.bytes().data(), in.bytes().size(), &out.buffer), 0);
  }
  // Sound calls through the same table: a PDF of one printed line from the
  // lent bytes, then from the report's file read by the module (or why it
  // could not be read).
  std::string pdf;
  {
    wire::Received out(table->release);
    const wire::Writer in = options();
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
  testing::write_file(dir.file("report.prn"), report);
  for (const auto& [path, error] : {std::pair{dir.file("report.prn"), std::string()},
                                    std::pair{dir.file("gone.prn"), "cannot read " + dir.file("gone.prn")}}) {
    wire::Received out(table->release);
    const wire::Writer in = options(path);
    ASSERT_EQ(table->render_pdf(nullptr, 0, in.bytes().data(), in.bytes().size(), &out.buffer), 0);
    wire::Reader r = out.reader();
    EXPECT_EQ(r.text(), error);
    r.integer();
    r.number();
    EXPECT_EQ(r.text(), error.empty() ? pdf : "");
    EXPECT_TRUE(r.ok());
  }
  // Into a file from the module's result: whole, or why not.
  const PdfEntries entries(*table);
  const print::PdfOptions pdf_options;
  const std::string made = entries.render_pdf(report, pdf_options).bytes;
  for (const auto& [target, written] : {std::pair{dir.file("out.pdf"), true}, std::pair{dir.file("none/out.pdf"), false}}) {
    std::string why = "stale";
    const print::PdfResult r = entries.render_pdf_file(report, pdf_options, target, why);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.bytes, "");
    EXPECT_EQ(why.empty(), written) << why;
    EXPECT_EQ(testing::file_exists(target), written);
    if (written) {
      EXPECT_EQ(testing::read_file(target), made);
    }
  }
  ::dlclose(handle);
}

}  // namespace
}  // namespace qlrpt
