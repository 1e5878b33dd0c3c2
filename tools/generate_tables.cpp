// talvik_generate_tables OUT_DIR [ROWS [BASE_DIR]]: writes the plain sources of
// a synthetic table set of about ROWS records (default one million) beside the
// chapters of BASE_DIR (for instance tables/demo), for `talvik tables build`.
#include <cstdlib>
#include <exception>
#include <iostream>

#include "tools/table_generator.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: talvik_generate_tables OUT_DIR [ROWS [BASE_DIR]]\n";
    return 2;
  }
  const unsigned long long rows = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1000000;
  try {
    const talvik::GeneratedSources made =
        talvik::GenerateTableSources(argv[1], argc > 3 ? argv[3] : "", rows);
    std::cout << made.rows << " records, " << made.bytes << " plain bytes in " << argv[1] << "\n";
  } catch (const std::exception& e) {
    std::cerr << "talvik_generate_tables: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
