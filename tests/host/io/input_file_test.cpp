// InputFile: plain and gzip input alike, every member of a gzip file, and an
// input that ends wrongly (a member cut short, bytes after the last member
// that are not gzip) failing with its reason instead of passing for the end;
// the same whether a regular file is read ahead or a pipe as it comes.
#include "host/io/input_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/group_test_support.h"
#include "host/io/gzip_member.h"

namespace talvik::host {
namespace {

struct ReadOutcome {
  std::string bytes;
  std::string error;
  uint64_t position = 0;
};

// Everything the file gives, read in small pieces so that members and the
// buffer's ends fall inside reads.
ReadOutcome ReadWhole(const std::string& path) {
  std::string error;
  std::unique_ptr<InputFile> file = InputFile::Open(path, error);
  EXPECT_NE(file, nullptr) << error;
  ReadOutcome outcome;
  char piece[7];
  for (size_t n; (n = file->read(piece, sizeof piece)) > 0;) outcome.bytes.append(piece, n);
  outcome.error = file->error();
  outcome.position = file->position();
  return outcome;
}

TEST(InputFileTest, ReadsPlainAndEveryGzipMemberAndRefusesWhatEndsWrongly) {
  test::TempDir dir;
  const std::string first = "{\"Group\":\"EM\"}\nline two\n";
  const std::string second = "line three\n";
  // Bytes that do not compress, more than one buffer of the file's: a
  // member's end falls in the second.
  std::string large(3 << 19, '\0');
  uint32_t state = 1;
  for (char& c : large) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
  const std::string member = GzipMember(first);
  struct Case {
    const char* what;
    std::string file;
    std::string expected;  // what is read before the end or the error
    std::string error;     // empty: the input ends cleanly
  };
  const std::vector<Case> cases = {
      {"plain", first, first, ""},
      {"empty", "", "", ""},
      {"one gzip byte", "\x1f", "\x1f", ""},
      {"one member", member, first, ""},
      {"two members", member + GzipMember(second), first + second, ""},
      {"an empty member between", member + GzipMember("") + GzipMember(second), first + second, ""},
      {"a large member, then another", GzipMember(large) + GzipMember(second), large + second, ""},
      {"a member cut short", member.substr(0, member.size() - 5), "", "unexpected end of file"},
      {"a plain file appended", member + second, first,
       "the bytes from " + std::to_string(member.size()) +
           " on follow the last gzip member and are not gzip (a plain file appended to a gzip "
           "one?)"},
      {"one stray byte appended", member + "\n", first, "follow the last gzip member"},
      {"damaged data", member.substr(0, 10) + std::string(20, '\xff') + member.substr(30), "",
       "cannot read"},
  };
  const std::string pipe = (dir / "pipe").string();
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  for (const Case& c : cases) {
    for (const bool piped : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (piped ? ", through a pipe" : ", from a file"));
      const std::string path = piped ? pipe : (dir / "in").string();
      std::thread writer;
      if (piped) {
        writer = std::thread([&] { std::ofstream(pipe, std::ios::binary) << c.file; });
      } else {
        test::WriteFile(path, c.file);
      }
      const ReadOutcome outcome = ReadWhole(path);
      if (writer.joinable()) writer.join();
      if (c.error.empty()) {
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.bytes, c.expected);
        EXPECT_EQ(outcome.position, c.file.size());
      } else {
        EXPECT_NE(outcome.error.find(c.error), std::string::npos) << outcome.error;
        EXPECT_EQ(outcome.error.rfind("cannot read " + path + ": ", 0), 0u) << outcome.error;
        EXPECT_EQ(outcome.bytes.substr(0, c.expected.size()), c.expected);
      }
    }
  }
}

}  // namespace
}  // namespace talvik::host
