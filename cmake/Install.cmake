# Installation (GNUInstallDirs) and the Debian package (cpack -G DEB): the
# shared library with its versioned soname, the C header, the command-line
# host and its man page, a pkg-config file and a CMake package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS qlrpt1 EXPORT qlrpt1Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  PUBLIC_HEADER DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(TARGETS ledgerly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(TARGETS ledgerly_devices_module ledgerly_pdf_module LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/ledgerly COMPONENT runtime)
install(TARGETS ledgerly-serve RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/ledgerly COMPONENT runtime)
# The man page is made from ledgerly's own help text (--help-man), so the two
# cannot drift.
find_program(HELP2MAN help2man)
if(HELP2MAN)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/ledgerly.1
    COMMAND ${HELP2MAN} --no-info --help-option=--help-man --version-option=--version
            --include=${CMAKE_SOURCE_DIR}/cli/ledgerly.h2m --output=${CMAKE_BINARY_DIR}/ledgerly.1 $<TARGET_FILE:ledgerly>
    DEPENDS ledgerly ${CMAKE_SOURCE_DIR}/cli/ledgerly.h2m
    COMMENT "Writing the man page ledgerly.1")
  add_custom_target(ledgerly_man ALL DEPENDS ${CMAKE_BINARY_DIR}/ledgerly.1)
  install(FILES ${CMAKE_BINARY_DIR}/ledgerly.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
else()
  message(WARNING "help2man not found (scripts/setup installs it): no man page")
endif()

# The .pc file finds its prefix from where it lies, so a staged install works
# as the installed one does.
file(RELATIVE_PATH PC_PREFIX_FROM_PCDIR "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
string(REGEX REPLACE "/$" "" PC_PREFIX_FROM_PCDIR "${PC_PREFIX_FROM_PCDIR}")
configure_file(cmake/qlrpt1.pc.in ${CMAKE_BINARY_DIR}/qlrpt1.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/qlrpt1.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

set(QLRPT1_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/qlrpt1)
install(EXPORT qlrpt1Targets NAMESPACE qlrpt1:: DESTINATION ${QLRPT1_CMAKE_DIR} COMPONENT development)
configure_package_config_file(cmake/qlrpt1Config.cmake.in ${CMAKE_BINARY_DIR}/qlrpt1Config.cmake
  INSTALL_DESTINATION ${QLRPT1_CMAKE_DIR})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/qlrpt1ConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/qlrpt1Config.cmake ${CMAKE_BINARY_DIR}/qlrpt1ConfigVersion.cmake
  DESTINATION ${QLRPT1_CMAKE_DIR} COMPONENT development)

set(CPACK_PACKAGE_NAME ledgerly)
set(CPACK_PACKAGE_VENDOR "Ledgerly Reports")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Report library of a bookkeeping host, with its command-line host")
set(CPACK_PACKAGE_DESCRIPTION
  "libqlrpt1 writes journal listings, detailed ledgers, trial balances and the other reports of a client's books from the host's fixed-record files, as fixed-pitch text for printers. ledgerly runs them from the command line.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Ledgerly Reports <ledgerly@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The PDFs are drawn in DejaVu Sans Mono, which no library dependency brings;
# libxlsxwriter is opened only when a workbook is made, so the package's
# libraries do not name it either.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libxlsxwriter4")
include(CPack)
