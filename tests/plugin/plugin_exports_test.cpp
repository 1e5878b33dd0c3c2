// The plug-in as a host sees it: loaded with dlopen, driven through its exports.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "plugin/plugin_host.h"

namespace talvik {
namespace {

// Responses are compared as text, so the order of the members and the exact wording count here.
const char kUnknownMethodError[] =
    R"({"Field":"PLUGIN","Message":"Unknown grouping method, please use APC/ACC/PCC/NAC/EM/NCC/RENAL","Value":"","Index":""})";

// Takes the episode entries as ready JSON, already joined by commas; an empty string gives an
// empty Episodes array.
std::string UnknownMethodResponse(const std::string& episodes) {
  return std::string(R"({"Success":false,"Errors":[)") + kUnknownMethodError + R"(],"Episodes":[)" +
         episodes + "]}";
}

// Two tests share this list: one looks up each name, the other rejects exported names that are not
// expected. A new export must therefore be added here as well.
const char* const kExports[] = {
    "GetVersion",        "CS_VersionMjr",  "CS_VersionMnr", "CS_PluginName",
    "CS_ProtocolFormat", "CS_Description", "Info",          "GetPlugin",
    "CS_Prepare",        "CS_GetSchema",   "CS_Process",    "CS_ProcessExplained",
};

TEST(PluginExportsTest, IdentityExports) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  using IntFn = int (*)();
  using TextFn = const char* (*)();
  // A symbol lookup yields an untyped pointer, so the compiler cannot check these casts; the
  // function types must match the exports by hand.
  EXPECT_EQ(reinterpret_cast<IntFn>(host.symbol("GetVersion"))(), 11);
  EXPECT_EQ(reinterpret_cast<IntFn>(host.symbol("CS_VersionMjr"))(), 1);
  EXPECT_EQ(reinterpret_cast<IntFn>(host.symbol("CS_VersionMnr"))(), 1);
  EXPECT_STREQ(reinterpret_cast<TextFn>(host.symbol("CS_PluginName"))(), "Talvik");
  EXPECT_STREQ(reinterpret_cast<TextFn>(host.symbol("CS_ProtocolFormat"))(), "JSON");
  EXPECT_STREQ(reinterpret_cast<TextFn>(host.symbol("CS_Description"))(), "Talvik Grouper");

  auto info = reinterpret_cast<PluginInfo* (*)(PluginInfo*)>(host.symbol("Info"));
  // Zeroed first, so a text field that Info leaves alone stays null and fails its comparison.
  PluginInfo filled{};
  EXPECT_EQ(info(&filled), &filled);
  EXPECT_EQ(filled.versionMajor, 1);
  EXPECT_EQ(filled.versionMinor, 1);
  EXPECT_STREQ(filled.name, "Talvik");
  EXPECT_STREQ(filled.kind, "Processor");
  EXPECT_STREQ(filled.protocol, "JSON");
  EXPECT_STREQ(filled.description, "Talvik Grouper");
}

TEST(PluginExportsTest, GetPluginReturnsOneProcessorThatActsLikeTheExports) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  auto getPlugin = reinterpret_cast<IProcessor* (*)()>(host.symbol("GetPlugin"));
  IProcessor* processor = getPlugin();
  ASSERT_NE(processor, nullptr);
  // A second call must give the same object, not a new one.
  EXPECT_EQ(getPlugin(), processor);

  const char request[] = R"({"Group":"NONE","Spell":{"Episodes":[{"Id":"1"}]}})";
  std::vector<char> direct(1024), exported(1024);
  // The plug-in is not prepared here, so both paths can be compared without any reference tables.
  unsigned directCount = processor->Process(0, request, direct.data(), 1024);
  unsigned exportedCount = host.Process(request, exported.data(), 1024);
  EXPECT_EQ(directCount, exportedCount);
  EXPECT_STREQ(direct.data(), exported.data());
  std::vector<char> schema(4096);
  EXPECT_EQ(processor->GetSchema(schema.data(), 4096), host.GetSchema(exported.data(), 4096));
  EXPECT_FALSE(processor->Prepare("/nonexistent/"));
}

