/*
 * Checks AnswerRequest from request text to response text, with a fake mode standing in for a real
 * one. The fixture registers the mode under its own name, each test that groups gives it a process
 * callback, and Answer runs the request and returns the JSON to compare whole. Expected strings
 * therefore pin member order and omissions as well as values.
 */
#include "plugin/request_handler.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

#include "plugin/fake_mode.h"

namespace talvik {
namespace {

class RequestHandlerTest : public testing::Test {
 protected:
  RequestHandlerTest() {
    mode_.outputSpell = {"HRG"};
    mode_.outputEpisode = {"HRG", "Flag"};
    modes_.emplace(mode_.Name(), &mode_);
  }

  // The returned count includes the terminating NUL, hence size() + 1; a NUL inside the response
  // would also break that equality.
  std::string Answer(const std::string& request) {
    std::vector<char> buffer(4096);
    unsigned count = AnswerRequest(modes_, arena_, request.c_str(), buffer.data(), 4096);
    EXPECT_LT(count, 4096u);
    std::string response(buffer.data());
    EXPECT_EQ(count, response.size() + 1);
    return response;
  }

  // modes_ holds this object's address, so it is declared first and outlives the registry.
  FakeMode mode_{"FAKE"};
  ModeRegistry modes_;
  RecordArena arena_;
};

// The spell arrives with an HRG of "in", so a response showing "XX01A" proves the mode's value
// replaced the input.
const char kRequest[] =
    R"({"Group":"FAKE","MaxErrors":"1","Spell":{"Id":"S1","HRG":"in","Episodes":[{"Id":"E1"},{"Id":"E2"}]},)"
    R"("ExtraEpisodeItems":["Invest","DiagHRG"]})";

TEST_F(RequestHandlerTest, ModeThatRan) {
  mode_.process = [](SpellRecord& spell) {
    spell.success = true;
    spell.item("HRG") = "XX01A";
    for (EpisodeRecord& episode : spell.episodes) {
      episode.success = true;
      episode.item("HRG") = "XX01A";
      // Requested as an extra item yet absent from the expected response, unlike Invest; Flag, an
      // output item never set here, is absent too.
      episode.item("DiagHRG") = "working item";
      episode.array("Invest") = {"01"};
    }
    spell.episodes[1].errors.emplace_back("Age", "", kMessageBlank, kSectionEpisode);
    // Two spell errors against a MaxErrors of "1": both are expected in the response.
    spell.errors.emplace_back("Age", "", kMessageBlank, kSectionEpisode);
    spell.errors.emplace_back("Age", "", kMessageBlank, kSectionEpisode);
    return true;
  };
  // Left without its closing brace so that spell errors can append a Section and the episode error
  // can close at once.
  const std::string blank = R"({"Field":"Age","Message":"is blank","Value":"","Index":"")";
  EXPECT_EQ(Answer(kRequest), R"({"Success":true,"Errors":[)" + blank +
                                  R"(,"Section":"episode"},)" + blank +
                                  R"(,"Section":"episode"}],"Id":"S1","HRG":"XX01A","Episodes":[)"
                                  R"({"Id":"E1","Success":true,"HRG":"XX01A","Invest":["01"]},)"
                                  R"({"Id":"E2","Success":true,"Errors":[)" +
                                  blank + R"(}],"HRG":"XX01A","Invest":["01"]}]})");
}

// Whatever a failing mode recorded stays, with the plug-in's error after it;
// no output items are written.
TEST_F(RequestHandlerTest, ModeThatFailsOrRaises) {
  const std::string internal =
      R"({"Field":"PLUGIN","Message":"Internal grouping processor error","Value":"","Index":""})";
  mode_.process = [](SpellRecord& spell) {
    spell.episodes[0].success = true;
    spell.episodes[0].item("HRG") = "UZ01Z";
    spell.errors.emplace_back("Spell", "", kMessageInvalid, kSectionSpell);
    return false;
  };
  EXPECT_EQ(Answer(kRequest),
            R"({"Success":false,"Errors":[{"Field":"Spell","Message":"is invalid","Value":"",)"
            R"("Index":""},)" +
                internal +
                R"(],"Episodes":[{"Id":"E1","Success":true},{"Id":"E2","Success":false}]})");

  const std::string raisedResponse = R"({"Success":false,"Errors":[)" + internal +
                                     R"(],"Episodes":[{"Id":"E1","Success":false},)"
                                     R"({"Id":"E2","Success":false}]})";
  mode_.process = [](SpellRecord&) -> bool { throw std::bad_alloc(); };
  EXPECT_EQ(Answer(kRequest), raisedResponse);
  // An int is not a std::exception, so only a catch-all handler stops it. The lambda needs its
  // bool return type because a body that only throws deduces void.
  mode_.process = [](SpellRecord&) -> bool { throw 42; };
  EXPECT_EQ(Answer(kRequest), raisedResponse);
}

TEST_F(RequestHandlerTest, BufferRules) {
  std::vector<char> buffer(300, 'x');
  // 255 is one byte short of the accepted 256: the result is 0 and the buffer keeps every 'x'.
  EXPECT_EQ(AnswerRequest(modes_, arena_, kRequest, buffer.data(), 255), 0u);
  EXPECT_EQ(AnswerRequest(modes_, arena_, kRequest, nullptr, 300), 0u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(300, 'x'));
  // A null request yields "{}" and its NUL, 3 bytes; the fourth stays 'x'.
  EXPECT_EQ(AnswerRequest(modes_, arena_, nullptr, buffer.data(), 256), 3u);
  EXPECT_EQ(std::string(buffer.data(), 4), std::string("{}\0x", 4));
}

}  // namespace
}  // namespace talvik
