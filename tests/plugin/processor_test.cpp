// Answering requests through a prepared Processor, as a host does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plugin/processor.h"
#include "support/crowded_names.h"
#include "support/grouped_response.h"

namespace talvik {
namespace {

// An episode whose members `before` come ahead of its own items, so that the
// mode reads and writes those in a table the crowd has filled.
std::string Request(const std::string& before, const std::string& extraItems) {
  return R"({"Group":"APC","ExtraEpisodeItems":[)" + extraItems +
         R"(],"Spell":{"Id":"S1","Episodes":[{)" + before +
         R"("Id":"01","PROCODET":"RX1","Age":"34","SEX":"2","CLASSPAT":"1","ADMISORC":"19",)"
         R"("ADMIMETH":"21","DISDEST":"19","DISMETH":"1","EpiDur":"3","MAINSPEF":"100",)"
         R"("TRETSPEF":"100","Diagnosis":["K358","E119"],"Procedure":["H011","Y752"]}]}})";
}

// Member names chosen to crowd one run of an item table's slots once cost
// time growing with the square of their number (20,000 of them, 0.3 s); the
// request is answered as the one without them is.
TEST(ProcessorTest, MembersCrowdedIntoOneRunOfSlotsChangeNothingInTheResponse) {
  // One run of 1,024 slots in tables of up to 2^16 slots, which hold them all.
  std::string crowd;
  for (const std::string& name : test::CrowdedNames(20000, 16, 1024)) {
    crowd += '"' + name + R"(":"v",)";
  }
  const std::string asked = R"("DiagnosisCC","EpiDurArray","HRG")";

  auto processor = std::make_unique<Processor>();
  ASSERT_TRUE(processor->Prepare(TALVIK_DEMO_TABLES));
  const std::string response = test::Respond(*processor, Request("", asked));
  EXPECT_NE(response.find(R"("DiagnosisCC":["K358","E119"])"), std::string::npos) << response;
  EXPECT_LT(Request(crowd, asked).size(), size_t{1} << 20);  // within what talvik serve takes
  EXPECT_EQ(test::Respond(*processor, Request(crowd, asked)), response);
}

}  // namespace
}  // namespace talvik
