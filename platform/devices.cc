#include "platform/devices.h"

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

namespace qlrpt {

namespace {

// The folder of the program or shared library this code is part of; empty
// when it cannot be told.
std::string own_folder() {
  Dl_info info{};
  link_map* map = nullptr;
  if (::dladdr1(reinterpret_cast<void*>(&own_folder), &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) == 0 || !map)
    return {};
  std::string path = map->l_name;
  if (path.empty()) {  // the program itself
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0) return {};
    path.assign(buf, static_cast<std::size_t>(n));
  }
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

DeviceModule::~DeviceModule() {
  if (handle_) ::dlclose(handle_);
}

const DeviceEntries* DeviceModule::entries() {
  if (entries_ || !error_.empty()) return entries_;
  // Opened by its full path, never searched for: beside the program or
  // library (the build folder), in ledgerly/ beside the installed library,
  // or where the installed program keeps it.
  const std::string folder = own_folder();
  if (folder.empty()) {
    error_ = "the printing and screen module cannot be found: the program's folder is unknown";
    return nullptr;
  }
  std::string why;
  for (const char* below : {".", "ledgerly", LEDGERLY_DEVICES_FROM_PROGRAM}) {
    const std::string path = folder + "/" + below + "/" + kDeviceModuleName;
    if (::access(path.c_str(), F_OK) != 0) continue;
    handle_ = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_) break;
    const char* e = ::dlerror();
    why = e ? e : path;
  }
  if (!handle_) {
    error_ = "the printing and screen module cannot be opened: " +
             (why.empty() ? std::string(kDeviceModuleName) + " is not installed beside " + folder : why);
    return nullptr;
  }
  using EntriesFunction = const DeviceEntries* (*)(int);
  const auto get = reinterpret_cast<EntriesFunction>(::dlsym(handle_, kDeviceEntriesSymbol));
  entries_ = get ? get(kDeviceEntriesVersion) : nullptr;
  if (!entries_) {
    ::dlclose(handle_);
    handle_ = nullptr;
    error_ = std::string("the printing and screen module ") + kDeviceModuleName + " is of another build";
  }
  return entries_;
}

}  // namespace qlrpt