TEST(PluginExportsTest, EveryExportIsFound) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  for (const char* name : kExports) EXPECT_NE(host.symbol(name), nullptr) << name;
}

// The library shows the host the C entry points and the interface class and
// nothing of its insides.
TEST(PluginExportsTest, ExportsNothingElse) {
  // The -D option reads the dynamic symbol table, which is what dlsym searches, and --defined-only
  // leaves out the symbols that the library merely imports.
  const std::string command = std::string("nm -D --defined-only ") + TALVIK_PLUGIN_PATH;
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> found;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    char type = 0;
    char name[4000] = {};
    // A line holds an address, a type letter and a name. The address is skipped and not counted,
    // so "0000000000001139 T CS_Process" gives 2 and stores CS_Process. The width 3999 leaves one
    // byte of the name buffer for the NUL.
    if (sscanf(line, "%*s %c %3999s", &type, name) == 2) found.insert(name);
  }
  // If nm cannot run or fails, the test stops here instead of reporting the names as missing.
  ASSERT_EQ(pclose(pipe), 0) << command;
  std::set<std::string> expected(std::begin(kExports), std::end(kExports));
  // These are the mangled names of the interface class: its constructors, destructors and copy
  // assignment, then its type information, type name and virtual table. They follow the Itanium
  // C++ ABI, so a change to the class's name or special members changes this list.
  for (const char* name : {"_ZN10IProcessorC1Ev", "_ZN10IProcessorC2Ev", "_ZN10IProcessorC1ERKS_",
                           "_ZN10IProcessorC2ERKS_", "_ZN10IProcessorD0Ev", "_ZN10IProcessorD1Ev",
                           "_ZN10IProcessorD2Ev", "_ZN10IProcessoraSERKS_", "_ZTI10IProcessor",
                           "_ZTS10IProcessor", "_ZTV10IProcessor"}) {
    expected.insert(name);
  }
  // The sets are compared in both directions, so a failure shows whether a name leaked out or went
  // missing.
  std::set<std::string> unexpected, missing;
  for (const std::string& name : found) {
    if (!expected.count(name)) unexpected.insert(name);
  }
  for (const std::string& name : expected) {
    if (!found.count(name)) missing.insert(name);
  }
  EXPECT_TRUE(unexpected.empty()) << "exported: " << testing::PrintToString(unexpected);
  EXPECT_TRUE(missing.empty()) << "not exported: " << testing::PrintToString(missing);
}

TEST(PluginExportsTest, SmallOrMissingBuffersGetNothing) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  // The filler shows whether a refused call wrote anything, and below, where an accepted call
  // stopped writing.
  std::vector<char> buffer(300, 'x');
  // One byte under the smallest accepted size of 256: the call returns 0 and leaves the buffer as
  // it was, even where the answer would have fitted.
  EXPECT_EQ(host.Process(nullptr, buffer.data(), 255), 0u);
  EXPECT_EQ(host.Process(R"({"Group":"APC"})", buffer.data(), 255), 0u);
  EXPECT_EQ(host.Process(R"({"Group":"APC"})", buffer.data(), 0), 0u);
  EXPECT_EQ(std::string(buffer.begin(), buffer.end()), std::string(300, 'x'));
  EXPECT_EQ(host.Process(R"({"Group":"APC"})", nullptr, 1000), 0u);

  // At 256 bytes a null request is answered like text that is not JSON. The count of 3 is the two
  // braces and the NUL.
  EXPECT_EQ(host.Process(nullptr, buffer.data(), 256), 3u);
  // The length is given because a string built from the literal alone would end before the NUL.
  EXPECT_EQ(std::string(buffer.data(), 3), std::string("{}\0", 3));
  EXPECT_EQ(buffer[3], 'x');
}

