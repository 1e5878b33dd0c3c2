/*
 * Compares the JSON that SchemaWriter produces, character for character, with expected documents
 * that begin with kHeader. Each test hands a ModeRegistry to Write, which runs the writer over a
 * BoundedOutputStream on a local buffer and returns the raw bytes. An empty registry and one with
 * two FakeMode objects pin the content. The last test shrinks the stream's size to pin which
 * characters are kept and what is counted when the document does not fit.
 */
#include "plugin/schema_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin/fake_mode.h"

namespace talvik {
namespace {

const char kHeader[] = R"({"SchemaHeader":{"Format":"SpellEpisode","Version":"1.4"},)";

// The result has size bytes, terminator and filler included, so callers that want just the text go
// through c_str(). The 'x' filler makes bytes the writer left alone visible. Keep size within 1 <<
// 16, the bytes allocated here.
std::string Write(const ModeRegistry& modes, unsigned size = 1 << 16, unsigned* count = nullptr) {
  std::vector<char> buffer(1 << 16, 'x');
  BoundedOutputStream stream(buffer.data(), size);
  SchemaWriter(stream).Write(modes);
  if (count) *count = stream.count();
  return std::string(buffer.data(), std::min<std::size_t>(size, buffer.size()));
}

TEST(SchemaWriterTest, NoModes) {
  EXPECT_EQ(Write(ModeRegistry()).c_str(),
            std::string(kHeader) + R"("SpellEpisode":{"Modes":[]}})");
}

TEST(SchemaWriterTest, ModesInNameOrderWithTypesAndAttributes) {
  FakeMode apc("APC", "Admitted \"care\"");
  apc.maxEpisodes = -3;
  apc.hideSpellOutput = false;
  apc.inputSpell = {"Age"};  // contributes nothing
  apc.inputEpisode = {"Diagnosis", "AEPatGroup", "Working", "Age"};
  apc.outputSpell = {"HRG"};
  apc.outputEpisode = {"SSC", "Working"};
  FakeMode em("EM");
  em.inputEpisode = {"Age"};
  ModeRegistry modes;
  // Registered against name order, so APC coming first in the expected text cannot stem from the
  // order of insertion.
  modes.emplace("EM", &em);
  modes.emplace("APC", &apc);
  // Both output lists open with these two fields, even for EM, which sets no output items.
  const std::string idAndErrors =
      R"({"Name":"Id","Type":"string"},{"Name":"Errors","Type":"errorarray"})";
  EXPECT_EQ(
      Write(modes).c_str(),
      std::string(kHeader) +
          R"("SpellEpisode":{"Modes":[)"
          R"({"Name":"APC","Description":"Admitted \"care\"","MaxEpisodes":-3,"HideSpellOutput":false,)"
          R"("InputSpellFields":[{"Name":"Id","Type":"string","required":"true","persistOnCopy":"true"}],)"
          R"("InputEpisodeFields":[{"Name":"Id","Type":"string","required":"true"},)"
          R"({"Name":"Diagnosis","Type":"stringarray","required":"true","requiredLimit":"1",)"
          R"("uppercase":"true","persistOnCopy":"true","persistOnCopyLimit":"1"},)"
          R"({"Name":"AEPatGroup","Type":"string"},{"Name":"Working","Type":"default"},)"
          R"({"Name":"Age","Type":"string","required":"true","persistOnCopy":"true","default":"25"}],)"
          R"("OutputSpellFields":[)" +
          idAndErrors + R"(,{"Name":"HRG","Type":"string"}],"OutputEpisodeFields":[)" +
          idAndErrors +
          R"(,{"Name":"SSC","Type":"stringarray"},{"Name":"Working","Type":"default"}]},)"
          R"({"Name":"EM","Description":"Fake mode","MaxEpisodes":1,"HideSpellOutput":true,)"
          R"("InputSpellFields":[{"Name":"Id","Type":"string","persistOnCopy":"true"}],)"
          R"("InputEpisodeFields":[{"Name":"Id","Type":"string","required":"true"},)"
          R"({"Name":"Age","Type":"string","required":"true"}],)"
          R"("OutputSpellFields":[)" +
          idAndErrors + R"(],"OutputEpisodeFields":[)" + idAndErrors + "]}]}}");
}

TEST(SchemaWriterTest, SmallBuffersHoldTheBeginning) {
  const std::string whole = Write(ModeRegistry()).c_str();
  const unsigned length = static_cast<unsigned>(whole.size());
  unsigned count = 0;
  // With room for the terminator the count includes it, giving length + 1. In the cut cases below
  // the count is length, whatever the size: size 10 keeps nine characters and a NUL, size 1 just
  // the NUL.
  EXPECT_EQ(Write(ModeRegistry(), length + 1, &count), whole + '\0');
  EXPECT_EQ(count, length + 1);
  EXPECT_EQ(Write(ModeRegistry(), 10, &count), whole.substr(0, 9) + '\0');
  EXPECT_EQ(count, length);
  EXPECT_EQ(Write(ModeRegistry(), 1, &count), std::string(1, '\0'));
  EXPECT_EQ(count, length);
  EXPECT_EQ(Write(ModeRegistry(), 0, &count), "");
  EXPECT_EQ(count, length);
}

}  // namespace
}  // namespace talvik
