// SpellChanges: which of the records that differ is the first of its spell
// to do so. A spell of several CSV rows is one spell: its first row that
// differs counts it as changed, and its later rows count neither the spell
// nor its HRG change again. Whether a record continues the spell of the one
// before is asked of the form only when it matters, so that the common
// record, alike on both sides, is never read.
#ifndef TALVIK_HOST_COMPARE_SPELL_CHANGES_H_
#define TALVIK_HOST_COMPARE_SPELL_CHANGES_H_

#include <string_view>

#include "host/compare/record_form.h"

namespace talvik::host {

class SpellChanges {
 public:
  explicit SpellChanges(const RecordForm& form) : form_(form) {}

  // Moves on to `record`, the result after `previous` (empty for the first);
  // both must stay valid until the next call.
  void next(std::string_view previous, std::string_view record);
  // Whether the record continues the spell of the one before.
  bool continues();
  // Ends the record, which differed or not; true when it is the first of its
  // spell to differ.
  bool end(bool differs);

 private:
  const RecordForm& form_;
  std::string_view previous_;
  std::string_view record_;
  bool known_ = false;  // whether continues_ was asked for this record
  bool continues_ = false;
  bool changed_ = false;  // a record of the current spell differed
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_COMPARE_SPELL_CHANGES_H_
