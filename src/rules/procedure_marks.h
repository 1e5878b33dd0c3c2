// ProcedureMarks: one bit per element of a record's "Procedure" list, naming the
// procedures a deletion or combination will empty.
#ifndef TALVIK_RULES_PROCEDURE_MARKS_H_
#define TALVIK_RULES_PROCEDURE_MARKS_H_

#include <boost/dynamic_bitset.hpp>

namespace talvik {

using ProcedureMarks = boost::dynamic_bitset<>;

}  // namespace talvik

#endif  // TALVIK_RULES_PROCEDURE_MARKS_H_
