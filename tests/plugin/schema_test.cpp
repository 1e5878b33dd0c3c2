// The schema document of the loaded plug-in, before and after preparation with
// the demonstration tables.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <string>
#include <vector>

#include "plugin/plugin_host.h"

namespace talvik {
namespace {

// The full text expected before any preparation: the header is already there and the list of modes
// is present but empty.
const char kUnprepared[] =
    R"({"SchemaHeader":{"Format":"SpellEpisode","Version":"1.4"},"SpellEpisode":{"Modes":[]}})";

// RapidJSON keeps members in the order they were parsed, so comparing this vector checks the order
// of the keys as well as their names.
std::vector<std::string> Keys(const rapidjson::Value& object) {
  std::vector<std::string> keys;
  for (const auto& member : object.GetObject()) keys.emplace_back(member.name.GetString());
  return keys;
}

// The "Name" of every field object of one array.
std::vector<std::string> FieldNames(const rapidjson::Value& fields) {
  std::vector<std::string> names;
  for (const auto& field : fields.GetArray()) names.emplace_back(field["Name"].GetString());
  return names;
}

// The field object's members after "Name" and "Type", as name=value.
std::vector<std::string> Attributes(const rapidjson::Value& field) {
  std::vector<std::string> attributes;
  // The loop takes all members, so the expected lists in InputAttributes start with Name and Type.
  // GetString requires a string value, which holds because numbers and flags among the attributes
  // are published as strings, such as "1" and "true".
  for (const auto& member : field.GetObject()) {
    attributes.push_back(std::string(member.name.GetString()) + "=" + member.value.GetString());
  }
  return attributes;
}

// Gives each test a freshly prepared host with its schema in two forms: text_ for exact
// comparisons and lengths, document_ for looking up modes and fields. The schema is fetched after
// preparation, since before it there are no modes to describe.
class SchemaTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These checks are in SetUp because a fatal assertion returns from its function, which a
    // constructor does not permit; when one fails, the test body is not run.
    ASSERT_TRUE(host_.loaded());
    host_.PrepareDemo();  // registers the modes, whether or not each prepares
    text_ = host_.Schema();
    document_.Parse(text_.c_str());
    ASSERT_FALSE(document_.HasParseError()) << text_;
  }

  // Finds a mode by its published name, so callers do not depend on its position. An unknown name
  // is recorded as a failure, but the call still has to return something.
  const rapidjson::Value& Mode(const char* name) {
    for (const auto& mode : document_["SpellEpisode"]["Modes"].GetArray()) {
      if (std::string(mode["Name"].GetString()) == name) return mode;
    }
    ADD_FAILURE() << "no mode " << name;
    // Static, so that the returned reference stays valid after the call.
    static const rapidjson::Value kNull;
    return kNull;
  }

  // Returns a pointer into document_, or null when the list has no field of that name; callers
  // check it before use.
  const rapidjson::Value* Field(const char* mode, const char* list, const char* name) {
    for (const auto& field : Mode(mode)[list].GetArray()) {
      if (std::string(field["Name"].GetString()) == name) return &field;
    }
    return nullptr;
  }

  PluginHost host_;
  std::string text_;
  rapidjson::Document document_;
};

TEST(SchemaBeforePreparationTest, DescribesNoMode) {
  // A separate host is needed here because the fixture has already prepared its own by the time a
  // test body starts.
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  EXPECT_EQ(host.Schema(), kUnprepared);
}

