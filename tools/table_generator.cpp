/*
 * Builds six CSV bodies in memory, then writes each under its table's header into a folder of its
 * own, beside copies of any base chapters. One Generator makes all the bodies and carries state
 * between them: lists() sets how many list names ruleDefs() can draw from, and ruleDefs() sets how
 * many rule sets triggers() and combinations() can refer to. The bodies also share one random
 * stream, so their order affects the references as well as the values drawn.
 */
#include "tools/table_generator.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "refdata/rule_type.h"
#include "refdata/table_layout.h"

namespace talvik {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Shapes of the real code systems, numbered so that every index is a distinct
// code: ICD-10 "K358" (then "K3581"), OPCS-4 "H011", HRG "FF10A".
std::string Icd10(uint64_t i) {
  // The index is read as mixed-radix digits: letter, three-digit number, then the optional tail.
  // Index 0 gives "A100", 23400 (n = 900) gives "A1001" and 234000 (n = 9000) gives "A1000B". The
  // tail appears only once the shorter forms are used up, which keeps the lengths from colliding.
  std::string code(1, kLetters[i % 26]);
  const uint64_t n = i / 26;
  code += std::to_string(100 + n % 900).substr(0, 3);
  if (n >= 900) code += std::to_string(n / 900 % 10);
  if (n >= 9000) code += kLetters[n / 9000 % 26];
  return code;
}

std::string Opcs4(uint64_t i) {
  // 7 has no common factor with 26, so 26 consecutive indices still take 26 different letters,
  // only in scattered order: D, K, R and so on. Index 26000 is the first with a fourth digit,
  // "D0001"; codes are distinct below index 286000.
  std::string code(1, kLetters[(i * 7 + 3) % 26]);
  const uint64_t n = i / 26;
  char digits[4];
  snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(n % 1000));
  code += digits;
  if (n >= 1000) code += std::to_string(n / 1000 % 10);
  return code;
}

std::string Hrg(uint64_t i) {
  std::string code;
  code += kLetters[i % 26];
  code += kLetters[i / 26 % 26];
  char digits[3];
  snprintf(digits, sizeof digits, "%02u", static_cast<unsigned>(i / 676 % 100));
  code += digits;
  // The last letter moves on every 26 * 26 * 100 = 67600 indices, so codes are distinct below
  // 338000. Index 0 is "AA00A".
  code += kLetters[i / 67600 % 5];
  return code;
}

constexpr std::array<std::string_view, 8> kDataItems = {
    "Diagnosis", "Procedure", "EpiDur", "ADMIMETH", "CLASSPAT", "SEX", "STARTAGE", "MAINSPEF"};

class Generator {
 public:
  Generator(uint64_t rows, uint32_t seed) : rows_(rows), random_(seed) {}

  std::string validationLists() {
    std::string text;
    const uint64_t count = share(25);
    for (uint64_t i = 0; i < count; ++i) {
      // Each list takes 2000 consecutive indices, so it holds no code twice. The start shifts by
      // 37 per list, which makes lists overlap without being equal.
      const uint64_t list = i / 2000;
      text += "GEN_VL" + std::to_string(list) + "," +
              (list % 2 ? Opcs4(i % 2000 + list * 37) : Icd10(i % 2000 + list * 37)) + "\n";
    }
    rowCount_ += count;
    return text;
  }

  std::string lists() {
    std::string text;
    const uint64_t count = share(35);
    // Must be set before ruleDefs() draws list names. 350001 records fill lists 0 to 700, hence
    // 701.
    listCount_ = count / 500 + 1;
    for (uint64_t i = 0; i < count; ++i) {
      const uint64_t list = i / 500;
      const uint64_t code = i % 500 + list * 11;
      text += listName(list) + "," + (list % 3 ? Icd10(code) : Opcs4(code)) + ",";
      // About one record in ten leaves this last field empty; the others hold 0 to 20.
      if (pick(10) != 0) text += std::to_string(pick(21));
      text += "\n";
    }
    rowCount_ += count;
    return text;
  }

  std::string ruleDefs() {
    std::string text;
    const uint64_t count = share(8);
    uint64_t set = 0;
    // The inner loop advances i and the outer one only the set number. A set has one to four
    // rules, and the last may be cut short so that the total is exactly count.
    for (uint64_t i = 0; i < count; ++set) {
      const uint64_t rules = 1 + pick(4);
      for (uint64_t r = 0; r < rules && i < count; ++r, ++i) {
        const std::string_view type = kRuleTypeNames[pick(kRuleTypeNames.size())];
        const std::string_view item = kDataItems[pick(kDataItems.size())];
        const uint64_t from = 1 + pick(3);
        // Never below from, so the range is not inverted.
        const uint64_t to = from + pick(20);
        const std::string list = pick(8) == 0 ? "Default" : listName(pick(listCount_));
        text += "GEN_R" + std::to_string(set) + "," + std::string(type) + "," + std::string(item) +
                "," + std::to_string(from) + "," + std::to_string(to) + "," +
                (pick(3) == 0 ? std::to_string(pick(50)) : "") + "," + list + "\n";
      }
    }
    // Equals the number of sets written, at least one because share() never returns 0;
    // ruleSetOfPool() divides by it.
    ruleSetCount_ = set;
    rowCount_ += count;
    return text;
  }

