// SpellValidator: episode count, consistent attributes, age presence, falling and
// rising age, unique identifiers, and the spell's own rules, configured as the
// admitted patient care mode configures it.
#include "validation/spell_validator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "validation/validation_tables.h"

namespace talvik {
namespace {

using ::testing::IsEmpty;

// Checks how a spell validator reports problems that span the episodes of one spell, and how those
// mix with the rules on the spell itself. Fixture tests build episode records, run the validator
// and compare the errors left on the spell, in order, with expected findings reduced to field,
// code, section and value. Single-fault variations live in a table that a parameterized test walks
// by index. Separate tests cover the episode count limits, the order in which episode checks and
// spell rules run, the early stop on a missing age, and the episodes staying unmodified.
struct Finding {
  std::string field;
  MessageCode messageCode;
  Section section;
  // Equality includes this member, so a finding written with three members also requires the error
  // to carry an empty value.
  std::string value = "";
};

// The gmock matchers compare expected and actual findings through this operator.
bool operator==(const Finding& a, const Finding& b) {
  return a.field == b.field && a.messageCode == b.messageCode && a.section == b.section &&
         a.value == b.value;
}

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; the enums
// are cast so they print as numbers.
void PrintTo(const Finding& f, std::ostream* os) {
  *os << "{" << f.field << ", " << static_cast<int32_t>(f.messageCode) << ", "
      << static_cast<int32_t>(f.section) << ", \"" << f.value << "\"}";
}

// Keeps the order of the errors, which the tests rely on, but drops their index; a test that cares
// about the index must read it from the error itself.
std::vector<Finding> Findings(const SpellRecord& spell) {
  std::vector<Finding> found;
  for (const GroupingError& error : spell.errors) {
    found.push_back({error.field, error.messageCode, error.section, error.value});
  }
  return found;
}

// A consistent episode: the fields every test varies are set explicitly.
EpisodeRecord Episode(const std::string& id, const std::string& age,
                      const std::string& duration = "0") {
  EpisodeRecord episode;
  episode.setItem("Id", id);
  episode.setItem("Age", age);
  episode.setItem("EpiDurValue", duration);
  episode.setItem("SEX", "1");
  episode.setItem("CLASSPAT", "1");
  episode.setItem("ADMIMETH", "11");
  episode.setItem("ADMISORC", "19");
  return episode;
}

class SpellValidatorTest : public ::testing::Test {
 protected:
  // Passes the tables' data to the validator, so tables_ must already be constructed; see the
  // member order below.
  SpellValidatorTest() : validator_(tables_.data()) {
    validator_.AddRule({.item = "Id"});
    // Registration order is also reporting order: when CLASSPAT and ADMISORC both differ, CLASSPAT
    // is expected first. Episode() gives each of these four a fixed value, so unmodified episodes
    // agree.
    for (const char* name : {"SEX", "CLASSPAT", "ADMIMETH", "ADMISORC"}) {
      validator_.AddConsistencyField(name);
    }
  }

  // Validates a spell carrying its own identifier and the given episodes.
  std::vector<Finding> Check(std::vector<EpisodeRecord> episodes, bool* result = nullptr) {
    // Satisfies the spell's own Id rule, so that only findings about the episodes can appear.
    spell_.setItem("Id", "S1");
    spell_.episodes = std::move(episodes);
    bool ok = validator_.ValidateSpell(spell_);
    std::vector<Finding> found = Findings(spell_);
    // Holds for each spell passed through here: the return value is true exactly when no error was
    // recorded.
    EXPECT_EQ(ok, found.empty());
    if (result) *result = ok;
    return found;
  }

