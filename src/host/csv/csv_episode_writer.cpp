/*
 * Turns the cells of one row into a JSON object: the Id first, then the single items, then the
 * lists as arrays, with each value written as a string. The layout's column indexes are used
 * unchecked, so `cells` must have a cell for each header column.
 */
#include "host/csv/csv_episode_writer.h"

#include <string_view>

namespace talvik::host {

namespace {

void WriteString(rapidjson::Writer<rapidjson::StringBuffer>& writer, std::string_view text) {
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

void CsvEpisodeWriter::write(rapidjson::Writer<rapidjson::StringBuffer>& writer,
                             const CsvInputLayout& layout, const std::vector<std::string>& cells,
                             size_t ordinal) {
  writer.StartObject();
  if (layout.episodeKeyColumn() < 0) {
    writer.Key("Id");
    WriteString(writer, NumberedEpisodeId(ordinal));
  } else if (!cells[layout.episodeKeyColumn()].empty()) {
    writer.Key("Id");
    WriteString(writer, cells[layout.episodeKeyColumn()]);
  }
  for (const auto& item : layout.items()) {
    const std::string& value = cells[item.column];
    if (value.empty()) continue;
    WriteString(writer, item.name);
    WriteString(writer, value);
  }
  for (const auto& list : layout.lists()) {
    // `count`, not values_.size(), tells how many values this list has, since values_ keeps
    // strings of earlier lists. Cells "A;;B" and "" collect A, "", B, ""; the loop below drops the
    // last and keeps the inner blank.
    size_t count = 0;
    for (size_t column : list.columns) {
      std::string_view cell = cells[column];
      for (;;) {
        size_t end = cell.find(kListSeparator);
        if (count == values_.size()) values_.emplace_back();
        values_[count++].assign(cell.substr(0, end));
        if (end == std::string_view::npos) break;
        cell.remove_prefix(end + 1);
      }
    }
    while (count > 0 && values_[count - 1].empty()) --count;
    if (count == 0) continue;
    WriteString(writer, list.name);
    writer.StartArray();
    for (size_t i = 0; i < count; ++i) WriteString(writer, values_[i]);
    writer.EndArray();
  }
  writer.EndObject();
}

}  // namespace talvik::host
