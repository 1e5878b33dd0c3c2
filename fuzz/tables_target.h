// Feeds arbitrary bytes as one of the six reference-table files, the other five
// being the demonstration tables, to a fresh processor's preparation, and then
// sends one request of every mode.
//
// Input: byte 0 chooses the file (low six bits, modulo 6) and how the rest is
// used: with bit 7 clear it is plain text, enciphered with the build's key as
// the table tools do; with bit 7 set it is written as it stands (a wrong key,
// a cut file, a length that is not whole blocks). With bit 6 set the processor
// is first prepared with the demonstration tables, so the odd file arrives as
// a reload. Preparation may succeed or fail; it must not crash, hang or leak,
// every request must then be answered within the buffer contract, and
// preparing again with the same files must end alike and answer alike.
#ifndef TALVIK_FUZZ_TABLES_TARGET_H_
#define TALVIK_FUZZ_TABLES_TARGET_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "plugin/processor.h"
#include "refdata/reference_data.h"
#include "refdata/table_key.h"
#include "refdata/table_writer.h"

namespace talvik::fuzz::tables {
namespace internal {

using talvik::fuzz::Check;
using talvik::fuzz::OutputBuffer;

constexpr unsigned kResponseBuffer = 1 << 16;
constexpr unsigned kSchemaBuffer = 1 << 17;

struct Fixture {
  talvik::fuzz::ScratchDirectory directory;
  std::vector<std::string> demoFiles;  // in loading order
  int lastReplaced = -1;
};

inline Fixture& State() {
  static Fixture fixture;
  return fixture;
}

inline std::string CheckAnswer(talvik::Processor& processor, std::string_view request) {
  OutputBuffer buffer(kResponseBuffer);
  const std::string text(request);
  const unsigned count = processor.Process(0, text.c_str(), buffer.data(), buffer.size());
  bool complete = false;
  const std::string_view response =
      talvik::fuzz::CheckTerminated(buffer, buffer.data(), count, complete);
  if (complete) talvik::fuzz::CheckJsonObject(response, "the response is not a JSON object");
  return std::string(response);
}

inline std::string CheckSchema(talvik::Processor& processor) {
  OutputBuffer buffer(kSchemaBuffer);
  const unsigned count = processor.GetSchema(buffer.data(), buffer.size());
  bool complete = false;
  const std::string_view schema =
      talvik::fuzz::CheckTerminated(buffer, buffer.data(), count, complete);
  Check(complete, "the schema does not fit 128 KiB");
  talvik::fuzz::CheckJsonObject(schema, "the schema is not a JSON object");
  return std::string(schema);
}

// Every mode's answer to its request, then the schema, each checked.
inline std::vector<std::string> Answers(talvik::Processor& processor) {
  std::vector<std::string> answers;
  for (std::string_view request : talvik::fuzz::kModeRequests) {
    answers.push_back(CheckAnswer(processor, request));
  }
  answers.push_back(CheckSchema(processor));
  return answers;
}

}  // namespace internal

// Once per program, before the first input.
inline void Initialize() {
  using namespace internal;
  static bool done = false;
  if (done) return;
  done = true;
  Fixture& fixture = State();
  for (const std::string& name : talvik::ReferenceData::FileNames()) {
    fixture.demoFiles.push_back(talvik::fuzz::ReadFile(TALVIK_DEMO_TABLES + name));
    fixture.directory.write(name, fixture.demoFiles.back());
  }
}

// One input; aborts with a message when a check fails.
inline void TestOneInput(const uint8_t* data, size_t size) {
  using namespace internal;
  if (size < 1) return;
  Fixture& fixture = State();
  const std::vector<std::string>& names = talvik::ReferenceData::FileNames();
  const int file = (data[0] & 0x3f) % static_cast<int>(names.size());
  const bool raw = (data[0] & 0x80) != 0;
  const bool reload = (data[0] & 0x40) != 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  if (fixture.lastReplaced >= 0 && fixture.lastReplaced != file) {
    fixture.directory.write(names[fixture.lastReplaced], fixture.demoFiles[fixture.lastReplaced]);
  }
  fixture.directory.write(
      names[file], raw ? std::string(bytes) : talvik::EncipherTable(bytes, talvik::kTableKey));
  fixture.lastReplaced = file;

  talvik::Processor processor;
  if (reload) {
    const std::string demo(TALVIK_DEMO_TABLES);
    processor.Prepare(demo.c_str());
  }
  const bool prepared = processor.Prepare(fixture.directory.prefix().c_str());
  const std::vector<std::string> answers = Answers(processor);
  // Preparing with the same files again changes nothing.
  Check(processor.Prepare(fixture.directory.prefix().c_str()) == prepared,
        "a second preparation with the same files ends otherwise");
  Check(Answers(processor) == answers,
        "a second preparation with the same files answers otherwise");
}

}  // namespace talvik::fuzz::tables

#endif  // TALVIK_FUZZ_TABLES_TARGET_H_
