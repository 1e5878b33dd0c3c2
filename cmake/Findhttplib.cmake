# Finds cpp-httplib, which ships no CMake package file on Debian. Debian's build
# is compiled: the header only declares, libcpp-httplib holds the code, and its
# pkg-config file names the definitions (TLS, compression) the library was built
# with, which every file that includes the header must share.
find_path(HTTPLIB_INCLUDE_DIR httplib.h)
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(HTTPLIB_PC QUIET IMPORTED_TARGET cpp-httplib)
endif()
include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(httplib REQUIRED_VARS HTTPLIB_INCLUDE_DIR)
if(httplib_FOUND AND NOT TARGET httplib::httplib)
  add_library(httplib::httplib INTERFACE IMPORTED)
  set_target_properties(httplib::httplib PROPERTIES INTERFACE_INCLUDE_DIRECTORIES
                                                    "${HTTPLIB_INCLUDE_DIR}")
  if(TARGET PkgConfig::HTTPLIB_PC)
    target_link_libraries(httplib::httplib INTERFACE PkgConfig::HTTPLIB_PC)
  endif()
endif()
