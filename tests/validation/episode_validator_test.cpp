// EpisodeValidator on its own: single and list items, blanks, replacements,
// error fields, flag items, names outside the dictionary, and the section number.
#include "validation/episode_validator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "validation/validation_tables.h"

namespace talvik {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs rules through EpisodeValidator and checks three results of each run: what Validate returns,
// which errors it appends to the record, and how it changes the record's items and lists. A test
// adds rules with AddRule, fills a record, calls Validate once, and only then reads the record,
// because Validate edits it in place. Two parameterised suites cover one rule on a single item and
// one rule on a list item. The plain tests below them cover how rules are stored, how they follow
// one another, and which names are skipped. Expected errors are written as Finding values or
// matched with IsFinding.
struct Finding {
  std::string field;
  std::string value;
  // Zero-based position of the list element, held as text. It is "" for a single item, and "0"
  // when a required list is absent and so has no element to point at.
  std::string index;
  MessageCode messageCode;
};

// Copies four fields of each error, in the order they were reported, so that a case table can
// state its expected errors as plain literals. The section number is dropped here, so a test that
// cares about it has to read record.errors itself.
std::vector<Finding> Findings(const EpisodeRecord& record) {
  std::vector<Finding> found;
  for (const GroupingError& error : record.errors) {
    found.push_back({error.field, error.value, error.index, error.messageCode});
  }
  return found;
}

// Matches an error on the same four fields as Finding, for use inside ElementsAre directly on
// record.errors. The empty description makes gmock build the failure text from the matcher's name
// and its arguments. The section is not compared.
MATCHER_P4(IsFinding, field, value, index, code, "") {
  return arg.field == field && arg.value == value && arg.index == index && arg.messageCode == code;
}

// The tables are a member because a rule keeps a pointer to its value list inside the reference
// data. A validator local to a test body is destroyed before the fixture, so those pointers stay
// valid for as long as it uses them.
class EpisodeValidatorTest : public ::testing::Test {
 protected:
  const ReferenceData& data() { return tables_.data(); }
  ValidationTables tables_;
};

// One rule on the single item "SEX" (list SEX: "1", "2", "9").
struct SingleCase {
  const char* what;
  // An empty name means the rule has no list: the content of a value is then not checked, but a
  // required item must still be there.
  const char* list;
  // False makes the item required, so both an absent item and an empty one are reported as blank.
  // True lets both pass, and an absent item is then not created.
  bool blankAllowed;
  // Written over a value that is not in the list; "" leaves the value as it was. The error still
  // carries the original, and Validate still returns false.
  const char* replacement;
  // Name to report instead of the item's own, for blank and invalid values alike; "" reports under
  // the item's name.
  const char* errorField;
  // Item that receives "F" when the value is invalid. It is left alone for a blank or a valid
  // value, and "" means no flag is wanted.
  const char* flagItem;
  std::optional<std::string> value;  // nullopt: the item is absent
  std::optional<std::string> flag;   // the "Flag" item the request already carries
  // Expected return of Validate. It is false in each case that expects a finding, even where the
  // replacement leaves an acceptable value behind.
  bool result;
  std::vector<Finding> findings;
  // nullopt means the item must still be absent afterwards, while "" means it must exist and be
  // empty. The two differ because a required item that is absent gets created.
  std::optional<std::string> valueAfter;
  std::optional<std::string> flagAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SingleCase. Without it a failing case would be shown as a dump of the struct's bytes instead of
// its description.
void PrintTo(const SingleCase& c, std::ostream* os) { *os << c.what; }

// The fixture already derives from ::testing::Test, so only WithParamInterface is added.
// TestWithParam would bring in a second Test base.
class SingleItemTest : public EpisodeValidatorTest,
                       public ::testing::WithParamInterface<SingleCase> {};

TEST_P(SingleItemTest, ChecksOneValue) {
  const SingleCase& c = GetParam();
  EpisodeValidator validator(data());
  // The assertion stops the case if the list name is unknown. Otherwise the validator would hold
  // no rule and a case that expects success could pass without testing anything.
  ASSERT_TRUE(validator.AddRule({.item = "SEX",
                                 .list = c.list,
                                 .blankAllowed = c.blankAllowed,
                                 .replacement = c.replacement,
                                 .errorField = c.errorField,
                                 .flagItem = c.flagItem}));
  EpisodeRecord record;
  // The item is set only when the case gives a value, so nullopt tests an absent item and "" tests
  // one that is present but empty.
  if (c.value) record.setItem("SEX", *c.value);
  if (c.flag) record.setItem("Flag", *c.flag);

  // This call must come before the reads below, since it adds the errors, may create or replace
  // SEX, and may set Flag.
  EXPECT_EQ(validator.Validate(record), c.result) << c.what;
  std::vector<Finding> found = Findings(record);
  // An assertion rather than an expectation, because the loop indexes c.findings with positions
  // taken from found and would run past its end if the sizes differed.
  ASSERT_EQ(found.size(), c.findings.size()) << c.what;
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].field, c.findings[i].field) << c.what;
    EXPECT_EQ(found[i].value, c.findings[i].value) << c.what;
    EXPECT_EQ(found[i].index, c.findings[i].index) << c.what;
    EXPECT_EQ(found[i].messageCode, c.findings[i].messageCode) << c.what;
  }
  // findItem gives a null pointer for an absent item. Turning that into nullopt lets one
  // comparison tell absent from empty, and avoids dereferencing null.
  const std::string* after = record.findItem("SEX");
  EXPECT_EQ(after ? std::optional<std::string>(*after) : std::nullopt, c.valueAfter) << c.what;
  const std::string* flag = record.findItem("Flag");
  EXPECT_EQ(flag ? std::optional<std::string>(*flag) : std::nullopt, c.flagAfter) << c.what;
  // Findings leaves the section out, so it is checked on the errors themselves. With no errors the
  // loop does nothing.
  for (const GroupingError& error : record.errors) EXPECT_EQ(error.section, kSectionEpisode);
}

