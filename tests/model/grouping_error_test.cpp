/*
 * Checks how a grouping error is built and how its codes turn into text. The constructors fill the
 * same five fields from different argument lists, putting fixed values where the caller gives
 * none. MessageText and SectionText then map a code to its wording, with empty text for a code
 * outside their tables. The last test works on types alone and is settled when the file compiles.
 */
#include "model/grouping_error.h"

#include <gtest/gtest.h>

#include <climits>
#include <type_traits>

namespace talvik {
namespace {

TEST(GroupingErrorTest, IndexIsDecimalTextOfTheInteger) {
  // The two limits matter most: INT32_MIN has no positive counterpart in 32 bits, so a conversion
  // that negates first would overflow.
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-3, "-3"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const auto& [index, text] : cases) {
    GroupingError error("Age", "", index, kMessageBlank, kSectionEpisode);
    EXPECT_EQ(error.index, text);
  }
}

TEST(GroupingErrorTest, Constructors) {
  GroupingError withIndex("Diagnosis", "X999", 2, kMessageInvalid, kSectionSpell);
  EXPECT_EQ(withIndex.field, "Diagnosis");
  EXPECT_EQ(withIndex.value, "X999");
  EXPECT_EQ(withIndex.index, "2");
  EXPECT_EQ(withIndex.messageCode, kMessageInvalid);
  EXPECT_EQ(withIndex.section, kSectionSpell);

  GroupingError noIndex("SEX", "9", kMessageInvalid, kSectionEpisode);
  EXPECT_EQ(noIndex.value, "9");
  // An error given without an index has empty text there, which keeps it distinct from index 0,
  // the first entry of a list.
  EXPECT_EQ(noIndex.index, "");

  // With two arguments the second is the message itself: it is stored as the value, the code
  // becomes kMessageCustom and the section defaults to the episode.
  GroupingError custom("PLUGIN", "Internal grouping processor error");
  EXPECT_EQ(custom.field, "PLUGIN");
  EXPECT_EQ(custom.value, "Internal grouping processor error");
  EXPECT_EQ(custom.index, "");
  EXPECT_EQ(custom.messageCode, kMessageCustom);
  EXPECT_EQ(custom.section, kSectionEpisode);
}

TEST(GroupingErrorTest, MessageTable) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, ""},
      {1, ""},
      {2, "is blank"},
      {3, "is invalid"},
      {7, "Spell exceeds 87 episodes"},
      {13, "UZ14 - Renal (NRD) Error"},
      {19,
       "UZ15 - Burns primary diagnosis code of unspecified body region or with no subsequent "
       "total body surface area(TBSA) code"},
      {20, ""},
      {-1, ""},
  };
  // The cast is needed because an integer does not convert to MessageCode by itself; it also lets
  // the table try -1 and 20, which have no text.
  for (const auto& [code, text] : cases)
    EXPECT_EQ(MessageText(static_cast<MessageCode>(code)), text) << code;
}

TEST(GroupingErrorTest, SectionTable) {
  EXPECT_EQ(SectionText(kSectionEpisode), "episode");
  EXPECT_EQ(SectionText(kSectionSpell), "spell");
  EXPECT_EQ(SectionText(static_cast<Section>(2)), "");
  EXPECT_EQ(SectionText(static_cast<Section>(-1)), "");
}

// A message code, a section and an index are three types: none converts into
// another, so the arguments of an error cannot change places unnoticed.
TEST(GroupingErrorTypesTest, CodesSectionsAndIndexesDoNotMix) {
  static_assert(!std::is_convertible_v<MessageCode, Section>);
  static_assert(!std::is_convertible_v<Section, MessageCode>);
  static_assert(!std::is_convertible_v<MessageCode, int32_t>);
  static_assert(!std::is_convertible_v<int32_t, Section>);
  static_assert(std::is_constructible_v<GroupingError, std::string, std::string, int32_t,
                                        MessageCode, Section>);
  static_assert(!std::is_constructible_v<GroupingError, std::string, std::string, int32_t, Section,
                                         MessageCode>);
  static_assert(!std::is_constructible_v<GroupingError, std::string, std::string, MessageCode,
                                         int32_t, Section>);
  // The checks above stop the build when they fail, so nothing is left to test at run time.
  SUCCEED();
}

}  // namespace
}  // namespace talvik
