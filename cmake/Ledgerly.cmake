# One warnings list for every target. -Wrestrict is off: g++ 12 reports it
# falsely inside std::string's operator+ at -O2 and above. Aggregates are
# initialised with their leading members only, so that warning is off too.
function(ledgerly_warnings target)
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor -Woverloaded-virtual -Wno-missing-field-initializers>
    $<$<AND:$<COMPILE_LANGUAGE:CXX>,$<CXX_COMPILER_ID:GNU>>:-Wno-restrict>
    $<$<COMPILE_LANGUAGE:C>:-Wall -Wextra -Wpedantic -Wconversion>)
endfunction()

# One layer of the tree: a static library ledgerly_<name> (or the TARGET
# given) of every .cc in its FOLDERS (default: the folder of its name; new
# files join at the next build), less the EXCLUDE stems, plus the FILES stems
# taken from another folder. It links the layers named in DEPENDS, PRIVATE, and
# nothing else of the tree; LINKS are outside libraries. The layering check
# (tests/layering/check_layers.sh) reads these calls from CMakeLists.txt, one
# call a line, to know which folder may include which.
#
# A static library leaves a call into a layer it does not name for its
# consumer's link to find. So every static layer also gets
# ledgerly_<name>_links, a program of all its objects and only its DEPENDS:
# such a call fails that link, and with it the build.
function(ledgerly_layer name)
  cmake_parse_arguments(L "" "TARGET" "FOLDERS;FILES;EXCLUDE;DEPENDS;LINKS" ${ARGN})
  if(NOT L_FOLDERS AND NOT L_FILES)
    set(L_FOLDERS ${name})
  endif()
  set(sources)
  foreach(folder ${L_FOLDERS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cc)
    list(APPEND sources ${found})
  endforeach()
  get_property(claimed GLOBAL PROPERTY LEDGERLY_CLAIMED_FILES)
  foreach(stem ${L_EXCLUDE} ${claimed})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/${stem}.cc)
  endforeach()
  foreach(stem ${L_FILES})
    # A stem may name a header alone: the layer holds it, nothing is compiled.
    if(EXISTS ${CMAKE_SOURCE_DIR}/${stem}.cc)
      list(APPEND sources ${CMAKE_SOURCE_DIR}/${stem}.cc)
    endif()
    set_property(GLOBAL APPEND PROPERTY LEDGERLY_CLAIMED_FILES ${stem})
  endforeach()
  list(TRANSFORM L_DEPENDS PREPEND ledgerly_ OUTPUT_VARIABLE deps)

  if(L_TARGET)
    set(target ${L_TARGET})
    target_sources(${target} PRIVATE ${sources})
    # A shared library or program carries its layers inside; nothing of them
    # is part of what it exports.
    list(TRANSFORM deps REPLACE "^(.+)$" "$<BUILD_INTERFACE:\\1>")
  else()
    set(target ledgerly_${name})
    add_library(${target} STATIC ${sources})
  endif()
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}> $<BUILD_INTERFACE:${CMAKE_SOURCE_DIR}/include>)
  target_link_libraries(${target} PRIVATE ${deps} ${L_LINKS})
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
    LEDGERLY_DEPENDS "${deps}")
  ledgerly_warnings(${target})

  if(NOT L_TARGET)
    add_executable(${target}_links ${CMAKE_SOURCE_DIR}/cmake/link_check.cc)
    target_link_libraries(${target}_links PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}>")
    set_target_properties(${target}_links PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/link_checks)
  endif()
endfunction()

# Registers one GoogleTest program; its tests run from the source tree so that
# golden files are found by relative path.
function(ledgerly_test name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ledgerly_all_layers ledgerly_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  ledgerly_warnings(${name})
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES ENVIRONMENT "LEDGERLY_SOURCE_DIR=${CMAKE_SOURCE_DIR};LEDGERLY_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()