// The values follow the field order of SingleCase: description, list, blankAllowed, replacement,
// errorField, flagItem, value, flag, result, findings, valueAfter, flagAfter. Take "all at once":
// "0" is not in the list, so it is reported as invalid under "Gender" with the value "0". SEX then
// becomes "9", Flag becomes "F", and the result is false although "9" is a listed code. In the
// neighbouring cases a single space counts as an invalid value rather than a blank, and "1 " does
// not match "1", so values are not trimmed.
INSTANTIATE_TEST_SUITE_P(Cases, SingleItemTest,
                         ::testing::Values(SingleCase{"required and absent: created empty, blank",
                                                      "SEX",
                                                      false,
                                                      "",
                                                      "",
                                                      "",
                                                      std::nullopt,
                                                      std::nullopt,
                                                      false,
                                                      {{"SEX", "", "", kMessageBlank}},
                                                      "",
                                                      std::nullopt},
                                           SingleCase{"required and empty: blank",
                                                      "SEX",
                                                      false,
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      std::nullopt,
                                                      false,
                                                      {{"SEX", "", "", kMessageBlank}},
                                                      "",
                                                      std::nullopt},
                                           SingleCase{"blank allowed and absent: stays absent",
                                                      "SEX",
                                                      true,
                                                      "",
                                                      "",
                                                      "",
                                                      std::nullopt,
                                                      std::nullopt,
                                                      true,
                                                      {},
                                                      std::nullopt,
                                                      std::nullopt},
                                           SingleCase{"blank allowed and empty",
                                                      "SEX",
                                                      true,
                                                      "",
                                                      "",
                                                      "",
                                                      "",
                                                      std::nullopt,
                                                      true,
                                                      {},
                                                      "",
                                                      std::nullopt},
                                           SingleCase{"listed value",
                                                      "SEX",
                                                      false,
                                                      "",
                                                      "",
                                                      "",
                                                      "2",
                                                      std::nullopt,
                                                      true,
                                                      {},
                                                      "2",
                                                      std::nullopt},
                                           SingleCase{"unlisted value",
                                                      "SEX",
                                                      true,
                                                      "",
                                                      "",
                                                      "",
                                                      "7",
                                                      std::nullopt,
                                                      false,
                                                      {{"SEX", "7", "", kMessageInvalid}},
                                                      "7",
                                                      std::nullopt},
                                           SingleCase{"a blank is a value, not a blank",
                                                      "SEX",
                                                      false,
                                                      "",
                                                      "",
                                                      "",
                                                      " ",
                                                      std::nullopt,
                                                      false,
                                                      {{"SEX", " ", "", kMessageInvalid}},
                                                      " ",
                                                      std::nullopt},
                                           SingleCase{"codes compare exactly",
                                                      "SEX",
                                                      false,
                                                      "",
                                                      "",
                                                      "",
                                                      "1 ",
                                                      std::nullopt,
                                                      false,
                                                      {{"SEX", "1 ", "", kMessageInvalid}},
                                                      "1 ",
                                                      std::nullopt},
                                           SingleCase{
                                               "replacement: reported with the original value",
                                               "SEX",
                                               true,
                                               "9",
                                               "",
                                               "",
                                               "7",
                                               std::nullopt,
                                               false,
                                               {{"SEX", "7", "", kMessageInvalid}},
                                               "9",
                                               std::nullopt},
                                           SingleCase{"replacement does not fill a blank",
                                                      "SEX",
                                                      false,
                                                      "9",
                                                      "",
                                                      "",
                                                      std::nullopt,
                                                      std::nullopt,
                                                      false,
                                                      {{"SEX", "", "", kMessageBlank}},
                                                      "",
                                                      std::nullopt},
                                           SingleCase{"error field names an invalid value",
                                                      "SEX",
                                                      true,
                                                      "",
                                                      "Gender",
                                                      "",
                                                      "7",
                                                      std::nullopt,
                                                      false,
                                                      {{"Gender", "7", "", kMessageInvalid}},
                                                      "7",
                                                      std::nullopt},
                                           SingleCase{"error field names a blank",
                                                      "SEX",
                                                      false,
                                                      "",
                                                      "Gender",
                                                      "",
                                                      std::nullopt,
                                                      std::nullopt,
                                                      false,
                                                      {{"Gender", "", "", kMessageBlank}},
                                                      "",
                                                      std::nullopt},
                                           SingleCase{"flag item set on an invalid value",
                                                      "SEX",
                                                      true,
                                                      "",
                                                      "",
                                                      "Flag",
                                                      "7",
                                                      std::nullopt,
                                                      false,
                                                      {{"SEX", "7", "", kMessageInvalid}},
                                                      "7",
                                                      "F"},
                                           SingleCase{"flag item keeps the value it has",
                                                      "SEX",
                                                      true,
                                                      "",
                                                      "",
                                                      "Flag",
                                                      "7",
                                                      "X",
                                                      false,
                                                      {{"SEX", "7", "", kMessageInvalid}},
                                                      "7",
                                                      "X"},
                                           SingleCase{"flag item not set on a blank",
                                                      "SEX",
                                                      false,
                                                      "",
                                                      "",
                                                      "Flag",
                                                      "",
                                                      std::nullopt,
                                                      false,
                                                      {{"SEX", "", "", kMessageBlank}},
                                                      "",
                                                      std::nullopt},
                                           SingleCase{"flag item not set on a valid value",
                                                      "SEX",
                                                      true,
                                                      "",
                                                      "",
                                                      "Flag",
                                                      "1",
                                                      std::nullopt,
                                                      true,
                                                      {},
                                                      "1",
                                                      std::nullopt},
                                           SingleCase{"all at once",
                                                      "SEX",
                                                      true,
                                                      "9",
                                                      "Gender",
                                                      "Flag",
                                                      "0",
                                                      std::nullopt,
                                                      false,
                                                      {{"Gender", "0", "", kMessageInvalid}},
                                                      "9",
                                                      "F"},
                                           SingleCase{"no list: any value passes",
                                                      "",
                                                      false,
                                                      "",
                                                      "",
                                                      "",
                                                      "anything",
                                                      std::nullopt,
                                                      true,
                                                      {},
                                                      "anything",
                                                      std::nullopt},
                                           SingleCase{"no list: still required",
                                                      "",
                                                      false,
                                                      "",
                                                      "",
                                                      "",
                                                      std::nullopt,
                                                      std::nullopt,
                                                      false,
                                                      {{"SEX", "", "", kMessageBlank}},
                                                      "",
                                                      std::nullopt}));

