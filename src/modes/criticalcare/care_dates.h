// The date checks of a neonatal or paediatric critical care episode: the day of
// care ("CCDate") and the discharge date ("DISDATE") must both be real dates.
#ifndef TALVIK_MODES_CRITICALCARE_CARE_DATES_H_
#define TALVIK_MODES_CRITICALCARE_CARE_DATES_H_

#include "model/records.h"

namespace talvik {

// Appends "is blank" for a date that is absent or empty and "is invalid" for one
// that is not a CCYYMMDD date; true when both dates are valid. Creates nothing.
bool CheckCareDates(EpisodeRecord& episode);

}  // namespace talvik

#endif  // TALVIK_MODES_CRITICALCARE_CARE_DATES_H_
