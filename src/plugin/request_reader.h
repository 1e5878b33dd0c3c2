// Reading a grouping request: the JSON text becomes the spell record and the
// few request-level settings the response needs.
#ifndef TALVIK_PLUGIN_REQUEST_READER_H_
#define TALVIK_PLUGIN_REQUEST_READER_H_

#include <string>

#include "model/records.h"

namespace talvik {

// What a request asks for besides its spell.
struct GroupingRequest {
  // The value of "Group"; stays empty (a name no mode has) when "Group" is not a
  // string, so such a request is answered as naming an unknown method.
  std::string method;
  StringList extraSpellItems;    // the string elements of "ExtraSpellItems"
  StringList extraEpisodeItems;  // the string elements of "ExtraEpisodeItems"
};

// Fills `request` and `spell` from the request text. False when the text is not
// exactly one JSON value or the root is not an object with a member "Group";
// such a request is answered with {}. "MaxErrors" is accepted and ignored.
//
// Shapes that do not match are read as far as they make sense, never failing:
// a "Spell" that is missing or not an object gives a spell with no items and no
// episodes; an "Episodes..." member that is not an array is read like any other
// member; an episode that is not an object and members of any type but string
// and array are skipped (JSON member names are always strings). Nesting of any depth is parsed
// without recursion, so a deeply nested request cannot exhaust the stack.
bool ReadRequest(const char* text, GroupingRequest& request, SpellRecord& spell);

}  // namespace talvik

#endif  // TALVIK_PLUGIN_REQUEST_READER_H_