// One rule on the list item "Diagnosis" (list ICD: "K358", "R104", "J189").
struct ListCase {
  const char* what;
  const char* list;
  // Applies at two levels. False requires the list itself to be present, and it also makes an
  // empty element invalid when the rule has a value list. It does not require a present list to
  // have elements.
  bool blankAllowed;
  // Written over each element that is not in the list, at the same position. It need not be a
  // listed code itself: the cases use "R69X", which the ICD list does not hold.
  const char* replacement;
  // An empty StringList is a list that is present without elements and passes even when required;
  // nullopt leaves the list out of the record, which a required rule reports as blank.
  std::optional<StringList> elements;  // nullopt: the list is absent
  bool result;
  std::vector<Finding> findings;
  // nullopt expects the list to be still absent. StringList{} expects it to be present and empty,
  // which is also the state a required rule leaves when it creates the list.
  std::optional<StringList> elementsAfter;
};

// Gives a failing list case its description in the test output, and must share a namespace with
// ListCase to be found.
void PrintTo(const ListCase& c, std::ostream* os) { *os << c.what; }

class ListItemTest : public EpisodeValidatorTest, public ::testing::WithParamInterface<ListCase> {};

// Follows the same steps as ChecksOneValue, but the rule carries an error field and a flag item in
// each case. The expected findings name "Diagnosis", so a validator that applied "Dx" to a list
// would fail here.
TEST_P(ListItemTest, ChecksEveryElement) {
  const ListCase& c = GetParam();
  EpisodeValidator validator(data());
  // Error field and flag item are for single items only.
  ASSERT_TRUE(validator.AddRule({.item = "Diagnosis",
                                 .list = c.list,
                                 .blankAllowed = c.blankAllowed,
                                 .replacement = c.replacement,
                                 .errorField = "Dx",
                                 .flagItem = "Flag"}));
  EpisodeRecord record;
  // Asking for the array and assigning to it makes the list present even when the case supplies no
  // elements. The condition keeps a nullopt case truly absent.
  if (c.elements) record.array("Diagnosis") = *c.elements;

  EXPECT_EQ(validator.Validate(record), c.result) << c.what;
  std::vector<Finding> found = Findings(record);
  // Stops on a different count, so that the indexing in the loop stays within both vectors.
  ASSERT_EQ(found.size(), c.findings.size()) << c.what;
  for (size_t i = 0; i < found.size(); ++i) {
    EXPECT_EQ(found[i].field, c.findings[i].field) << c.what;
    EXPECT_EQ(found[i].value, c.findings[i].value) << c.what;
    EXPECT_EQ(found[i].index, c.findings[i].index) << c.what;
    EXPECT_EQ(found[i].messageCode, c.findings[i].messageCode) << c.what;
  }
  const StringList* after = record.findArray("Diagnosis");
  EXPECT_EQ(after ? std::optional<StringList>(*after) : std::nullopt, c.elementsAfter) << c.what;
  // The rule names "Flag" as its flag item, and the record starts without it, so its absence shows
  // that invalid elements do not set a flag.
  EXPECT_EQ(record.findItem("Flag"), nullptr) << c.what;
}

