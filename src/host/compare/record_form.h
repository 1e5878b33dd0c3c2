// RecordForm: how the comparison reads the output records of a grouper, one
// per input record: as the JSON response it compares, and the grouping method
// and spell the record belongs to. JSON lines are responses already; a CSV
// row (see csv_output_layout.h) is read back into the shape of one: the spell
// key as "Id", the "Spell." columns as the spell's members, the row's episode
// as the one element of "Episodes" (its key as "Id").
#ifndef TALVIK_HOST_COMPARE_RECORD_FORM_H_
#define TALVIK_HOST_COMPARE_RECORD_FORM_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/compare/record_places.h"
#include "host/tables/mode_catalog.h"

namespace talvik::host {

class RecordForm {
 public:
  virtual ~RecordForm() = default;

  // The record as a response; may point into `scratch`.
  virtual std::string_view response(std::string_view record, std::string& scratch) const = 0;
  // The method of the record at `place` whose output is `record`: one of the
  // catalog, else kUnknownModeName.
  virtual std::string mode(const RecordPlace& place, std::string_view record) const = 0;
  // Whether `record` continues the spell of `previous`, the record before it,
  // so that its spell's changes are not counted again.
  virtual bool continuesSpell(std::string_view previous, std::string_view record) const = 0;
};

class JsonLinesForm final : public RecordForm {
 public:
  explicit JsonLinesForm(const ModeCatalog& catalog) : catalog_(catalog) {}
  std::string_view response(std::string_view record, std::string& scratch) const override;
  std::string mode(const RecordPlace& place, std::string_view record) const override;
  bool continuesSpell(std::string_view, std::string_view) const override { return false; }

 private:
  const ModeCatalog& catalog_;
};

class CsvRowForm final : public RecordForm {
 public:
  // `header` is the output's header row (without its line break); `keys` the
  // number of key columns it begins with, the spell key first when
  // `spellKeyed`.
  CsvRowForm(std::string_view header, char separator, size_t keys, bool spellKeyed,
             const ModeCatalog& catalog);
  std::string_view response(std::string_view record, std::string& scratch) const override;
  std::string mode(const RecordPlace& place, std::string_view record) const override;
  bool continuesSpell(std::string_view previous, std::string_view record) const override;

 private:
  std::string cell(std::string_view record, std::string_view name) const;

  std::vector<std::string> header_;
  const char separator_;
  const size_t keys_;
  const bool spellKeyed_;
  const ModeCatalog& catalog_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_RECORD_FORM_H_
