# One warnings list for every target. -Wrestrict is off: g++ 12 reports it
# falsely inside std::string's operator+ at -O2 and above. Aggregates are
# initialised with their leading members only, so that warning is off too.
function(ledgerly_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers>
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-restrict>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic>)
endfunction()

# Registers one GoogleTest program; its tests run from the source tree so that
# golden files are found by relative path.
function(ledgerly_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE qlrpt_core ledgerly_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  ledgerly_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "LEDGERLY_SOURCE_DIR=${CMAKE_SOURCE_DIR};LEDGERLY_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
