# Writes a C++ source holding the bytes of files, so that a program serves them
# without any file beside it. Run as a script:
#   cmake -DOUTPUT=out.cpp -DINPUT_DIR=dir -DPATTERNS="*.html;*.js" -P EmbedFiles.cmake
# The source defines talvik::server::EmbeddedWebFiles() (server/embedded_files.h),
# one entry per file of INPUT_DIR matching PATTERNS, named by its file name.
set(globs "")
foreach(pattern IN LISTS PATTERNS)
  list(APPEND globs "${INPUT_DIR}/${pattern}")
endforeach()
file(GLOB files LIST_DIRECTORIES false ${globs})
list(SORT files)

set(arrays "")
set(entries "")
set(index 0)
foreach(file IN LISTS files)
  get_filename_component(name "${file}" NAME)
  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  # 32 bytes a line, then each byte as 0xNN.
  string(REGEX REPLACE "(................................................................)" "\\1\n"
                       hex "${hex}")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # A terminating 0 keeps the array non-empty for an empty file; it is not counted.
  string(APPEND arrays "const unsigned char kFile${index}[] = {\n${bytes}0x00};\n")
  string(APPEND entries "    {\"${name}\", kFile${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(text "// Generated from ${INPUT_DIR} by cmake/EmbedFiles.cmake; do not edit.
#include \"server/embedded_files.h\"

namespace talvik::server {

namespace {

${arrays}
const EmbeddedFile kFiles[] = {
${entries}    {nullptr, nullptr, 0},
};

}  // namespace

std::span<const EmbeddedFile> EmbeddedWebFiles() {
  return std::span<const EmbeddedFile>(kFiles, ${index});
}

}  // namespace talvik::server
")

# Rewritten only when it changes, so an unchanged page rebuilds nothing.
set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL text)
  file(WRITE "${OUTPUT}" "${text}")
endif()