// One row of the table below; the first field only labels a failure.
struct RequestCase {
  const char* what;
  std::string request;
  std::string response;
};

// Requests whose answer does not depend on any mode: they are not understood,
// or they name no mode.
TEST(PluginExportsTest, RequestsNotReachingAMode) {
  // The rows fall into two groups. Text that does not parse, a root that is not an object and a
  // missing Group give "{}". A Group that matches no mode, even one that is not a string, gives
  // the error and one entry for each episode object. Episodes come from the arrays in Spell whose
  // names start with "Episodes", in the order they appear: "Episodes" and "EpisodesLater" give a,
  // b and c, while "Episode" and the text and object members give nothing. An Id that is not a
  // string is left out of its entry.
  const RequestCase cases[] = {
      {"empty text", "", "{}"},
      {"not JSON", "Group=APC", "{}"},
      {"two values", R"({"Group":"APC"} {})", "{}"},
      {"trailing comma", R"({"Group":"APC",})", "{}"},
      {"root is an array", R"([{"Group":"APC"}])", "{}"},
      {"root is a string", R"("Group")", "{}"},
      {"no Group", R"({"Spell":{"Episodes":[{"Id":"1"}]}})", "{}"},
      {"group in lower case", R"({"group":"APC","Spell":{}})", "{}"},
      {"unknown method", R"({"Group":"XYZ","Spell":{"Id":"S1","Episodes":[{"Id":"E1"}]}})",
       UnknownMethodResponse(R"({"Id":"E1","Success":false})")},
      {"renal by its long name", R"({"Group":"RENAL","Spell":{"Episodes":[{"Id":"E1"}]}})",
       UnknownMethodResponse(R"({"Id":"E1","Success":false})")},
      {"mode name in lower case", R"({"Group":"apc","Spell":{"Episodes":[{"Id":"E1"}]}})",
       UnknownMethodResponse(R"({"Id":"E1","Success":false})")},
      {"mode name with a blank", R"({"Group":"APC ","Spell":{}})", UnknownMethodResponse("")},
      {"Group not a string", R"({"Group":7,"Spell":{"Episodes":[{"Id":"E1"}]}})",
       UnknownMethodResponse(R"({"Id":"E1","Success":false})")},
      {"no Spell", R"({"Group":"XYZ"})", UnknownMethodResponse("")},
      {"Spell not an object", R"({"Group":"XYZ","Spell":[{"Id":"E1"}]})",
       UnknownMethodResponse("")},
      {"numbers are ignored",
       R"({"Group":"XYZ","MaxErrors":0,"Spell":{"Id":5,"Episodes":[{"Id":1},{"Id":"2","Age":45}]}})",
       UnknownMethodResponse(R"({"Success":false},{"Id":"2","Success":false})")},
      {"episode arrays by prefix",
       R"({"Group":"XYZ","Spell":{"Episodes":[{"Id":"a"}],"Episode":[{"Id":"x"}],)"
       R"("EpisodesLater":[{"Id":"b"},{"Id":"c"}],"Episodes2":"text","Episodes3":{"Id":"y"}}})",
       UnknownMethodResponse(
           R"({"Id":"a","Success":false},{"Id":"b","Success":false},{"Id":"c","Success":false})")},
      {"episodes that are not objects are skipped",
       R"({"Group":"XYZ","Spell":{"Episodes":["E0",{"Id":"E1"},[{"Id":"E2"}],null,{}]}})",
       UnknownMethodResponse(R"({"Id":"E1","Success":false},{"Success":false})")},
      {"last Id wins", R"({"Group":"XYZ","Spell":{"Episodes":[{"Id":"1","Id":"2"}]}})",
       UnknownMethodResponse(R"({"Id":"2","Success":false})")},
      {"escapes in values",
       "{\"Group\":\"XYZ\",\"Spell\":{\"Episodes\":[{\"Id\":\"q\\\"b\\\\s\\/"
       "\\b\\t\\n\\f\\r\\u0001\\u001f\\u007f\\u00e9\xc3\xa9\"}]}}",
       UnknownMethodResponse(
           "{\"Id\":\"q\\\"b\\\\s/\\b\\t\\n\\f\\r\\u0001\\u001F\x7f\xc3\xa9\xc3\xa9"
           "\",\"Success\":false}")},
      {"bytes that are not UTF-8 pass through",
       "{\"Group\":\"XYZ\",\"Spell\":{\"Episodes\":[{\"Id\":\"\xff\xfe\"}]}}",
       UnknownMethodResponse("{\"Id\":\"\xff\xfe\",\"Success\":false}")},
      {"a NUL inside a value", R"({"Group":"XYZ","Spell":{"Episodes":[{"Id":"a\u0000b"}]}})",
       UnknownMethodResponse(R"({"Id":"a\u0000b","Success":false})")},
  };
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  // Without registered modes, the lower-case and trailing-blank names would be unknown anyway and
  // their rows would prove nothing.
  host.PrepareDemo();  // registers the modes, whether or not each prepares
  // One loaded plug-in answers the rows in turn, so a row would also show state left behind by an
  // earlier request.
  for (const RequestCase& c : cases) {
    EXPECT_EQ(host.Process(c.request), c.response) << c.what;
  }
}

