/*
 * Fills spell and episode records by hand and compares the JSON that ResponseWriter sends through
 * a BoundedOutputStream, character by character, so member order counts as well as content. The
 * mode passed to the writer acts as a switch: with one, the items it lists and the extra ones
 * requested are written; with null, they are left out.
 */
#include "plugin/response_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/fake_mode.h"

namespace talvik {
namespace {

std::string Write(const SpellRecord& spell, const IModeProcessor* ranMode,
                  const GroupingRequest& request = GroupingRequest()) {
  std::vector<char> buffer(1 << 16);
  BoundedOutputStream stream(buffer.data(), static_cast<unsigned>(buffer.size()));
  ResponseWriter(stream).Write(spell, ranMode, request);
  // A count equal to the buffer size could hide a response that was cut short, so the count has to
  // stay below it.
  EXPECT_LT(stream.count(), buffer.size());
  return std::string(buffer.data());
}

TEST(ResponseWriterTest, EmptyResponse) {
  char buffer[8] = "xxxxxxx";
  BoundedOutputStream stream(buffer, sizeof buffer);
  ResponseWriter(stream).WriteEmpty();
  // The count covers the NUL as well as the two braces; the fourth byte must still be x.
  EXPECT_EQ(stream.count(), 3u);
  EXPECT_EQ(std::string(buffer, 4), std::string("{}\0x", 4));
}

// "Section" appears when an error is about the other level; a free-text error
// never names one.
TEST(ResponseWriterTest, ErrorsSayTheirSectionOnlyAwayFromHome) {
  SpellRecord spell;
  // The form with only a field and a text has no value, index or section, and the first two come
  // out as empty strings.
  spell.errors.emplace_back("PLUGIN", "Custom text");
  // An index of 0 is a real index and is written as "0"; the forms without an index give "".
  spell.errors.emplace_back("Age", "", 0, kMessageBlank, kSectionEpisode);
  spell.errors.emplace_back("ADMIMETH", "99", kMessageInconsistent, kSectionSpell);
  spell.errors.emplace_back("X", "v", 5, static_cast<MessageCode>(42),
                            static_cast<Section>(7));  // outside the tables: empty texts
  EpisodeRecord& episode = spell.episodes.emplace_back();
  episode.success = true;
  // Within an episode the home section is the episode, so this error shows no Section while the
  // next one, about the spell, does.
  episode.errors.emplace_back("Diagnosis", "K35", 1, kMessageUZ02, kSectionEpisode);
  episode.errors.emplace_back("Age", "200", kMessageAgeRises, kSectionSpell);
  EXPECT_EQ(
      Write(spell, nullptr),
      R"({"Success":false,"Errors":[)"
      R"({"Field":"PLUGIN","Message":"Custom text","Value":"","Index":""},)"
      R"({"Field":"Age","Message":"is blank","Value":"","Index":"0","Section":"episode"},)"
      R"({"Field":"ADMIMETH","Message":"is inconsistent in spell","Value":"99","Index":""},)"
      R"({"Field":"X","Message":"","Value":"v","Index":"5"}],)"
      R"("Episodes":[{"Success":true,"Errors":[)"
      R"({"Field":"Diagnosis","Message":"UZ02 - Poorly Coded Primary Diagnosis","Value":"K35","Index":"1"},)"
      R"({"Field":"Age","Message":"rises by more than expected in the spell","Value":"200","Index":"","Section":"spell"}]}]})");
}

TEST(ResponseWriterTest, OutputItemsOfAModeThatRan) {
  FakeMode mode("FAKE");
  // Listed twice, a list item, an item never set, an item set empty, a working
  // item outside the dictionary, a list name stored as a single item.
  mode.outputSpell = {"HRG", "Diagnosis", "PDiag", "SDiag", "DiagHRG", "HRG"};
  mode.outputEpisode = {"HRG", "UnbundledHRG", "Procedure", "GroupingMethodFlag"};
  GroupingRequest request;
  // Asking for an item does not force it out: Mine is set on the episode below, yet it appears at
  // neither level.
  request.extraSpellItems = {"EpiCount", "Mine"};
  request.extraEpisodeItems = {"ProcedureOld", "Mine", "Id"};

  SpellRecord spell;
  spell.success = true;
  spell.item("Id") = "S1";
  spell.item("HRG") = "not written: the output record is the episode";
  // Both episodes are created before a reference or pointer to one is taken, because growing the
  // vector later could move them.
  spell.episodes.resize(2);
  EpisodeRecord& episode = spell.episodes[0];
  // The spell's output items now come from this episode, which gives FF10A, while the spell's Id
  // is still its own S1.
  spell.outputRecord = &episode;
  episode.success = true;
  episode.item("Id") = "E1";
  episode.item("HRG") = "FF10A";
  episode.item("SDiag") = "";
  episode.item("DiagHRG") = "LB01A";
  episode.item("Diagnosis") = "K358";
  episode.item("EpiCount") = "1";
  episode.item("Mine") = "x";
  // Naming the array without assigning to it is enough to create it, and it is written as [].
  episode.array("UnbundledHRG");
  episode.array("ProcedureOld") = {"H011", "\"quoted\""};
  EpisodeRecord& second = spell.episodes[1];
  second.item("GroupingMethodFlag") = "U";
  second.array("Procedure") = {"A1"};

  // HRG appears twice because it is listed twice, and the empty SDiag is written while the unset
  // PDiag is not. Diagnosis was stored as a single item under a list name, so it is skipped. The
  // second episode has no Id and therefore no Id member, and its Procedure precedes the flag as in
  // the mode's list.
  EXPECT_EQ(Write(spell, &mode, request),
            R"({"Success":true,"Id":"S1","HRG":"FF10A","SDiag":"","HRG":"FF10A","EpiCount":"1",)"
            R"("Episodes":[{"Id":"E1","Success":true,"HRG":"FF10A","UnbundledHRG":[],)"
            R"("ProcedureOld":["H011","\"quoted\""],"Id":"E1"},)"
            R"({"Success":false,"Procedure":["A1"],"GroupingMethodFlag":"U"}]})");

  // Without a mode that ran, only identifiers, flags and errors are written.
  EXPECT_EQ(Write(spell, nullptr, request),
            R"({"Success":true,"Episodes":[{"Id":"E1","Success":true},{"Success":false}]})");
}

}  // namespace
}  // namespace talvik