// For the replacement case, {"Q999", "J189", "Q998"} gives errors at "0" and "2" with the original
// codes, and the list ends as {"R69X", "J189", "R69X"}: positions do not shift and the valid
// element is untouched. An empty element at position 1 is skipped when blanks are allowed. When
// they are not, it is reported with kMessageInvalid, while kMessageBlank is kept for a list that
// is absent altogether. Without a value list even an empty element passes.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListItemTest,
    ::testing::Values(ListCase{"required and absent: created empty, blank at index 0",
                               "ICD",
                               false,
                               "",
                               std::nullopt,
                               false,
                               {{"Diagnosis", "", "0", kMessageBlank}},
                               StringList{}},
                      ListCase{"blank allowed and absent: stays absent",
                               "ICD",
                               true,
                               "",
                               std::nullopt,
                               true,
                               {},
                               std::nullopt},
                      ListCase{"required but present and empty: passes",
                               "ICD",
                               false,
                               "",
                               StringList{},
                               true,
                               {},
                               StringList{}},
                      ListCase{"blanks allowed: only the unlisted code, at its position",
                               "ICD",
                               true,
                               "",
                               StringList{"K358", "", "Q999"},
                               false,
                               {{"Diagnosis", "Q999", "2", kMessageInvalid}},
                               StringList{"K358", "", "Q999"}},
                      ListCase{"blanks not allowed: an empty element is invalid, not blank",
                               "ICD",
                               false,
                               "",
                               StringList{"K358", "", "Q999"},
                               false,
                               {{"Diagnosis", "", "1", kMessageInvalid},
                                {"Diagnosis", "Q999", "2", kMessageInvalid}},
                               StringList{"K358", "", "Q999"}},
                      ListCase{"codes compare exactly",
                               "ICD",
                               true,
                               "",
                               StringList{"k358", "R104"},
                               false,
                               {{"Diagnosis", "k358", "0", kMessageInvalid}},
                               StringList{"k358", "R104"}},
                      ListCase{"replacement: each invalid element replaced",
                               "ICD",
                               true,
                               "R69X",
                               StringList{"Q999", "J189", "Q998"},
                               false,
                               {{"Diagnosis", "Q999", "0", kMessageInvalid},
                                {"Diagnosis", "Q998", "2", kMessageInvalid}},
                               StringList{"R69X", "J189", "R69X"}},
                      ListCase{"no list: every element passes",
                               "",
                               false,
                               "",
                               StringList{"", "Q999"},
                               true,
                               {},
                               StringList{"", "Q999"}},
                      ListCase{"no list: still required",
                               "",
                               false,
                               "",
                               std::nullopt,
                               false,
                               {{"Diagnosis", "", "0", kMessageBlank}},
                               StringList{}}));

