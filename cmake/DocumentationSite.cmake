# The documentation site: docs/ built offline with Debian's mkdocs
# (tools/documentation_site.py), with the field reference made from the
# command's talvik schema --describe, into docs/html/ of the build folder. The
# top-level CMakeLists.txt installs it under share/doc/talvik/html, where the
# manual pages point. Built when mkdocs is found (scripts/packages.txt has it).
find_program(TALVIK_MKDOCS mkdocs DOC "Debian's mkdocs, to build the documentation site")
if(NOT TALVIK_MKDOCS)
  message(STATUS "mkdocs not found: the documentation site is not built")
  return()
endif()
if(NOT Python3_EXECUTABLE)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()
file(GLOB_RECURSE documentation_pages CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/docs/*")
set(site "${CMAKE_BINARY_DIR}/docs")
add_custom_command(
  OUTPUT "${site}/html/index.html"
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/documentation_site.py"
          --source "${CMAKE_SOURCE_DIR}" --talvik "$<TARGET_FILE:talvik_command>" --out "${site}"
  DEPENDS talvik_command ${documentation_pages} "${CMAKE_SOURCE_DIR}/mkdocs.yml"
          "${CMAKE_SOURCE_DIR}/CONTRIBUTING.md" "${CMAKE_SOURCE_DIR}/tools/documentation_site.py"
          "${CMAKE_SOURCE_DIR}/tools/field_reference.py"
  COMMENT "Building the documentation site" VERBATIM)
add_custom_target(talvik_docs ALL DEPENDS "${site}/html/index.html")

if(TALVIK_BUILD_TESTS)
  # Every link of the site leads to a page, file or anchor that is there.
  add_test(NAME documentation_links
           COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/check_site_links.py"
                   "${site}/html")
endif()
