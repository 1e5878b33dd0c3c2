#include "model/grouping_error.h"

#include <gtest/gtest.h>

#include <climits>

namespace talvik {
namespace {

TEST(GroupingErrorTest, IndexIsDecimalTextOfTheInteger) {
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
  EXPECT_EQ(noIndex.index, "");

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
  for (const auto& [code, text] : cases) EXPECT_EQ(MessageText(code), text) << code;
}

TEST(GroupingErrorTest, SectionTable) {
  EXPECT_EQ(SectionText(kSectionEpisode), "episode");
  EXPECT_EQ(SectionText(kSectionSpell), "spell");
  EXPECT_EQ(SectionText(2), "");
  EXPECT_EQ(SectionText(-1), "");
}

}  // namespace
}  // namespace talvik
