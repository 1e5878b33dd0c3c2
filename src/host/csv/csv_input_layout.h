// CsvInputLayout: what each column of a CSV extract means, read from its
// header of data item names.
//
// - The spell key column (default "SpellId"): consecutive rows with equal
//   values form one spell, and the value is the spell's "Id". Without such a
//   column every row is a spell of its own.
// - The episode key column (default "EpisodeId", else an "Id" column): the
//   episode's "Id". Without one, episodes are numbered 01, 02, ... in their
//   spell, as the modes' episode order lists them.
// - "Group": the grouping method of the spell, read from its first row; an
//   empty cell, or a file without the column, takes the default method.
// - Every other column is an episode data item. List items (by the data item
//   dictionary) take a cell of ";"-separated values, numbered columns
//   NAME_1, NAME_2, ... (one value each, in number order), or both (the plain
//   column first). Empty values at the end of a list are dropped; inner ones
//   keep their place, since position matters (the first diagnosis is the
//   primary one). An empty cell is an item not given.
// - Columns set aside: given the methods the rows are grouped with, a column
//   named after what the grouper writes for them (see csv_result_columns.h:
//   "HRG", "Errors", ...) is never read, so that results grouped again come
//   out as grouping makes them, not as they went in.
// - Carried columns (by default every column that is no data item: patient
//   and provider identifiers, local fields, and the columns set aside) are
//   also copied to the output rows as they are, so that results can be joined
//   back to their source. A carried column whose name the output gives one of
//   its own (a column set aside, a key, "Group") is carried as
//   "Input.<name>", so that no two output columns share a name.
//
// Blanks around a cell are dropped before it is used, except in carried
// columns, unless trimming is turned off.
#ifndef TALVIK_HOST_CSV_CSV_INPUT_LAYOUT_H_
#define TALVIK_HOST_CSV_CSV_INPUT_LAYOUT_H_

#include <string>
#include <string_view>
#include <vector>

#include "host/tables/mode_catalog.h"

namespace talvik::host {

// Joins the items of a list in one cell, in and out.
inline constexpr char kListSeparator = ';';
// Goes before the name of a carried column whose name the output has taken.
inline constexpr std::string_view kCarriedNamePrefix = "Input.";

struct CsvInputOptions {
  char separator = ',';
  std::string spellKey = "SpellId";
  bool spellKeyRequired = false;  // named by the user: its absence is an error
  std::string episodeKey = "EpisodeId";
  // Which columns are carried to the output.
  enum class Carry { kUnknown, kNone, kNamed };
  Carry carry = Carry::kUnknown;
  std::vector<std::string> carried = {};  // for kNamed, by input or carried name
  bool trim = true;
  // The methods the rows are grouped with, for the columns set aside; null:
  // none is (every column is read).
  const ModeCatalog* catalog = nullptr;
  std::string mode = {};   // the method of rows without a "Group" cell, or ""
  bool explained = false;  // results with their paths, "Spell.Why" and "Why"
  // The output column that gives each row its line in the input; "": none.
  std::string lineColumn = {};
};

class CsvInputLayout {
 public:
  struct ItemColumn {
    std::string name;
    size_t column;
  };
  struct ListColumns {
    std::string name;
    std::vector<size_t> columns;  // in value order
  };

  // From the header line. False, with `error` set, for a header that cannot
  // be used; `notes` gets remarks on columns that are ignored, unknown or set
  // aside.
  bool build(std::string_view headerLine, const CsvInputOptions& options, std::string& error,
             std::vector<std::string>& notes);

  char separator() const { return separator_; }
  size_t columnCount() const { return header_.size(); }
  const std::vector<std::string>& header() const { return header_; }
  // Column indexes, -1 when the file has no such column.
  int spellKeyColumn() const { return spellKey_; }
  int episodeKeyColumn() const { return episodeKey_; }
  int groupColumn() const { return group_; }
  // The episode key column's name, or the name the output gives the numbers
  // made up for a file without one.
  const std::string& episodeKeyName() const { return episodeKeyName_; }
  const std::vector<ItemColumn>& items() const { return items_; }
  const std::vector<ListColumns>& lists() const { return lists_; }
  // The columns copied to the output, in header order.
  const std::vector<size_t>& carriedColumns() const { return carried_; }
  // The columns set aside, in header order: neither items nor lists.
  const std::vector<size_t>& setAsideColumns() const { return setAside_; }
  // The name column `column` is carried under: its own, or "Input." before
  // it (once more for each time the name is taken already).
  const std::string& carriedName(size_t column) const { return carriedNames_[column]; }
  // The output column of each row's line in the input, after the carried
  // ones; "" for none.
  const std::string& lineColumn() const { return lineColumn_; }

  // Splits a row and checks its number of cells. False, with `problem` set,
  // for a row that cannot be read; `cells` then holds the cells that could
  // be read all the same (all of a row with the wrong number of them, those
  // before a broken quote), trimmed as a readable row's are, so that the
  // row's key names its spell.
  bool splitRow(std::string_view line, std::vector<std::string>& cells, std::string& problem) const;
  // Whether a row can be read, and then its spell key cell into `key`, as
  // splitRow reads them, for a layout with a spell key column. A row without
  // quotes is not split into cells for it, which makes it several times
  // faster; `cells` and `problem` are room for the others.
  bool readSpellKey(std::string_view line, std::string& key, std::vector<std::string>& cells,
                    std::string& problem) const;

 private:
  // After the columns are read: the name each is carried under.
  void nameCarriedColumns();
  // The one note on the columns set aside and the carried ones renamed.
  void noteSetAsideColumns(std::vector<std::string>& notes) const;
  // False, with `error` set, when two output columns would share a name;
  // `results`: the outcome columns, when the methods are known.
  bool namesEachOutputColumnOnce(const std::vector<std::string>& results, std::string& error) const;

  char separator_ = ',';
  std::vector<std::string> header_;
  int spellKey_ = -1;
  int episodeKey_ = -1;
  int group_ = -1;
  std::string episodeKeyName_;
  std::vector<ItemColumn> items_;
  std::vector<ListColumns> lists_;
  std::vector<size_t> carried_;
  std::vector<size_t> setAside_;
  std::vector<std::string> carriedNames_;  // by column
  std::string lineColumn_;
  std::vector<bool> trimmed_;  // by column: whether its cells are trimmed
};

// True for a line that holds nothing (blank lines are no records).
bool IsBlankLine(std::string_view line);

// The Id given to the `ordinal`th episode (from 1) of a spell whose file has
// no episode key column: "01", "02", ..., "99", "100", ...
std::string NumberedEpisodeId(size_t ordinal);

}  // namespace talvik::host

#endif  // TALVIK_HOST_CSV_CSV_INPUT_LAYOUT_H_
