// The bytes the devices module's C table carries (platform/device_table.h):
// numbers as 8 bytes little-endian, texts as their length then their bytes,
// lists as a count then their items. Each side of the boundary compiles its
// own copy of these, so that only bytes cross.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device_table.h"
#include "platform/devices.h"

namespace qlrpt::wire {

class Writer {
 public:
  Writer& number(int64_t v) {
    for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>(static_cast<uint64_t>(v) >> (8 * i) & 0xFF);
    return *this;
  }
  Writer& text(std::string_view s) {
    number(static_cast<int64_t>(s.size()));
    bytes_.append(s);
    return *this;
  }
  Writer& destinations(const std::vector<PrinterDestination>& list) {
    number(static_cast<int64_t>(list.size()));
    for (const PrinterDestination& d : list) text(d.label).text(d.choice);
    return *this;
  }
  Writer& list(const ListScreen& s) {
    text(s.title).number(static_cast<int64_t>(s.header.size()));
    for (const std::string& h : s.header) text(h);
    number(static_cast<int64_t>(s.items.size()));
    for (const ListItem& i : s.items) text(i.text).text(i.note).number(i.enabled);
    text(s.status).text(s.footer).text(s.short_footer).number(static_cast<int64_t>(s.keys.size()));
    for (const std::string& k : s.keys) text(k);
    return number(s.find_by_letters).number(s.selected);
  }
  const std::string& bytes() const { return bytes_; }
  // Into a buffer the receiver frees, with tail (when given) as a last text
  // copied straight in: a large result is copied once; false when there is
  // no memory.
  bool into(ledgerly_buffer* out, const std::string_view* tail = nullptr) const {
    out->data = nullptr;
    out->size = 0;
    Writer length;
    if (tail) length.number(static_cast<int64_t>(tail->size()));
    const std::size_t size = bytes_.size() + length.bytes_.size() + (tail ? tail->size() : 0);
    if (size == 0) return true;
    out->data = static_cast<char*>(std::malloc(size));
    if (!out->data) return false;
    std::memcpy(out->data, bytes_.data(), bytes_.size());
    std::memcpy(out->data + bytes_.size(), length.bytes_.data(), length.bytes_.size());
    if (tail && !tail->empty()) std::memcpy(out->data + bytes_.size() + length.bytes_.size(), tail->data(), tail->size());
    out->size = size;
    return true;
  }

 private:
  std::string bytes_;
};

// Reads what a Writer wrote; past the end (bytes of another build, cut
// short) every read gives zero or empty and ok() turns false.
class Reader {
 public:
  Reader(const char* data, std::size_t size) : bytes_(data ? std::string_view(data, size) : std::string_view()) {}
  int64_t number() {
    if (bytes_.size() < 8) return fail(), 0;
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(bytes_[static_cast<std::size_t>(i)])) << (8 * i);
    bytes_.remove_prefix(8);
    return static_cast<int64_t>(v);
  }
  int integer() { return static_cast<int>(number()); }
  std::string text() { return std::string(view()); }
  // A text as it lies in the buffer read, valid while the buffer is.
  std::string_view view() {
    const int64_t n = number();
    if (n < 0 || static_cast<uint64_t>(n) > bytes_.size()) return fail(), std::string_view();
    const std::string_view s = bytes_.substr(0, static_cast<std::size_t>(n));
    bytes_.remove_prefix(static_cast<std::size_t>(n));
    return s;
  }
  // A count of items still to read, each at least one byte.
  std::size_t count() {
    const int64_t n = number();
    if (n < 0 || static_cast<uint64_t>(n) > bytes_.size()) return fail(), 0;
    return static_cast<std::size_t>(n);
  }
  std::vector<PrinterDestination> destinations() {
    std::vector<PrinterDestination> list(count());
    for (PrinterDestination& d : list) {
      d.label = text();
      d.choice = text();
    }
    return list;
  }
  ListScreen list() {
    ListScreen s;
    s.title = text();
    s.header.resize(count());
    for (std::string& h : s.header) h = text();
    s.items.resize(count());
    for (ListItem& i : s.items) {
      i.text = text();
      i.note = text();
      i.enabled = number() != 0;
    }
    s.status = text();
    s.footer = text();
    s.short_footer = text();
    s.keys.resize(count());
    for (std::string& k : s.keys) k = text();
    s.find_by_letters = number() != 0;
    s.selected = integer();
    return s;
  }
  bool ok() const { return ok_; }

 private:
  void fail() {
    ok_ = false;
    bytes_ = {};
  }
  std::string_view bytes_;
  bool ok_ = true;
};

// A received buffer, released when read.
class Received {
 public:
  explicit Received(void (*release)(void*)) : release_(release) {}
  ~Received() {
    if (buffer.data) release_(buffer.data);
  }
  Received(const Received&) = delete;
  Received& operator=(const Received&) = delete;
  Reader reader() const { return Reader(buffer.data, buffer.size); }
  ledgerly_buffer buffer{nullptr, 0};

 private:
  void (*release_)(void*);
};

// A module's entry: body run with everything it throws caught, 0 when it
// ran through and returned true.
template <typename Body>
int guarded(Body&& body) noexcept {
  try {
    return body() ? 0 : 1;
  } catch (...) {
    return 1;
  }
}

}  // namespace qlrpt::wire
