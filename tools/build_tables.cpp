// talvik_build_tables SRC_DIR OUT_DIR: enciphers the plain table sources of
// SRC_DIR into the six table files of OUT_DIR with the build's table key. The
// build uses it for the demonstration tables.
#include <exception>
#include <iostream>

#include "refdata/table_key.h"
#include "refdata/table_set_builder.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: talvik_build_tables SRC_DIR OUT_DIR\n";
    return 2;
  }
  try {
    talvik::BuildTableSet(argv[1], argv[2], talvik::kTableKey);
  } catch (const std::exception& e) {
    std::cerr << "talvik_build_tables: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
