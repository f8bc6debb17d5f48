// A library instance over a fresh client directory: the smallest set-up of a
// test that reads or writes client files.
#pragma once

#include <string>

#include "core/library.h"
#include "platform/fake_platform.h"
#include "tests/support/temp_dir.h"

namespace qlrpt::testing {

struct LibraryFixture {
  TempDir dir;
  FakePlatform platform;
  Library lib{platform};

  // The client identifier: the directory itself.
  const std::string& client() const { return dir.path(); }
};

}  // namespace qlrpt::testing