// Relies on no other PluginHost being alive: a library still held elsewhere would keep the modes
// registered there.
TEST(PluginExportsTest, BeforePreparationEveryMethodIsUnknown) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  for (const char* mode : {"APC", "ACC", "EM", "NAC", "NCC", "NRD", "PCC"}) {
    std::string request =
        std::string(R"({"Group":")") + mode + R"(","Spell":{"Id":"S1","Episodes":[{"Id":"E1"}]}})";
    EXPECT_EQ(host.Process(request), UnknownMethodResponse(R"({"Id":"E1","Success":false})"))
        << mode;
  }
  // A failed load registers nothing either.
  EXPECT_FALSE(host.Prepare("/nonexistent/"));
  // With no Spell in the request there are no episodes to list, hence the empty array.
  EXPECT_EQ(host.Process(R"({"Group":"APC"})"), UnknownMethodResponse(""));
}

TEST(PluginExportsTest, PreparedModesAreSelectedByTheirExactNames) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  host.PrepareDemo();
  for (const char* mode : {"APC", "ACC", "EM", "NAC", "NCC", "NRD", "PCC"}) {
    std::string request = std::string(R"({"Group":")") + mode + R"(","Spell":{}})";
    // Only the absence of the error is checked, since the rest of the answer depends on the mode
    // and on whether its tables loaded.
    EXPECT_EQ(host.Process(request).find("Unknown grouping method"), std::string::npos) << mode;
  }
}

TEST(PluginExportsTest, UnloadingDestroysTheProcessor) {
  {
    // The inner block ends this host's life, and so closes the library, before the checks that
    // follow.
    PluginHost first;
    ASSERT_TRUE(first.loaded());
    first.PrepareDemo();
    // EM must be known at this point, or finding it unknown after the reload would not show that
    // the state was lost.
    ASSERT_EQ(first.Process(R"({"Group":"EM"})").find("Unknown grouping method"),
              std::string::npos);
  }
  // RTLD_NOLOAD loads nothing: it returns a handle only if the library is still in memory, so null
  // shows that the last dlclose unloaded it.
  EXPECT_EQ(dlopen(TALVIK_PLUGIN_PATH, RTLD_NOW | RTLD_NOLOAD), nullptr)
      << "the library stayed loaded";
  PluginHost second;
  ASSERT_TRUE(second.loaded());
  EXPECT_EQ(second.Process(R"({"Group":"EM"})"), UnknownMethodResponse(""));
}

