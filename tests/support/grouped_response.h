// Grouping one request through a Processor into a buffer large enough for any
// response the test tables produce, as a host calls CS_Process. Shared by the
// tests that check whole responses without loading the plug-in.
#ifndef TALVIK_TESTS_SUPPORT_GROUPED_RESPONSE_H_
#define TALVIK_TESTS_SUPPORT_GROUPED_RESPONSE_H_

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugin/processor.h"

namespace talvik::test {

// The response to `request`; fails the calling test when none was written or
// it did not fit.
inline std::string Respond(Processor& processor, const std::string& request) {
  std::vector<char> buffer(1 << 20);
  const unsigned count =
      processor.Process(0, request.c_str(), buffer.data(), static_cast<unsigned>(buffer.size()));
  EXPECT_GT(count, 0u);
  EXPECT_LT(count, buffer.size());
  return std::string(buffer.data());
}

}  // namespace talvik::test

#endif  // TALVIK_TESTS_SUPPORT_GROUPED_RESPONSE_H_
