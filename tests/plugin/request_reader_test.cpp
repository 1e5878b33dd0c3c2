/*
 * Checks how ReadRequest turns the JSON text of a grouping request into a GroupingRequest and a
 * SpellRecord. Dump and Join write what was read as one line of text, so a case states its whole
 * expected outcome as strings, and a surplus item fails it as surely as a missing one. One test
 * runs a table of texts that are understood, with the record, method and extra item names each
 * must give; the other runs texts that must be refused. Each text gets a fresh request and spell,
 * so nothing carries over from one case to the next.
 */
#include "plugin/request_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace talvik {
namespace {

using namespace std::string_literals;

// items{name=value;...} arrays{name=[a,b];...}, names in byte order whatever
// order the record's tables keep.
std::string Dump(const EpisodeRecord& record) {
  std::string out = "items{";
  for (const auto& [name, value] : std::map(record.items.begin(), record.items.end())) {
    out += std::string(name) + "=" + value + ";";
  }
  out += "} arrays{";
  for (const auto& [name, values] : std::map(record.arrays.begin(), record.arrays.end())) {
    out += std::string(name) + "=[";
    // The comma follows each value instead of parting two, so an empty array prints as [] and an
    // array of one empty string as [,].
    for (const std::string& value : values) out += value + ",";
    out += "];";
  }
  return out + "}";
}

std::string Dump(const SpellRecord& spell) {
  // Without the cast the call would pick this same overload and recurse without end; with it the
  // EpisodeRecord overload writes the spell's own items and arrays.
  std::string out = Dump(static_cast<const EpisodeRecord&>(spell)) + " episodes[";
  for (const EpisodeRecord& episode : spell.episodes) out += "(" + Dump(episode) + ")";
  return out + "]";
}

std::string Join(const StringList& names) {
  std::string out;
  for (const std::string& name : names) out += name + ",";
  return out;
}

// The members with defaults come last, so a case with method APC and no extra names gives just its
// title, text and spell. The extra names are in Join's form, a comma after each: "PDiag,HRG," is
// two names.
struct ReaderCase {
  const char* what;
  std::string text;
  std::string spell;
  std::string method = "APC";
  std::string extraSpell = "";
  std::string extraEpisode = "";
};

TEST(RequestReaderTest, ReadsTheSpellAndTheSettings) {
  // In the first case Mixed keeps x and y alone, since its numbers, nulls, booleans and nested
  // containers are passed over, while Empty still gets an entry. In the second, A stays 2 because
  // the later number 3 does not replace a string.
  const ReaderCase cases[] = {
      {"strings are items, string elements of arrays are list items",
       R"({"Group":"APC","Spell":{"Id":"S","Procedure":["A","B"],"Mixed":["x",1,null,"y",["z"],)"
       R"({"w":"v"},true],"Empty":[],"Num":4,"T":true,"N":null,"O":{"a":"b"}}})",
       "items{Id=S;} arrays{Empty=[];Mixed=[x,y,];Procedure=[A,B,];} episodes[]"},
      {"the last string of a name wins, arrays of a name gather",
       R"({"Group":"APC","Spell":{"A":"1","A":"2","L":["a"],"L":["b"],"A":3}})",
       "items{A=2;} arrays{L=[a,b,];} episodes[]"},
      {"the item map follows the JSON type, not the dictionary",
       R"({"Group":"APC","Spell":{"Diagnosis":"K358","Age":["45"]}})",
       "items{Diagnosis=K358;} arrays{Age=[45,];} episodes[]"},
      {"episodes from every member named Episodes..., in member order",
       R"({"Group":"APC","Spell":{"Episodes":[{"Id":"1","Diagnosis":["K358"],"Age":45}],)"
       R"("X":"y","EpisodesB":[{"Id":"2"},"skip",{"Id":"3","Episodes":["e"]}],"Episode":[{"Id":"no"}]}})",
       "items{X=y;} arrays{Episode=[];} episodes[(items{Id=1;} arrays{Diagnosis=[K358,];})"
       "(items{Id=2;} arrays{})(items{Id=3;} arrays{Episodes=[e,];})]"},
      {"an Episodes member that is not an array is read like any other",
       R"({"Group":"APC","Spell":{"Episodes":"none","Episodes2":{"Id":"1"}}})",
       "items{Episodes=none;} arrays{} episodes[]"},
      {"extra item names",
       R"({"Group":"APC","ExtraSpellItems":["PDiag",3,"HRG"],)"
       R"("ExtraEpisodeItems":"HRG","Spell":{}})",
       "items{} arrays{} episodes[]", "APC", "PDiag,HRG,", ""},
      {"extra episode item names", R"({"ExtraEpisodeItems":["Mine","HRG"],"Group":"EM"})",
       "items{} arrays{} episodes[]", "EM", "", "Mine,HRG,"},
      {"Group not a string leaves the method empty", R"({"Group":["APC"],"Spell":{"Id":"S"}})",
       "items{Id=S;} arrays{} episodes[]", ""},
      {"Spell not an object", R"({"Group":"APC","Spell":"S1"})", "items{} arrays{} episodes[]"},
      {"of a repeated root name only the first member counts, whatever its type",
       R"({"Group":"APC","Group":"EM","Spell":"S1","Spell":{"Id":"S"},"ExtraSpellItems":1,)"
       R"("ExtraSpellItems":["HRG"],"ExtraEpisodeItems":["A"],"ExtraEpisodeItems":["B"]})",
       "items{} arrays{} episodes[]", "APC", "", "A,"},
      {"a first Group that is not a string is still the one read",
       R"({"Group":null,"Group":"APC","Spell":{"Id":"S","Deep":[[["x"]]],"O":{"Id":"no"}}})",
       "items{Id=S;} arrays{Deep=[];} episodes[]", ""},
      {"names are told apart by their unescaped text",
       R"({"Group":"APC","Spell":{"A\u0042":"1","AB":"2","L\u0069st":["a\\b"],"List":["c"]}})",
       "items{AB=2;} arrays{List=[a\\b,c,];} episodes[]"},
      {"what was read before a container nested too deep to recurse into is read once",
       R"({"Group":"APC","ExtraSpellItems":["HRG"],"Spell":{"Id":"S","L":["a"],)"
       R"("Episodes":[{"Id":"1"}],"Deep":)" +
           std::string(40, '[') + std::string(40, ']') + R"(,"After":"z"}})",
       "items{After=z;Id=S;} arrays{Deep=[];L=[a,];} episodes[(items{Id=1;} arrays{})]", "APC",
       "HRG,"},
      {"escaped text and a NUL are kept", R"({"Group":"A\u0000B","Spell":{"I\td":"a\"\u0000b"}})",
       "items{I\td=a\"\0b;} arrays{} episodes[]"s, "A\0B"s},
  };
  for (const ReaderCase& c : cases) {
    SCOPED_TRACE(c.what);
    GroupingRequest request;
    SpellRecord spell;
    // The text goes in as a C string, so a NUL can reach the reader only as a JSON escape. The
    // assert ends the test at the first text refused.
    ASSERT_TRUE(ReadRequest(c.text.c_str(), request, spell));
    EXPECT_EQ(Dump(spell), c.spell);
    EXPECT_EQ(request.method, c.method);
    EXPECT_EQ(Join(request.extraSpellItems), c.extraSpell);
    EXPECT_EQ(Join(request.extraEpisodeItems), c.extraEpisode);
  }
}

// A root without a member named exactly Group is refused, whereas a Group of the wrong type is
// accepted above with an empty method. Content after the root object refuses the text too, as do
// trailing commas, single quotes, comments and NaN, none of which JSON allows.
TEST(RequestReaderTest, RequestsThatAreNotUnderstood) {
  for (const char* text :
       {"", "   ", "APC", R"({"Group":"APC"}x)", R"({"Group":"APC"}{})", "[]", "null", "\"Group\"",
        R"({"Spell":{}})", R"({"GROUP":"APC"})", R"({"Group":"APC",})", R"({'Group':'APC'})",
        R"({"Group":"APC" /* note */})", R"({"Group":"APC","Spell":{"Age":NaN}})"}) {
    GroupingRequest request;
    SpellRecord spell;
    EXPECT_FALSE(ReadRequest(text, request, spell)) << text;
  }
}

}  // namespace
}  // namespace talvik
