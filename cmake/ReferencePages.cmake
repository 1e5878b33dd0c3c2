# The talvik command's manual pages and bash completion, written at build time
# from the command's own definition (tools/reference_pages.cpp), and the pages
# of section 5 for the file formats, from their documentation pages
# (tools/markdown_man.py). Into the build folder: man/man1, man/man5 and
# completion/talvik; the top-level CMakeLists.txt installs them.
add_library(talvik_reference STATIC tools/help_footer.cpp tools/man_page_writer.cpp
                                    tools/bash_completion_writer.cpp tools/undescribed_options.cpp)
target_include_directories(talvik_reference PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(talvik_reference PUBLIC CLI11::CLI11)
add_executable(talvik_reference_pages tools/reference_pages.cpp)
target_link_libraries(talvik_reference_pages PRIVATE talvik_reference talvik_cli)

if(NOT Python3_EXECUTABLE)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
endif()

# The file-format pages: NAME and the documentation page it is made from.
set(TALVIK_FORMAT_PAGES
    "talvik-table-sources|formats/table-sources.md"
    "talvik-tariff-set|tariffs.md"
    "talvik-descriptions|formats/descriptions.md")
set(TALVIK_HTML_DOCS_DIR "${CMAKE_INSTALL_FULL_DATADIR}/doc/talvik/html")
set(man_dir "${CMAKE_BINARY_DIR}/man")
set(format_page_options "")
set(format_page_outputs "")
foreach(entry ${TALVIK_FORMAT_PAGES})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 source)
  list(APPEND format_page_options --format-page "${name}(5)")
  add_custom_command(
    OUTPUT "${man_dir}/man5/${name}.5"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${man_dir}/man5"
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tools/markdown_man.py"
            --name "${name}" --section 5 --version "${PROJECT_VERSION}"
            --html "${TALVIK_HTML_DOCS_DIR}" "${CMAKE_SOURCE_DIR}/docs/${source}"
            -o "${man_dir}/man5/${name}.5"
    DEPENDS "${CMAKE_SOURCE_DIR}/docs/${source}" "${CMAKE_SOURCE_DIR}/tools/markdown_man.py"
    COMMENT "Writing the manual page ${name}(5)" VERBATIM)
  list(APPEND format_page_outputs "${man_dir}/man5/${name}.5")
endforeach()

add_custom_command(
  OUTPUT "${man_dir}/man1/talvik.1" "${CMAKE_BINARY_DIR}/completion/talvik"
  COMMAND "${CMAKE_COMMAND}" -E make_directory "${CMAKE_BINARY_DIR}/completion"
  COMMAND talvik_reference_pages --man "${man_dir}/man1"
          --completion "${CMAKE_BINARY_DIR}/completion/talvik" --tables "${TALVIK_DEMO_TABLES}"
          --installed-tables "${CMAKE_INSTALL_FULL_DATADIR}/talvik/tables/demo"
          --installed-docs "${TALVIK_HTML_DOCS_DIR}" ${format_page_options}
  DEPENDS talvik_reference_pages demo_tables
  COMMENT "Writing the manual pages and completion of talvik" VERBATIM)
add_custom_target(talvik_reference_files ALL
                  DEPENDS "${man_dir}/man1/talvik.1" "${CMAKE_BINARY_DIR}/completion/talvik"
                          ${format_page_outputs})

if(TALVIK_BUILD_TESTS)
  # Every page renders without a warning; the completion completes.
  add_test(NAME man_pages COMMAND bash "${CMAKE_SOURCE_DIR}/tests/reference/check_man_pages.sh"
                                  "${man_dir}" "$<TARGET_FILE:talvik_command>")
  add_test(NAME bash_completion
           COMMAND bash "${CMAKE_SOURCE_DIR}/tests/reference/check_completion.sh"
                   "${CMAKE_BINARY_DIR}/completion/talvik")
endif()
