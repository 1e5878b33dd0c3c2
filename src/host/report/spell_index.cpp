/*
 * Appends one CSV line per call to the caller's string, or nothing when that is null.
 */
#include "host/report/spell_index.h"

#include "host/csv/csv_codec.h"

namespace talvik::host {

void SpellIndex::add(std::string_view figure, std::string_view mode, std::string_view key,
                     std::string_view detail, std::string_view spell, uint64_t line) {
  if (out_ == nullptr) return;
  std::string& out = *out_;
  // Written as it is, without AppendCsvCell, so a figure must hold no comma, quote or line break.
  out += figure;
  out += ',';
  AppendCsvCell(out, mode, ',');
  out += ',';
  AppendCsvCell(out, key, ',');
  out += ',';
  AppendCsvCell(out, detail, ',');
  out += ',';
  AppendCsvCell(out, spell, ',');
  out += ',';
  out += std::to_string(line);
  out += '\n';
}

}  // namespace talvik::host
