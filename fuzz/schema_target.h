// Asks for the schema with arbitrary buffer sizes, of a processor that was
// never prepared and of the plug-in's own processor prepared with the
// demonstration tables, between preparations that succeed or fail.
//
// Input: a sequence of 3-byte steps: an operation byte, then a buffer size
// (little-endian). Operations (low three bits): 0 the schema of the
// unprepared processor, 1 CS_GetSchema, 2 the same with a null buffer,
// 3 preparing the plug-in again with the demonstration tables (four times at
// most per input), 4 preparing it with a directory that holds no tables, 5
// preparing the unprepared processor with that directory. Every schema must keep the buffer contract (a NUL in
// the buffer, the count the text length plus one when it fits and the full
// length when not) and be the beginning of the document that processor gave
// first: preparing again yields the same document, a failed preparation
// leaves it as it was.
#ifndef TALVIK_FUZZ_SCHEMA_TARGET_H_
#define TALVIK_FUZZ_SCHEMA_TARGET_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "plugin/processor.h"
#include "talvik/talvik.h"

namespace talvik::fuzz::schema {
namespace internal {

using talvik::fuzz::Check;
using talvik::fuzz::OutputBuffer;

const char kNoTables[] = "/nonexistent/talvik-fuzz/";

struct Fixture {
  talvik::Processor unprepared;
  std::string unpreparedSchema;
  std::string preparedSchema;
};

inline Fixture& State() {
  static Fixture fixture;
  return fixture;
}

template <typename Call>
inline std::string WholeSchema(Call call) {
  const unsigned length = call(nullptr, 0u);
  OutputBuffer buffer(length + 1);
  Check(call(buffer.data(), buffer.size()) == length + 1, "count + 1 bytes must hold the schema");
  return std::string(buffer.data(), length);
}

// One schema call with a buffer of `size` bytes, checked against `expected`.
template <typename Call>
inline void CheckSchema(Call call, unsigned size, bool nullBuffer, const std::string& expected) {
  OutputBuffer buffer(nullBuffer ? 0 : size);
  const unsigned count = call(buffer.data(), size);
  if (nullBuffer || size == 0) {
    Check(count == expected.size(), "nothing stored: the count is the full length");
    return;
  }
  bool complete = false;
  const std::string_view text =
      talvik::fuzz::CheckTerminated(buffer, buffer.data(), count, complete);
  talvik::fuzz::CheckAgainstWhole(text, count, size, complete, expected);
}

inline unsigned Unprepared(char* output, unsigned size) {
  return State().unprepared.GetSchema(output, size);
}

inline unsigned Plugin(char* output, unsigned size) { return CS_GetSchema(output, size); }

}  // namespace internal

// Once per program, before the first input.
inline void Initialize() {
  using namespace internal;
  static bool done = false;
  if (done) return;
  done = true;
  Fixture& fixture = State();
  fixture.unpreparedSchema = WholeSchema(Unprepared);
  if (!CS_Prepare(TALVIK_DEMO_TABLES)) {
    std::fprintf(stderr, "warning: the demonstration tables did not prepare in full\n");
  }
  fixture.preparedSchema = WholeSchema(Plugin);
  talvik::fuzz::CheckJsonObject(fixture.unpreparedSchema, "the unprepared schema is not JSON");
  talvik::fuzz::CheckJsonObject(fixture.preparedSchema, "the prepared schema is not JSON");
}

// One input; aborts with a message when a check fails.
inline void TestOneInput(const uint8_t* data, size_t size) {
  using namespace internal;
  Fixture& fixture = State();
  // A preparation with the tables takes a while under the sanitizers; a few
  // per input show all they can, and the input stays quick.
  int preparations = 0;
  constexpr int kMaxPreparations = 4;
  for (size_t at = 0; at + 3 <= size; at += 3) {
    const unsigned size16 = data[at + 1] | (data[at + 2] << 8);
    switch (data[at] & 7) {
      case 0:
        CheckSchema(Unprepared, size16, false, fixture.unpreparedSchema);
        break;
      case 1:
        CheckSchema(Plugin, size16, false, fixture.preparedSchema);
        break;
      case 2:
        CheckSchema(Plugin, size16, true, fixture.preparedSchema);
        break;
      case 3:
        if (preparations++ < kMaxPreparations) CS_Prepare(TALVIK_DEMO_TABLES);
        break;
      case 4:
        Check(!CS_Prepare(kNoTables), "preparing without tables must fail");
        break;
      case 5:
        Check(!fixture.unprepared.Prepare(kNoTables), "preparing without tables must fail");
        break;
      default:
        break;
    }
  }
}

}  // namespace talvik::fuzz::schema

#endif  // TALVIK_FUZZ_SCHEMA_TARGET_H_