TEST_F(SchemaTest, ModesInNameOrderWithTheirConstants) {
  EXPECT_EQ(Keys(document_), (std::vector<std::string>{"SchemaHeader", "SpellEpisode"}));
  // rfind with position 0 can match only at the start, so this asks whether the text begins with
  // the header.
  EXPECT_EQ(text_.rfind(R"({"SchemaHeader":{"Format":"SpellEpisode","Version":"1.4"},)", 0), 0u);
  EXPECT_EQ(Keys(document_["SpellEpisode"]), std::vector<std::string>{"Modes"});
  struct Expected {
    const char* name;
    const char* description;
    int maxEpisodes;
    bool hideSpellOutput;
  };
  // The rows follow the order of the document, because the loop below pairs them by index.
  const Expected expected[] = {
      {"ACC", "Adult Critical Care (ACC)", 1, true},
      {"APC", "Admitted Patient Care (APC)", 87, false},
      {"EM", "Emergency Medicine (EM)", 1, true},
      {"NAC", "Non-Admitted Consultations (NAC)", 1, true},
      {"NCC", "Neonatal Critical Care (NCC)", 87, true},
      {"NRD", "National Renal Dataset (NRD)", 1, true},
      {"PCC", "Paediatric Critical Care (PCC)", 87, true},
  };
  const auto& modes = document_["SpellEpisode"]["Modes"];
  // Fatal on purpose: the loop runs to modes.Size() and indexes expected with the same number, so
  // an additional mode would read past the end of the table.
  ASSERT_EQ(modes.Size(), std::size(expected));
  for (rapidjson::SizeType i = 0; i < modes.Size(); ++i) {
    const auto& mode = modes[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_EQ(Keys(mode),
              (std::vector<std::string>{"Name", "Description", "MaxEpisodes", "HideSpellOutput",
                                        "InputSpellFields", "InputEpisodeFields",
                                        "OutputSpellFields", "OutputEpisodeFields"}));
    EXPECT_STREQ(mode["Name"].GetString(), expected[i].name);
    EXPECT_STREQ(mode["Description"].GetString(), expected[i].description);
    EXPECT_EQ(mode["MaxEpisodes"].GetInt(), expected[i].maxEpisodes);
    EXPECT_EQ(mode["HideSpellOutput"].GetBool(), expected[i].hideSpellOutput);
    // The spell-level input is the identifier alone.
    EXPECT_EQ(FieldNames(mode["InputSpellFields"]), std::vector<std::string>{"Id"});
    // Only the first input field is inspected. It is the episode's Id, which is marked required in
    // every mode but, unlike the spell's Id, carries no persistOnCopy.
    EXPECT_EQ(Keys(mode["InputEpisodeFields"][0]),
              (std::vector<std::string>{"Name", "Type", "required"}));
  }
}

TEST_F(SchemaTest, EmergencyMedicineModeObject) {
  // Searches for the whole mode object as raw text, which also fixes details the parsed form can
  // hide, such as spacing and member order. MaxEpisodes and HideSpellOutput are a bare number and
  // boolean, whereas the field attributes are quoted. The first piece needs the json delimiter
  // because the description contains a parenthesis followed by a quote, which would end a plain
  // raw string.
  EXPECT_NE(
      text_.find(
          R"json({"Name":"EM","Description":"Emergency Medicine (EM)","MaxEpisodes":1,"HideSpellOutput":true,)json"
          R"("InputSpellFields":[{"Name":"Id","Type":"string","persistOnCopy":"true"}],)"
          R"("InputEpisodeFields":[{"Name":"Id","Type":"string","required":"true"},)"
          R"({"Name":"Age","Type":"string","required":"true"},{"Name":"AEPatGroup","Type":"string"},)"
          R"({"Name":"Invest","Type":"stringarray"},{"Name":"Treat","Type":"stringarray"}],)"
          R"("OutputSpellFields":[{"Name":"Id","Type":"string"},{"Name":"Errors","Type":"errorarray"}],)"
          R"("OutputEpisodeFields":[{"Name":"Id","Type":"string"},{"Name":"Errors","Type":"errorarray"},)"
          R"({"Name":"HRG","Type":"string"}]})"),
      std::string::npos)
      << text_;
}

// Every mode's published lists, behind the fixed Id (and Errors) entries.
TEST_F(SchemaTest, FieldListsOfEveryMode) {
  struct Lists {
    const char* mode;
    std::vector<std::string> outputSpell;
    std::vector<std::string> outputEpisode;
    std::vector<std::string> inputEpisode;
  };
  // Modes are looked up by name, so the order of the rows is free. APC alone has spell output of
  // its own; the six modes with an empty list here are the same six that set HideSpellOutput.
  const Lists expected[] = {
      {"APC",
       {"HRG", "GroupingMethodFlag", "DGVP", "PDiag", "SDiag", "EpiCount", "EpiDur",
        "CRITICALCAREDAYS", "PBC", "UnbundledHRG", "SpellSSC", "BP"},
       {"HRG", "GroupingMethodFlag", "DGVP", "PBC", "EpiDur", "SpellReportFlag", "UnbundledHRG",
        "SSC"},
       {"PROCODET", "Age", "SEX", "CLASSPAT", "ADMISORC", "ADMIMETH", "DISDEST", "DISMETH",
        "EpiDur", "MAINSPEF", "NEOCARE", "TRETSPEF", "Diagnosis", "Procedure", "CRITICALCAREDAYS",
        "REHABILITATIONDAYS", "SPCDAYS"}},
      {"ACC",
       {},
       {"HRG", "Calc_CC_Days", "Flag"},
       {"ACC_CCUF", "BCSD", "ACSD", "BRSD", "ARSD", "RSD", "NSD", "DSD", "LSD", "CCL2D", "CCL3D",
        "CC_Start_Date", "CC_Discharge_Date"}},
      {"PCC",
       {},
       {"HRG"},
       {"PROCODET", "CCDate", "DISDATE", "DISMETH", "PCC_CCUF", "CCAC", "Procedure", "Diagnosis"}},
      {"NCC",
       {},
       {"HRG"},
       {"PROCODET", "CCDate", "DISDATE", "NCC_CCUF", "Age_days", "DISMETH", "GestLen", "PerWt",
        "CCAC"}},
      {"NAC",
       {},
       {"HRG", "GroupingMethodFlag", "DGVP", "ALT_HRG", "UnbundledHRG"},
       {"Age", "SEX", "MAINSPEF", "TRETSPEF", "FIRSTATT", "Procedure"}},
      {"EM", {}, {"HRG"}, {"Age", "AEPatGroup", "Invest", "Treat"}},
      {"NRD", {}, {"HRG"}, {"RenalMod", "RenalSite", "RenalAccess", "HBV", "HCV", "HIV", "Age"}},
  };
  // Puts the fixed names in front: for EM's episode output, Id and Errors followed by HRG gives
  // three fields. Input lists get only Id, because errors are never an input.
  auto withFixed = [](std::vector<std::string> fixed, const std::vector<std::string>& names) {
    fixed.insert(fixed.end(), names.begin(), names.end());
    return fixed;
  };
  for (const Lists& lists : expected) {
    SCOPED_TRACE(lists.mode);
    const auto& mode = Mode(lists.mode);
    EXPECT_EQ(FieldNames(mode["OutputSpellFields"]),
              withFixed({"Id", "Errors"}, lists.outputSpell));
    EXPECT_EQ(FieldNames(mode["OutputEpisodeFields"]),
              withFixed({"Id", "Errors"}, lists.outputEpisode));
    EXPECT_EQ(FieldNames(mode["InputEpisodeFields"]), withFixed({"Id"}, lists.inputEpisode));
  }
}

// A mode's own attributes replace the defaults of an item; other modes show
// the defaults; items in neither table show none.
TEST_F(SchemaTest, InputAttributes) {
  struct Case {
    const char* mode;
    const char* list;
    const char* name;
    std::vector<std::string> members;
  };
  // The Age rows show that sets are replaced, not merged: APC and NAC have required, persistOnCopy
  // and default=25, while NRD has required alone. The Id rows show that the list matters too,
  // since APC's Id has persistOnCopy at spell level but not at episode level. Output fields carry
  // just a name and a type.
  const Case cases[] = {
      {"APC",
       "InputSpellFields",
       "Id",
       {"Name=Id", "Type=string", "required=true", "persistOnCopy=true"}},
      {"NAC", "InputSpellFields", "Id", {"Name=Id", "Type=string", "persistOnCopy=true"}},
      {"APC", "InputEpisodeFields", "Id", {"Name=Id", "Type=string", "required=true"}},
      {"APC",
       "InputEpisodeFields",
       "Diagnosis",
       {"Name=Diagnosis", "Type=stringarray", "required=true", "requiredLimit=1", "uppercase=true",
        "persistOnCopy=true", "persistOnCopyLimit=1"}},
      {"PCC",
       "InputEpisodeFields",
       "Diagnosis",
       {"Name=Diagnosis", "Type=stringarray", "uppercase=true"}},
      {"APC",
       "InputEpisodeFields",
       "Age",
       {"Name=Age", "Type=string", "required=true", "persistOnCopy=true", "default=25"}},
      {"NAC",
       "InputEpisodeFields",
       "Age",
       {"Name=Age", "Type=string", "required=true", "persistOnCopy=true", "default=25"}},
      {"NRD", "InputEpisodeFields", "Age", {"Name=Age", "Type=string", "required=true"}},
      {"NRD", "InputEpisodeFields", "HBV", {"Name=HBV", "Type=string", "default=UNK"}},
      {"NRD", "InputEpisodeFields", "RenalAccess", {"Name=RenalAccess", "Type=string"}},
      {"NCC",
       "InputEpisodeFields",
       "CCDate",
       {"Name=CCDate", "Type=string", "required=true", "default=20200401", "incrementOnCopy=1",
        "date=true"}},
      {"ACC", "OutputEpisodeFields", "Flag", {"Name=Flag", "Type=string"}},
      {"APC", "OutputSpellFields", "Errors", {"Name=Errors", "Type=errorarray"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + c.list + " " + c.name);
    const rapidjson::Value* field = Field(c.mode, c.list, c.name);
    // Must be fatal, as the next line dereferences the pointer.
    ASSERT_NE(field, nullptr);
    // Compares the attributes in their published order, so a reordering fails even if the values
    // are unchanged.
    EXPECT_EQ(Attributes(*field), c.members);
  }
}

TEST_F(SchemaTest, BufferSizes) {
  // The length without the NUL. The buffer has room for the NUL and one byte more.
  const unsigned length = static_cast<unsigned>(text_.size());
  std::vector<char> buffer(length + 2, 'x');
  // A size of 0 or a null buffer is a query: it returns the length needed, without the NUL, and
  // writes nothing.
  EXPECT_EQ(host_.GetSchema(buffer.data(), 0), length);
  EXPECT_EQ(host_.GetSchema(nullptr, 100), length);
  EXPECT_EQ(buffer[0], 'x');

  // One byte more than the length is the smallest size that fits. The result then counts the NUL,
  // so length + 1 means complete, while plain length means a query or a shortened text.
  EXPECT_EQ(host_.GetSchema(buffer.data(), length + 1), length + 1);
  EXPECT_EQ(std::string(buffer.data(), length + 1), text_ + '\0');

  // Refilled so that text left by the previous call cannot pass for new output.
  std::fill(buffer.begin(), buffer.end(), 'x');
  // A short buffer gets 99 characters and a NUL, and the byte after them is untouched. The result
  // is still the full length, not the amount written, so a caller can allocate and try again.
  EXPECT_EQ(host_.GetSchema(buffer.data(), 100), length);
  EXPECT_EQ(std::string(buffer.data(), 100), text_.substr(0, 99) + '\0');
  EXPECT_EQ(buffer[100], 'x');

  std::fill(buffer.begin(), buffer.end(), 'x');
  // With room for one byte only the NUL is written, leaving an empty string.
  EXPECT_EQ(host_.GetSchema(buffer.data(), 1), length);
  EXPECT_EQ(buffer[0], '\0');
  EXPECT_EQ(buffer[1], 'x');
}

}  // namespace
}  // namespace talvik