// Nesting far deeper than any stack allows, inside the spell and around it.
TEST(PluginExportsTest, DeepNestingIsParsedWithoutRecursion) {
  // One call frame for each level would need far more than a usual stack of a few megabytes.
  constexpr size_t kDepth = 1000000;
  PluginHost host;
  ASSERT_TRUE(host.loaded());

  const std::string open = R"({"Group":"XYZ","Spell":{"Deep":)";
  const std::string close = R"(,"Episodes":[{"Id":"E1"}]}})";
  // The deep value comes before Episodes, so finding E1 shows that the parser skipped it and went
  // on at the right level.
  const std::string balanced = open + std::string(kDepth, '[') + std::string(kDepth, ']') + close;
  EXPECT_EQ(host.Process(balanced), UnknownMethodResponse(R"({"Id":"E1","Success":false})"));

  std::string objects = open;
  // Each level adds the five characters {"a": here and one closing brace below, about 6 MB of
  // request in all.
  for (size_t i = 0; i < kDepth; ++i) objects += R"({"a":)";
  objects += "1" + std::string(kDepth, '}') + close;
  EXPECT_EQ(host.Process(objects), UnknownMethodResponse(R"({"Id":"E1","Success":false})"));

  // Arrays that are never closed make the text invalid, so the answer is "{}" whether the nesting
  // starts inside the spell or at the root.
  EXPECT_EQ(host.Process(open + std::string(kDepth, '[')), "{}");
  EXPECT_EQ(host.Process(std::string(kDepth, '[')), "{}");
}

// The response fills the buffer up to its last byte, which holds the NUL, and
// the count tells a host how much room the whole response needs.
TEST(PluginExportsTest, TruncationAtTheBufferEnd) {
  PluginHost host;
  ASSERT_TRUE(host.loaded());
  std::string episodes;
  // Each episode's entry in the response has 34 characters, so eight of them with seven commas
  // take 279. With the error text this passes 300, which the cut at 256 bytes below needs.
  for (int i = 0; i < 8; ++i) {
    episodes += std::string(i ? "," : "") + R"({"Id":"episode-)" + std::to_string(i) + R"("})";
  }
  const std::string request = R"({"Group":"XYZ","Spell":{"Episodes":[)" + episodes + "]}}";
  const std::string response = host.Process(request);
  const unsigned length = static_cast<unsigned>(response.size());
  ASSERT_GT(length, 300u);

  // There is one byte more than the largest size passed, to catch a write past the end.
  std::vector<char> buffer(length + 2, 'x');
  // Exactly size minus one characters: they fit with the NUL.
  EXPECT_EQ(host.Process(request.c_str(), buffer.data(), length + 1), length + 1);
  EXPECT_EQ(std::string(buffer.data(), length + 1), response + '\0');
  EXPECT_EQ(buffer[length + 1], 'x');

  // One character more than fits: the last byte holds the NUL instead.
  std::fill(buffer.begin(), buffer.end(), 'x');
  // When the response is cut, the count is its full length without the NUL; when it fits, as
  // above, the NUL is counted too. So sizes length and length + 1 both return a count equal to the
  // size.
  EXPECT_EQ(host.Process(request.c_str(), buffer.data(), length), length);
  EXPECT_EQ(std::string(buffer.data(), length), response.substr(0, length - 1) + '\0');
  EXPECT_EQ(buffer[length], 'x');

  std::fill(buffer.begin(), buffer.end(), 'x');
  // At the smallest accepted size, 255 characters and the NUL are stored, while the count still
  // gives the length of the whole response.
  EXPECT_EQ(host.Process(request.c_str(), buffer.data(), 256), length);
  EXPECT_EQ(std::string(buffer.data(), 256), response.substr(0, 255) + '\0');
  EXPECT_EQ(buffer[256], 'x');
}

}  // namespace
}  // namespace talvik
