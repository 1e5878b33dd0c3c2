// SpellRequestWriter: the grouping request of one spell made from its
// episodes' rows, each a JSON object of column names and values (in
// PostgreSQL, to_jsonb of a table's row). The columns are read as talvik
// group reads the columns of a CSV extract (csv_input_layout.h): "SpellId"
// gives the spell's Id, "EpisodeId" (else "Id") each episode's, else they are
// numbered; list items are JSON arrays, ";"-separated text or numbered
// columns (Diagnosis_1, ...); blanks around a value are dropped, and an
// empty or null value is an item not given. A number is its text as it was
// written, true and false are words; an object, or an array inside a list, is
// its JSON text (its numbers written as strings).
#ifndef TALVIK_DATABASE_SPELL_REQUEST_WRITER_H_
#define TALVIK_DATABASE_SPELL_REQUEST_WRITER_H_

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/csv/csv_episode_writer.h"
#include "host/csv/csv_input_layout.h"

namespace talvik::database {

class SpellRequestWriter {
 public:
  // `rows`: a JSON array of the episodes' rows, in episode order. `mode`
  // names the grouping method; an empty one takes the first row's "Group".
  // False, with `problem` set, when `rows` is no array of objects or its
  // columns cannot be read as a CSV header could.
  bool write(std::string_view mode, std::string_view rows, std::string& problem);
  // The request, NUL-terminated; valid until the next write().
  const char* request() const { return request_.GetString(); }
  size_t length() const { return request_.GetSize(); }

 private:
  // The columns of every row, in the order they first appear.
  void collectColumns(const rapidjson::Value& rows);
  bool buildLayout(std::string& problem);
  void fillCells(const rapidjson::Value& row, std::vector<std::string>& cells);
  void appendText(const rapidjson::Value& value, std::string& out);

  std::vector<std::string> columns_;
  std::map<std::string, size_t, std::less<>> columnIndex_;
  std::string header_;  // the header line the layout was built from
  host::CsvInputLayout layout_;
  std::vector<std::vector<std::string>> cells_;  // by row, reused
  host::CsvEpisodeWriter episodeWriter_;
  rapidjson::StringBuffer request_;
};

}  // namespace talvik::database

#endif  // TALVIK_DATABASE_SPELL_REQUEST_WRITER_H_
