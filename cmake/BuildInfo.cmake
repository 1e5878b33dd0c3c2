# The build facts talvik --version gives (src/cli/build_info.h.in). Included by
# the top-level CMakeLists.txt, it adds the target talvik_build_info, which runs
# this file again as a script at every build, so that the commit named is the
# one built; the header is rewritten only when a fact changed, so an unchanged
# tree compiles nothing again.
if(CMAKE_SCRIPT_MODE_FILE)
  set(TALVIK_BUILD_COMMIT unknown)
  find_package(Git QUIET)
  if(GIT_FOUND)
    execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" rev-parse --short=12 HEAD
                    OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed ERROR_QUIET)
    if(NOT failed AND commit)
      set(TALVIK_BUILD_COMMIT "${commit}")
      execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" status --porcelain
                              --untracked-files=no
                      OUTPUT_VARIABLE changes ERROR_QUIET)
      if(changes)
        string(APPEND TALVIK_BUILD_COMMIT "-modified")
      endif()
    endif()
  endif()
  configure_file("${SOURCE_DIR}/src/cli/build_info.h.in" "${OUTPUT}.new" @ONLY)
  file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
  file(REMOVE "${OUTPUT}.new")
  return()
endif()

if(TALVIK_TABLE_KEY STREQUAL TALVIK_DEFAULT_TABLE_KEY)
  set(key_is_default true)
else()
  set(key_is_default false)
endif()
set(build_type "${CMAKE_BUILD_TYPE}")
if(NOT build_type)
  set(build_type "no build type")
endif()
set(build_info "${CMAKE_BINARY_DIR}/generated/cli/build_info.h")
add_custom_target(talvik_build_info
  COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${CMAKE_SOURCE_DIR}" "-DOUTPUT=${build_info}"
          "-DTALVIK_BUILD_TYPE=${build_type}" "-DTALVIK_TABLE_KEY_IS_DEFAULT=${key_is_default}"
          -P "${CMAKE_CURRENT_LIST_FILE}"
  BYPRODUCTS "${build_info}"
  COMMENT "Noting the build's commit for talvik --version" VERBATIM)
add_dependencies(talvik_cli talvik_build_info)
