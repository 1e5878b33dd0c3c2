// CsvEpisodeWriter: writes one CSV row as an episode object of a grouping
// request, its columns read as the input layout says.
#ifndef TALVIK_HOST_CSV_CSV_EPISODE_WRITER_H_
#define TALVIK_HOST_CSV_CSV_EPISODE_WRITER_H_

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "host/csv/csv_input_layout.h"

namespace talvik::host {

class CsvEpisodeWriter {
 public:
  // `ordinal` (1-based) numbers the episode's "Id" when the file has no
  // episode key.
  void write(rapidjson::Writer<rapidjson::StringBuffer>& writer, const CsvInputLayout& layout,
             const std::vector<std::string>& cells, size_t ordinal);

 private:
  std::vector<std::string> values_;  // reused for each list
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_CSV_CSV_EPISODE_WRITER_H_