  // Must stay declared before validator_, since members are initialized in declaration order.
  ValidationTables tables_;
  SpellValidator validator_;
  // A member rather than a local of Check, so a test can inspect the episodes after validation.
  SpellRecord spell_;
};

// Names no field, and is expected both for 88 episodes and for none at all.
const Finding kTooMany{"", kMessageTooManyEpisodes, kSectionEpisode};
constexpr Section kEpisode = kSectionEpisode;

struct SpellCase {
  const char* what;
  std::vector<EpisodeRecord> episodes;
  std::vector<Finding> findings;
};

// Takes the episode by value, so the caller's record stays unchanged and calls can be nested to
// vary several fields.
EpisodeRecord With(EpisodeRecord episode, const std::string& name, const std::string& value) {
  episode.setItem(name, value);
  return episode;
}

// Removes the item altogether, which differs from setting it to an empty string: a missing Age
// stops the checks, while an empty one is read as 0.
EpisodeRecord Without(EpisodeRecord episode, const std::string& name) {
  episode.items.erase(name);
  return episode;
}

// The age rows pin the allowed rise to the earlier episode's duration: 40 to 42 passes after 400
// but is reported after 300, and 40 to 41 passes even after 0. Each kind of age problem is
// reported at most once: in 40, 45, 44, 50 the first step gives the rise, the second the fall, and
// the third adds nothing.
std::vector<SpellCase> Cases() {
  const EpisodeRecord a = Episode("A", "40");
  const EpisodeRecord b = Episode("B", "40");
  const EpisodeRecord c = Episode("C", "40");
  return {
      {"consistent spell of two", {a, b}, {}},
      {"one episode: no cross-episode check", {Without(a, "Age")}, {}},
      {"SEX differs", {a, With(b, "SEX", "2")}, {{"SEX", kMessageInconsistent, kEpisode}}},
      {"SEX alternates: reported once",
       {a, With(b, "SEX", "2"), c},
       {{"SEX", kMessageInconsistent, kEpisode}}},
      {"two fields differ, in field order",
       {a, With(With(b, "ADMISORC", "51"), "CLASSPAT", "2")},
       {{"CLASSPAT", kMessageInconsistent, kEpisode},
        {"ADMISORC", kMessageInconsistent, kEpisode}}},
      {"a field one episode lacks",
       {a, Without(b, "ADMIMETH")},
       {{"ADMIMETH", kMessageInconsistent, kEpisode}}},
      {"a field both episodes lack",
       {Without(a, "ADMIMETH"), Without(b, "ADMIMETH")},
       {{"ADMIMETH", kMessageInconsistent, kEpisode}}},
      {"values compare byte for byte",
       {a, With(b, "ADMIMETH", "11 ")},
       {{"ADMIMETH", kMessageInconsistent, kEpisode}}},
      {"first episode lacks Age: one error and stop",
       {Without(a, "Age"), b, With(c, "Id", "A")},
       {{"Age", kMessageCustom, kEpisode, "Age must be present in every episode"}}},
      {"later episode lacks Age: earlier findings and this pair's consistency stay",
       {a, Episode("B", "39"), With(Without(c, "Age"), "SEX", "2"), Episode("A", "20")},
       {{"Age", kMessageAgeFalls, kEpisode},
        {"SEX", kMessageInconsistent, kEpisode},
        {"Age", kMessageCustom, kEpisode, "Age must be present in every episode"}}},
      {"an empty Age is present (read as 0)",
       {a, Episode("B", "")},
       {{"Age", kMessageAgeFalls, kEpisode}}},
      {"age falls", {a, Episode("B", "39")}, {{"Age", kMessageAgeFalls, kEpisode}}},
      {"age falls twice: reported once",
       {a, Episode("B", "39"), Episode("C", "38")},
       {{"Age", kMessageAgeFalls, kEpisode}}},
      {"age rises within the allowance of a long episode",
       {Episode("A", "40", "400"), Episode("B", "42")},
       {}},
      {"age rises beyond the allowance",
       {Episode("A", "40", "300"), Episode("B", "42")},
       {{"Age", kMessageAgeRises, kEpisode}}},
      {"a birthday within a short episode", {Episode("A", "40", "0"), Episode("B", "41")}, {}},
      {"no duration read as 0",
       {Without(a, "EpiDurValue"), Episode("B", "42")},
       {{"Age", kMessageAgeRises, kEpisode}}},
      {"rises and falls are independent",
       {a, Episode("B", "45"), Episode("C", "44"), Episode("D", "50")},
       {{"Age", kMessageAgeRises, kEpisode}, {"Age", kMessageAgeFalls, kEpisode}}},
      {"ages read leniently", {Episode("A", " 40years"), Episode("B", "+41.9", "x")}, {}},
      {"an age without digits reads as 0",
       {a, Episode("B", "forty")},
       {{"Age", kMessageAgeFalls, kEpisode}}},
      {"identifier repeated", {a, b, With(c, "Id", "A")}, {{"Id", kMessageNotUnique, kEpisode}}},
      {"a later identifier repeated",
       {a, b, c, With(a, "Id", "B")},
       {{"Id", kMessageNotUnique, kEpisode}}},
      {"identifier repeated twice: reported once",
       {a, With(b, "Id", "A"), With(c, "Id", "A")},
       {{"Id", kMessageNotUnique, kEpisode}}},
      {"an episode without identifier is neither checked nor remembered",
       {a, Without(b, "Id"), With(c, "Id", "A")},
       {}},
      {"the identifier after a missing one is not remembered",
       {a, Without(b, "Id"), With(c, "Id", "C"), Episode("C", "40")},
       {}},
  };
}

class SpellCaseTest : public SpellValidatorTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(SpellCaseTest, ReportsEachProblemOnce) {
  // The table is rebuilt for every parameter, so Cases() must return the same rows in the same
  // order on each call.
  SpellCase c = Cases()[GetParam()];
  bool result = true;
  // ElementsAreArray checks number and order as well as content, so a duplicate report or a
  // swapped pair fails.
  EXPECT_THAT(Check(c.episodes, &result), ::testing::ElementsAreArray(c.findings)) << c.what;
  EXPECT_EQ(result, c.findings.empty()) << c.what;
}

// The range follows the table's size, so a new row is run without further changes.
INSTANTIATE_TEST_SUITE_P(Cases, SpellCaseTest, ::testing::Range<size_t>(0, Cases().size()));

TEST_F(SpellValidatorTest, CountsEpisodes) {
  // The smallest and largest accepted counts; 88 below is the first one too many.
  for (size_t count : {size_t{1}, size_t{87}}) {
    SpellRecord spell;
    spell.setItem("Id", "S1");
    spell.episodes.assign(count, Episode("A", "40"));
    // Distinct identifiers are needed because the copies would otherwise be reported as not
    // unique.
    for (size_t i = 0; i < count; ++i) spell.episodes[i].setItem("Id", std::to_string(i));
    EXPECT_TRUE(validator_.ValidateSpell(spell)) << count;
    EXPECT_THAT(spell.errors, IsEmpty()) << count;
  }
  std::vector<EpisodeRecord> many(88, Episode("A", "40"));
  for (size_t i = 0; i < many.size(); ++i) many[i].setItem("Id", std::to_string(i));
  EXPECT_THAT(Check(many), ::testing::ElementsAre(kTooMany));
}

// A wrong count does not end validation: the blank Id is still reported after it, under the spell
// section.
TEST_F(SpellValidatorTest, EpisodeCountStillChecksTheSpellsOwnRules) {
  SpellRecord spell;  // no episodes and no identifier of its own
  EXPECT_FALSE(validator_.ValidateSpell(spell));
  EXPECT_THAT(Findings(spell),
              ::testing::ElementsAre(kTooMany, Finding{"Id", kMessageBlank, kSectionSpell}));
  // The spell started without an Id item, so running its rule has added one; the age stop test
  // uses the absence of that item as a sign that the rules did not run.
  EXPECT_NE(spell.findItem("Id"), nullptr);
}

TEST_F(SpellValidatorTest, SpellsOwnRulesRunAfterTheEpisodes) {
  SpellRecord spell;
  // Both episodes share the identifier A, giving one episode finding to order against the spell's
  // blank Id.
  spell.episodes = {Episode("A", "40"), Episode("A", "40")};
  EXPECT_FALSE(validator_.ValidateSpell(spell));
  EXPECT_THAT(Findings(spell),
              ::testing::ElementsAre(Finding{"Id", kMessageNotUnique, kSectionEpisode},
                                     Finding{"Id", kMessageBlank, kSectionSpell}));
}

TEST_F(SpellValidatorTest, AgeStopSkipsTheSpellsOwnRules) {
  SpellRecord spell;  // lacks its identifier, which is never reported
  spell.episodes = {Without(Episode("A", "40"), "Age"), Episode("B", "40")};
  EXPECT_FALSE(validator_.ValidateSpell(spell));
  ASSERT_EQ(spell.errors.size(), 1u);
  EXPECT_EQ(spell.errors[0].field, "Age");
  EXPECT_EQ(spell.errors[0].value, "Age must be present in every episode");
  EXPECT_EQ(spell.errors[0].messageCode, kMessageCustom);
  EXPECT_EQ(spell.errors[0].index, "");
  // Had the Id rule run, the item would now exist, as it does after a wrong episode count.
  EXPECT_EQ(spell.findItem("Id"), nullptr);
}

TEST_F(SpellValidatorTest, InheritedRulesCarryTheSpellSection) {
  // A separate validator without the fixture's Id rule, so the two rules added here account for
  // both errors.
  SpellValidator validator(tables_.data());
  ASSERT_TRUE(validator.AddRule({.item = "SEX", .list = "SEX"}));
  ASSERT_TRUE(validator.AddRule({.item = "Diagnosis", .list = "ICD"}));
  EXPECT_EQ(validator.errorSection(), kSectionSpell);
  SpellRecord spell;
  spell.setItem("SEX", "7");
  // Calls Validate instead of ValidateSpell, so the spell having no episodes is not reported.
  EXPECT_FALSE(validator.Validate(spell));
  ASSERT_EQ(spell.errors.size(), 2u);
  for (const GroupingError& error : spell.errors) EXPECT_EQ(error.section, kSectionSpell);
  EXPECT_EQ(spell.errors[1].index, "0");

  EpisodeValidator episodeValidator(tables_.data());
  EXPECT_EQ(episodeValidator.errorSection(), kSectionEpisode);
}

TEST_F(SpellValidatorTest, EpisodesAreLeftAlone) {
  // The pair is deliberately faulty: SEX differs, age falls from 40 to 30 and the identifier A
  // repeats. Those findings must land on the spell, not on the episodes.
  std::vector<EpisodeRecord> episodes = {Episode("A", "40"), With(Episode("A", "30"), "SEX", "")};
  // Check receives a copy, which leaves this vector as the reference for the comparison below.
  Check(episodes);
  for (size_t i = 0; i < episodes.size(); ++i) {
    EXPECT_THAT(spell_.episodes[i].errors, IsEmpty());
    EXPECT_EQ(spell_.episodes[i].items, episodes[i].items);
  }
}

}  // namespace
}  // namespace talvik
