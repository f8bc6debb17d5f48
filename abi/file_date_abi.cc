/*
 * Replaces the caller's date text only when the lookup yields a value; takes no client lock.
 */
#include "abi/abi_support.h"
#include "entry/file_date.h"

extern "C" void FILEDATETIME(QLTEXT fileName, QLTEXT* dateText) {
  qlrpt::abi::guarded([&] {
    qlrpt::abi::TextRef date(dateText);
    if (auto found = qlrpt::FILEDATETIME(qlrpt::abi::to_string(fileName))) {
      date.value = *found;
      date.commit();
    }
  });
}
