// Damaged table files: cut short, enciphered with another key, not a whole
// number of cipher blocks, not enciphered at all, or one long line without a
// line feed. Preparing with one of them in place of a demonstration table may
// succeed or fail, but it must not crash or hang, every request must still be
// answered with a JSON object, and preparing the sound tables again must give
// back exactly the answers and the schema of a processor that never saw them.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "plugin/processor.h"
#include "refdata/blowfish.h"
#include "refdata/reference_data.h"
#include "refdata/table_key.h"
#include "refdata/table_reader.h"
#include "refdata/table_writer.h"

namespace talvik {
namespace {

constexpr unsigned kBufferSize = 1 << 20;
constexpr size_t kLongLine = size_t{1} << 18;

std::string Answer(Processor& processor, std::string_view request) {
  std::vector<char> buffer(kBufferSize);
  const std::string text(request);
  const unsigned count = processor.Process(0, text.c_str(), buffer.data(), kBufferSize);
  EXPECT_GT(count, 0u);
  EXPECT_LT(count, kBufferSize);
  return std::string(buffer.data());
}

std::string Schema(Processor& processor) {
  std::vector<char> buffer(kBufferSize);
  const unsigned count = processor.GetSchema(buffer.data(), kBufferSize);
  EXPECT_LT(count, kBufferSize);
  return std::string(buffer.data());
}

// Every mode's answer to its request, then the schema.
std::vector<std::string> Answers(Processor& processor) {
  std::vector<std::string> answers;
  for (std::string_view request : fuzz::kModeRequests)
    answers.push_back(Answer(processor, request));
  answers.push_back(Schema(processor));
  return answers;
}

std::string Decipher(std::string bytes) {
  Blowfish cipher;
  cipher.setKey(kTableKey);
  auto* data = reinterpret_cast<uint8_t*>(bytes.data());
  cipher.decipherBuffer(data, data, bytes.size());
  return bytes;
}

// Enciphered as it stands: no line feed or padding is added.
std::string EncipherExactly(std::string text) {
  Blowfish cipher;
  cipher.setKey(kTableKey);
  auto* data = reinterpret_cast<uint8_t*>(text.data());
  cipher.encipherBuffer(data, data, text.size());
  return text;
}

struct Damage {
  const char* name;
  // The damaged file from the sound enciphered one.
  std::function<std::string(const std::string&)> apply;
};

const Damage kDamages[] = {
    {"cut at a block boundary",
     [](const std::string& file) { return file.substr(0, file.size() / 2 / 8 * 8); }},
    {"cut inside a block",
     [](const std::string& file) { return file.substr(0, file.size() / 2 / 8 * 8 + 3); }},
    {"three bytes appended", [](const std::string& file) { return file + "abc"; }},
    {"enciphered with another key",
     [](const std::string& file) { return EncipherTable(Decipher(file), "another key"); }},
    {"not enciphered", [](const std::string& file) { return Decipher(file); }},
    {"empty", [](const std::string&) { return std::string(); }},
    {"a long line of letters",
     [](const std::string&) { return EncipherExactly(std::string(kLongLine, 'x')); }},
    {"a long line of separators",
     [](const std::string&) { return EncipherExactly(std::string(kLongLine, ',')); }},
    {"a long unclosed quote",
     [](const std::string&) { return EncipherExactly("\"" + std::string(kLongLine, '\n')); }},
    {"random bytes",
     [](const std::string& file) {
       std::string bytes(file.size(), '\0');
       uint32_t state = 12345;
       for (char& c : bytes) c = static_cast<char>((state = state * 1103515245 + 12345) >> 23);
       return bytes;
     }},
};

class TableFilesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sound_ = new Processor();
    sound_->Prepare(TALVIK_DEMO_TABLES);
    soundAnswers_ = new std::vector<std::string>(Answers(*sound_));
  }
  static void TearDownTestSuite() {
    delete soundAnswers_;
    delete sound_;
  }

  static Processor* sound_;
  static std::vector<std::string>* soundAnswers_;
};

Processor* TableFilesTest::sound_ = nullptr;
std::vector<std::string>* TableFilesTest::soundAnswers_ = nullptr;