// A refused rule must leave nothing behind. The caller learns of it from the false return alone,
// and the validator goes on working with the rules it already has.
TEST_F(EpisodeValidatorTest, AddRuleRefusesAMissingList) {
  EpisodeValidator validator(data());
  EXPECT_FALSE(validator.AddRule({.item = "SEX", .list = "NO_SUCH_LIST"}));
  EXPECT_THAT(validator.rules(), IsEmpty());

  EpisodeRecord record;
  EXPECT_TRUE(validator.Validate(record));
  // The rule leaves blankAllowed at its default, which makes the item required. Had it been
  // stored, Validate would have created an empty SEX and returned false, so an empty item map
  // shows it was not applied.
  EXPECT_THAT(record.items, IsEmpty());
}

// AddRule looks up the list and the item's kind once and stores both in the rule. The three rules
// give one of each kind: a single item, a list item, and a name the dictionary does not have.
TEST_F(EpisodeValidatorTest, AddRuleResolvesListAndKind) {
  EpisodeValidator validator(data());
  ASSERT_TRUE(validator.AddRule({.item = "SEX", .list = "SEX"}));
  ASSERT_TRUE(validator.AddRule({.item = "Diagnosis", .blankAllowed = true, .replacement = "9"}));
  // A name outside the dictionary is still accepted and stored, with its other settings kept. It
  // differs from an unknown list name, which makes AddRule return false.
  ASSERT_TRUE(validator.AddRule({.item = "DiagHRG",
                                 .list = "ICD",
                                 .blankAllowed = true,
                                 .errorField = "Err",
                                 .flagItem = "Flag"}));
  const std::vector<ValidationRule>& rules = validator.rules();
  // Must hold before the rules are indexed below. It also shows that the rule with the unknown
  // item name was not dropped.
  ASSERT_EQ(rules.size(), 3u);
  // Compares addresses, not contents: the rule points at the list owned by the reference data and
  // does not copy it.
  EXPECT_EQ(rules[0].list, data().validationList("SEX"));
  // Needed beside the comparison above, which would also hold if both pointers were null.
  EXPECT_NE(rules[0].list, nullptr);
  EXPECT_EQ(rules[0].kind, kSingleItem);
  // This rule was added without a list name, which is no failure: the pointer stays null and
  // values go unchecked.
  EXPECT_EQ(rules[1].list, nullptr);
  EXPECT_EQ(rules[1].kind, kListItem);
  EXPECT_EQ(rules[1].replacement, "9");
  EXPECT_EQ(rules[2].kind, kNotInDictionary);
  EXPECT_EQ(rules[2].errorField, "Err");
  EXPECT_EQ(rules[2].flagItem.text(), "Flag");
}

// Both rules are required ones, and the first has a list that does not hold "not a code". Either
// would report an error if its name were known, so the clean result comes from the name being
// skipped.
TEST_F(EpisodeValidatorTest, NamesOutsideTheDictionaryAreNeverChecked) {
  EpisodeValidator validator(data());
  ASSERT_TRUE(validator.AddRule({.item = "DiagHRG", .list = "SEX"}));
  // Differs from the known name "Diagnosis" only in its first letter, so it shows that dictionary
  // names are matched with regard to case.
  ASSERT_TRUE(validator.AddRule({.item = "diagnosis", .list = "ICD"}));
  EpisodeRecord record;
  record.setItem("DiagHRG", "not a code");
  EXPECT_TRUE(validator.Validate(record));
  EXPECT_THAT(record.errors, IsEmpty());
  // The one item is the DiagHRG set above. Together with the empty arrays below, this shows that a
  // skipped rule does not create its item or list either.
  EXPECT_EQ(record.items.size(), 1u);
  EXPECT_THAT(record.arrays, IsEmpty());
}

