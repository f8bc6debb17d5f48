#include "abi/abi_support.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/linux_platform.h"

namespace qlrpt::abi {

std::string to_string(QLTEXT text) {
  if (!text) return {};
  const int32_t n = QLTextLength(text);
  return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

// The new text is allocated before the old one is freed, so a failed allocation leaves the
// caller's text as it was.
void TextRef::commit() {
  if (!ref_ || value == original_) return;
  QLTEXT fresh = QLTextAlloc(value.data(), static_cast<int32_t>(value.size()));
  if (!fresh) return;
  QLTextFree(*ref_);
  *ref_ = fresh;
  original_ = value;
}

namespace {

LinuxPlatform& host_platform() {
  static LinuxPlatform platform;
  return platform;
}

}  // namespace

RunContext& instance() {
  static RunContext library(host_platform());
  return library;
}

void begin_host_call() {
  // The host may change its environment between calls, as it always could;
  // within a call it is read no more.
  host_platform().set_environment(Environment::current());
  instance().clear_messages();  // nobody reads the host context's; they are not kept
  instance().outcome() = {};
}

}  // namespace qlrpt::abi

extern "C" {

QLTEXT QLTextAlloc(const char* bytes, int32_t length) {
  if (length < 0 || (length > 0 && !bytes)) return nullptr;
  // The length sits in the 4 bytes before the text, a NUL after it.
  char* block = static_cast<char*>(std::malloc(sizeof(int32_t) + static_cast<std::size_t>(length) + 1));
  if (!block) return nullptr;
  std::memcpy(block, &length, sizeof length);
  if (length > 0) std::memcpy(block + sizeof(int32_t), bytes, static_cast<std::size_t>(length));
  block[sizeof(int32_t) + static_cast<std::size_t>(length)] = '\0';
  return block + sizeof(int32_t);
}

int32_t QLTextLength(QLTEXT text) {
  if (!text) return 0;
  int32_t n = 0;
  std::memcpy(&n, text - sizeof(int32_t), sizeof n);
  return n;
}

void QLTextFree(QLTEXT text) {
  if (text) std::free(text - sizeof(int32_t));
}

}  // extern "C"
