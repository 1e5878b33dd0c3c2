// PrintTextTable: rows of cells as the command's summaries print them, the
// first column aligned left and the others (counts) right, two spaces apart.
#ifndef TALVIK_CLI_TEXT_TABLE_H_
#define TALVIK_CLI_TEXT_TABLE_H_

#include <ostream>
#include <string>
#include <vector>

namespace talvik::cli {

// Every row has as many cells as the first; `rows` is not empty.
void PrintTextTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows);

}  // namespace talvik::cli

#endif  // TALVIK_CLI_TEXT_TABLE_H_