// "7" is not in the SEX list, yet it passes: values are checked only by rules that were added, not
// by the dictionary or the tables on their own.
TEST_F(EpisodeValidatorTest, EmptyValidatorChangesNothing) {
  EpisodeValidator validator(data());
  EpisodeRecord record;
  record.setItem("SEX", "7");
  EXPECT_TRUE(validator.Validate(record));
  EXPECT_THAT(record.errors, IsEmpty());
  EXPECT_EQ(record.items.size(), 1u);
}

// Rules read the record as earlier rules left it, not as it arrived. The value goes from "7" to
// "K358" under the first rule and from "K358" to "1" under the second, each step reporting the
// value it found. The third rule sees "1" and adds nothing.
TEST_F(EpisodeValidatorTest, LaterRulesSeeReplacements) {
  EpisodeValidator validator(data());
  // The first rule puts a value the second rule does not accept.
  ASSERT_TRUE(validator.AddRule(
      {.item = "SEX", .list = "SEX", .blankAllowed = true, .replacement = "K358"}));
  ASSERT_TRUE(
      validator.AddRule({.item = "SEX", .list = "SEX", .blankAllowed = true, .replacement = "1"}));
  // Has no replacement, so it only checks what the second rule wrote. If it saw either earlier
  // value, a third error would appear.
  ASSERT_TRUE(validator.AddRule({.item = "SEX", .list = "SEX", .blankAllowed = true}));
  EpisodeRecord record;
  record.setItem("SEX", "7");
  // The final value is valid, but the result covers the whole run: a later rule that passes does
  // not clear an earlier failure.
  EXPECT_FALSE(validator.Validate(record));
  EXPECT_THAT(record.errors, ElementsAre(IsFinding("SEX", "7", "", kMessageInvalid),
                                         IsFinding("SEX", "K358", "", kMessageInvalid)));
  EXPECT_EQ(record.itemOrEmpty("SEX"), "1");
}

// Each of the three rules fails, so a validator that stopped at the first failure would report one
// error instead of three. ElementsAre also fixes the order: errors follow the order of the AddRule
// calls, not the names or kinds of the items.
TEST_F(EpisodeValidatorTest, RunsEveryRuleInOrder) {
  EpisodeValidator validator(data());
  ASSERT_TRUE(validator.AddRule({.item = "SEX", .list = "SEX"}));
  ASSERT_TRUE(validator.AddRule({.item = "Diagnosis", .list = "ICD"}));
  // With no list and the default blankAllowed, this rule only demands that Id is present and not
  // empty. The record never sets it, hence the blank error at the end.
  ASSERT_TRUE(validator.AddRule({.item = "Id"}));
  EpisodeRecord record;
  record.setItem("SEX", "5");
  record.array("Diagnosis") = {"K358", "X"};
  EXPECT_FALSE(validator.Validate(record));
  EXPECT_THAT(record.errors, ElementsAre(IsFinding("SEX", "5", "", kMessageInvalid),
                                         IsFinding("Diagnosis", "X", "1", kMessageInvalid),
                                         IsFinding("Id", "", "", kMessageBlank)));
}

// Validate accepts a spell and treats it as one record: it checks the spell's own items and does
// not go down into its episodes.
TEST_F(EpisodeValidatorTest, ValidatesASpellAsARecord) {
  EpisodeValidator validator(data());
  ASSERT_TRUE(validator.AddRule({.item = "Id"}));
  SpellRecord spell;
  // Gives the spell an episode that has no Id set either. If Validate visited episodes, this one
  // would receive an error of its own.
  spell.episodes.emplace_back();
  EXPECT_FALSE(validator.Validate(spell));
  ASSERT_EQ(spell.errors.size(), 1u);
  // The section number stays that of an episode even when the record is a spell, so it cannot be
  // used to tell the two apart.
  EXPECT_EQ(spell.errors[0].section, kSectionEpisode);
  EXPECT_THAT(spell.episodes[0].errors, IsEmpty());
}

}  // namespace
}  // namespace talvik
