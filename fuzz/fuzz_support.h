// Helpers shared by the fuzz targets (and by the regression tests that replay
// their inputs): the check of the output-buffer contract that CS_Process and
// CS_GetSchema share, one request per mode, and a scratch directory for table
// files.
#ifndef TALVIK_FUZZ_FUZZ_SUPPORT_H_
#define TALVIK_FUZZ_FUZZ_SUPPORT_H_

#include <rapidjson/document.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace talvik::fuzz {

// Stops the run with a message; libFuzzer records the input as a crash.
[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
  const std::string text(detail);
  std::fprintf(stderr, "talvik fuzz check failed: %s\n%s\n", what, text.c_str());
  std::abort();
}

inline void Check(bool condition, const char* what, std::string_view detail = {}) {
  if (!condition) Fail(what, detail);
}

// A buffer of exactly `size` bytes on the heap, so that AddressSanitizer sees a
// write past its end, filled with a marker so that untouched bytes show.
class OutputBuffer {
 public:
  static constexpr char kMarker = '\x5a';
  // A buffer of size 0 is a null pointer, as a host without a buffer passes.
  explicit OutputBuffer(unsigned size)
      : size_(size), bytes_(new char[size > 0 ? size : 1]) {
    std::fill_n(bytes_, size_, kMarker);
  }
  ~OutputBuffer() { delete[] bytes_; }
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;

  char* data() { return size_ > 0 ? bytes_ : nullptr; }
  unsigned size() const { return size_; }
  bool untouched() const {
    for (unsigned i = 0; i < size_; ++i) {
      if (bytes_[i] != kMarker) return false;
    }
    return true;
  }

 private:
  unsigned size_;
  char* bytes_;
};

// Checks the count and NUL rules of a filled buffer of size >= 1 and returns the
// text it holds. `complete` tells whether the count says the whole text fitted
// (count < size). A count equal to the size is either a text of size - 1
// characters that just fitted or one of size characters cut by one; the
// buffer holds size - 1 characters and a NUL in both cases.
inline std::string_view CheckTerminated(const OutputBuffer& buffer, const char* data,
                                        unsigned count, bool& complete) {
  const unsigned size = buffer.size();
  const void* nul = std::memchr(data, '\0', size);
  Check(nul != nullptr, "no NUL inside the buffer");
  const size_t length = static_cast<const char*>(nul) - data;
  complete = count < size;
  if (complete) {
    Check(count == length + 1, "a text that fits must give count == strlen + 1");
  } else {
    Check(data[size - 1] == '\0', "a truncated text must end in the buffer's last byte");
    Check(length == size - 1, "a truncated text must fill the buffer");
  }
  return {data, length};
}

// Checks a buffer's text against the whole text it was cut from (or not).
inline void CheckAgainstWhole(std::string_view text, unsigned count, unsigned size, bool complete,
                              const std::string& whole) {
  if (complete) {
    Check(whole == text, "the same call answered differently", whole);
    return;
  }
  const bool justFitted = count == size && whole.size() == size - 1;
  Check(justFitted || whole.size() == count, "a truncated text's count must be its full length");
  Check(whole.compare(0, text.size(), text) == 0, "a truncated text must begin the whole");
}

inline void CheckJsonObject(std::string_view text, const char* what) {
  rapidjson::Document document;
  document.Parse(text.data(), text.size());
  Check(!document.HasParseError() && document.IsObject(), what, text.substr(0, 4096));
}

// One request per mode, built on the example requests: each names its mode.
inline constexpr std::array<std::string_view, 7> kModeNames = {"ACC", "APC", "EM", "NAC",
                                                               "NCC", "NRD", "PCC"};

inline constexpr std::array<std::string_view, 7> kModeRequests = {
    R"({"Group":"ACC","Spell":{"Id":"S","Episodes":[{"Id":"1","ACC_CCUF":"01","BCSD":"2",)"
    R"("ACSD":"0","BRSD":"3","ARSD":"0","RSD":"2","NSD":"0","DSD":"0","LSD":"0","CCL2D":"3",)"
    R"("CCL3D":"2","CC_Start_Date":"20210401","CC_Discharge_Date":"20210405"}]}})",
    R"({"Group":"APC","Spell":{"Id":"S","Episodes":[{"Id":"1","PROCODET":"RXX","Age":"45",)"
    R"("SEX":"1","CLASSPAT":"1","ADMISORC":"19","ADMIMETH":"11","DISDEST":"19","DISMETH":"1",)"
    R"("EpiDur":"4","MAINSPEF":"100","NEOCARE":"8","TRETSPEF":"100","Diagnosis":["K358"],)"
    R"("Procedure":["H011"],"CRITICALCAREDAYS":"0","REHABILITATIONDAYS":"0","SPCDAYS":"0"},)"
    R"({"Id":"2","Age":"45","SEX":"1","CLASSPAT":"1","ADMIMETH":"11","EpiDur":"2",)"
    R"("Diagnosis":["K358","I10X"],"Procedure":[]}]}})",
    R"({"Group":"EM","Spell":{"Id":"S","Episodes":[{"Id":"1","Age":"30","AEPatGroup":"10",)"
    R"("Invest":["01","05"],"Treat":["02"]}]}})",
    R"({"Group":"NAC","Spell":{"Id":"S","Episodes":[{"Id":"1","Age":"30","SEX":"2",)"
    R"("MAINSPEF":"100","TRETSPEF":"100","FIRSTATT":"1","Procedure":["X622"]}]}})",
    R"({"Group":"NCC","Spell":{"Id":"S","Episodes":[{"Id":"1","CCDate":"20210401",)"
    R"("DISDATE":"20210410","NCC_CCUF":"01","Age_days":"10","DISMETH":"1","GestLen":"40",)"
    R"("PerWt":"3.000","CCAC":["07"]},{"Id":"2","CCDate":"20210402","DISDATE":"20210410",)"
    R"("NCC_CCUF":"01","Age_days":"11","DISMETH":"1","GestLen":"40","PerWt":"3.000",)"
    R"("CCAC":["01","07"]}]}})",
    R"({"Group":"NRD","Spell":{"Id":"S","Episodes":[{"Id":"1","RenalMod":"HD",)"
    R"("RenalSite":"HOSP","RenalAccess":"AVF","HBV":"NEG","HCV":"NEG","HIV":"NEG","Age":"50"}]}})",
    R"({"Group":"PCC","Spell":{"Id":"S","Episodes":[{"Id":"1","CCDate":"20210401",)"
    R"("DISDATE":"20210410","PCC_CCUF":"01","DISMETH":"1","CCAC":["07"],"Procedure":[],)"
    R"("Diagnosis":[]}]}})",
};

// A private directory for table files, removed when the program ends; on the
// memory file system when there is one, as the targets rewrite files per input.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::path base = "/dev/shm";
    if (!std::filesystem::is_directory(base, ignored)) {
      base = std::filesystem::temp_directory_path();
    }
    std::string pattern = (base / "talvik-fuzz-XXXXXX").string();
    Check(mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
    path_ = pattern;
    prefix_ = pattern + "/";
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& prefix() const { return prefix_; }

  void write(std::string_view fileName, std::string_view bytes) const {
    std::ofstream out(prefix_ + std::string(fileName), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Check(static_cast<bool>(out), "cannot write a table file");
  }

 private:
  std::filesystem::path path_;
  std::string prefix_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  Check(static_cast<bool>(in), "cannot read", path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace talvik::fuzz

#endif  // TALVIK_FUZZ_FUZZ_SUPPORT_H_