  std::string triggers() {
    std::string text;
    const uint64_t count = share(25);
    constexpr std::array<std::string_view, 3> kItems = {"Diagnosis", "Procedure", "Combination"};
    uint64_t value = 0;
    for (uint64_t i = 0; i < count; ++value) {
      // A hierarchy spans 3000 consecutive code indices, and its number also selects the pool of
      // rule sets its rows use.
      const uint64_t h = value / 3000;
      const std::string hierarchy = (h % 3 == 0   ? "CoreGEN"
                                     : h % 3 == 1 ? "URadGEN"
                                                  : "GEN_H") +
                                    std::to_string(h);
      const std::string_view item = kItems[value % kItems.size()];
      const std::string code = item == "Diagnosis" ? Icd10(value) : Opcs4(value);
      const uint64_t groups = 1 + pick(3);
      for (uint64_t g = 0; g < groups && i < count; ++g) {
        // Drawn once per group, outside the row loop, so that all rows of the group carry the same
        // gate.
        const std::string gate = "GEN_R" + std::to_string(pick(200));
        const uint64_t rows = 1 + pick(6);
        for (uint64_t r = 0; r < rows && i < count; ++r, ++i) {
          text += hierarchy + "," + std::string(item) + "," + code + ",GEN_R" +
                  std::to_string(ruleSetOfPool(h)) + "," + Hrg(pick(60000)) + "," +
                  (pick(20) == 0 ? "\"Generated, quoted\"" : "Generated row") + "," + gate + "," +
                  (pick(10) == 0 ? "UZ01" : "") + "\n";
        }
      }
    }
    rowCount_ += count;
    return text;
  }

  std::string combinations() {
    std::string text;
    const uint64_t count = share(6);
    for (uint64_t i = 0; i < count; ++i) {
      // Rows come in twos with the same pair of codes, differing at most in the rule set: rows 0
      // and 1 both use indices 0 and 500000.
      text += Opcs4(i / 2) + ",GEN_R" + std::to_string(ruleSetOfPool(i / 5000)) + "," +
              Opcs4(i / 2 + 500000) + "\n";
    }
    rowCount_ += count;
    return text;
  }

  std::string codes() {
    std::string text;
    const uint64_t count = share(1);
    for (uint64_t i = 0; i < count; ++i) {
      if (i % 4 == 0) {
        char code[8];
        // Gives UZ50Z to UZ99Z, starting over every 200 records; the number in the text still
        // differs.
        snprintf(code, sizeof code, "UZ%02uZ", static_cast<unsigned>(50 + i / 4 % 50));
        text += std::string("HRG6,,") + code + ",Generated error " + std::to_string(i) + "\n";
      } else {
        text += std::string(i % 4 == 1 ? "HRG6" : "HRG5") + ",," + Hrg(i) + ",Generated group\n";
      }
    }
    rowCount_ += count;
    return text;
  }

  uint64_t rowCount() const { return rowCount_; }

 private:
  // The six callers' percentages add up to 100, and the extra 1 gives every table a record even
  // for zero rows. One million rows therefore yield 1000006 records.
  uint64_t share(uint64_t percent) const { return rows_ * percent / 100 + 1; }
  // Each draw with a nonzero bound advances the shared engine, so adding or removing one changes
  // the values drawn after it.
  uint64_t pick(uint64_t bound) { return bound == 0 ? 0 : random_() % bound; }
  // As in the demonstration set, the rows of one hierarchy draw on a pool of
  // rule sets of their own (organ counts, age bands...) again and again.
  uint64_t ruleSetOfPool(uint64_t pool) {
    // Pool 2 covers sets 80 to 119. The remainder wraps pools past the last set back to existing
    // ones.
    return (pool * kPoolSize + pick(kPoolSize)) % ruleSetCount_;
  }
  static constexpr uint64_t kPoolSize = 40;
  // Used both where lists are defined and where rules name them, so the "_CC" ending of every
  // fifth list matches.
  static std::string listName(uint64_t list) {
    return "GEN_L" + std::to_string(list) + (list % 5 == 0 ? "_CC" : "");
  }

  uint64_t rows_;
  std::mt19937_64 random_;
  uint64_t listCount_ = 1;
  uint64_t ruleSetCount_ = 1;
  uint64_t rowCount_ = 0;
};

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so the check below also catches a write that fails only at that
  // point.
  out.close();
  if (!out) throw std::runtime_error(path.string() + ": cannot be written");
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(path.string() + ": cannot be read");
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

}  // namespace

GeneratedSources GenerateTableSources(const fs::path& outDir, const fs::path& baseDir,
                                      uint64_t rows, uint32_t seed) {
  Generator generator(rows, seed);
  // In loading order: each table refers only to those before it.
  const std::array<std::string, 6> bodies = {generator.validationLists(), generator.lists(),
                                             generator.ruleDefs(),        generator.triggers(),
                                             generator.combinations(),    generator.codes()};
  GeneratedSources result;
  result.rows = generator.rowCount();
  for (size_t i = 0; i < kTableLayouts.size(); ++i) {
    const std::string name(kTableLayouts[i].name);
    const fs::path folder = outDir / name;
    fs::create_directories(folder);
    if (!baseDir.empty()) {
      // A base directory without a folder for this table makes the iterator throw a
      // filesystem_error, which is a std::runtime_error.
      for (const auto& entry : fs::directory_iterator(baseDir / name)) {
        if (entry.path().extension() != ".csv") continue;
        const std::string text = ReadFile(entry.path());
        WriteFile(folder / entry.path().filename(), text);
        result.bytes += text.size();
      }
    }
    const std::string text = std::string(kTableLayouts[i].header) + "\n" + bodies[i];
    // Written after the copies, so it replaces a base chapter of the same name.
    WriteFile(folder / "zz_generated.csv", text);
    result.bytes += text.size();
  }
  return result;
}

}  // namespace talvik