TEST_F(TableFilesTest, DamagedFileNeverBreaksTheProcessor) {
  fuzz::ScratchDirectory directory;
  const std::vector<std::string>& names = ReferenceData::FileNames();
  std::vector<std::string> soundFiles;
  for (const std::string& name : names) {
    soundFiles.push_back(fuzz::ReadFile(TALVIK_DEMO_TABLES + name));
    directory.write(name, soundFiles.back());
  }
  // Every other case reaches a processor already prepared with the sound
  // tables, as a reload.
  bool reload = false;
  for (size_t file = 0; file < names.size(); ++file) {
    for (const Damage& damage : kDamages) {
      SCOPED_TRACE(names[file] + ": " + damage.name + (reload ? ", as a reload" : ""));
      directory.write(names[file], damage.apply(soundFiles[file]));
      Processor processor;
      if (reload) processor.Prepare(TALVIK_DEMO_TABLES);
      processor.Prepare(directory.prefix().c_str());
      const std::vector<std::string> answers = Answers(processor);
      for (const std::string& answer : answers) {
        rapidjson::Document document;
        document.Parse(answer.c_str());
        EXPECT_TRUE(!document.HasParseError() && document.IsObject()) << answer;
      }
      // A failed reload leaves the first tables in place.
      if (reload && !processor.lastPrepare().loaded) {
        EXPECT_EQ(answers, *soundAnswers_);
      }
      ASSERT_EQ(processor.Prepare(TALVIK_DEMO_TABLES),
                sound_->lastPrepare().loaded && sound_->lastPrepare().failedModes.empty());
      EXPECT_EQ(Answers(processor), *soundAnswers_);
      reload = !reload;
    }
    directory.write(names[file], soundFiles[file]);
  }
}

TEST_F(TableFilesTest, LoaderMessagesNameWhatAMissingListOrRuleSetStopped) {
  fuzz::ScratchDirectory directory;
  const std::vector<std::string>& names = ReferenceData::FileNames();
  for (const std::string& name : names) {
    directory.write(name, fuzz::ReadFile(TALVIK_DEMO_TABLES + name));
  }
  // Lists and RuleDefs enciphered with another key read as empty tables, so
  // what refers to them finds nothing.
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"Lists.csv.enc", "InputRules - Rule list missing from list database"},
      {"RuleDefs.csv.enc", "ImportTriggers  - Rule missing from table"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string sound = fuzz::ReadFile(TALVIK_DEMO_TABLES + std::string(c.file));
    directory.write(c.file, EncipherTable(Decipher(sound), "another key"));
    Processor processor;
    EXPECT_FALSE(processor.Prepare(directory.prefix().c_str()));
    EXPECT_EQ(processor.lastPrepare().loaderMessage, c.message);
    EXPECT_EQ(processor.mode("APC"), nullptr);
    directory.write(c.file, sound);
  }
}

// A table path that is no regular file: a directory used to load as an empty
// table (and the load to succeed), a named pipe blocked the preparation for
// good, and /dev/zero was read for ever. Each is now a file that could not be
// opened.
TEST_F(TableFilesTest, PathsThatAreNoRegularFileAreNotOpened) {
  namespace fs = std::filesystem;
  fuzz::ScratchDirectory directory;
  const std::vector<std::string>& names = ReferenceData::FileNames();
  for (const std::string& name : names) {
    directory.write(name, fuzz::ReadFile(TALVIK_DEMO_TABLES + name));
  }
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a directory", [](const std::string& path) { fs::create_directory(path); }},
      {"a named pipe", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }},
      {"a link to /dev/zero",
       [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
  };
  for (const char* file : {"Lists.csv.enc", "Code.csv.enc"}) {
    const std::string path = directory.prefix() + file;
    const std::string sound = fuzz::ReadFile(path);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(file) + " is " + c.name);
      fs::remove(path);
      c.make(path);
      Processor processor;
      EXPECT_FALSE(processor.Prepare(directory.prefix().c_str()));
      EXPECT_EQ(processor.lastPrepare().missingFiles, std::vector<std::string>{file});
      fs::remove_all(path);
    }
    directory.write(file, sound);
  }
}

}  // namespace
}  // namespace talvik
