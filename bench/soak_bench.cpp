// Soak run of the plug-in: many requests of every mode through one prepared
// processor, then many preparations of the same tables, watching resident
// memory and checking that nothing a request or a preparation leaves behind
// changes a later answer.
//
//   talvik_soak_bench [--requests N] [--prepares M] [--huge-mb H] [--tables DIR/]
//                     [--slack-kb K]
//
// Phase 1 sends N requests of every mode (default 1,000,000 each), cycling the
// mode's example requests (examples/<mode>-*.jsonl) and one built-in request,
// and prints the resident set size at ten points. Every response must equal
// the first response to the same request. Phase 2 prepares the same tables M
// more times (default 100); after each, the schema and the response to every
// request must equal those after the first preparation. Resident memory must
// stay within K KiB (default 2048) of its level after a warm-up pass. Phase 3
// prepares with one table replaced by H MiB (default 256; 0 skips it) without
// a line feed: letters, separators, and a quote left open over line feeds;
// each must end in bounded time and memory (the time and the peak resident
// size are printed), a failed load must leave the answers as they were, and
// preparing the sound tables again must give them back. The program exits 1
// when memory grew or an answer changed.
//
// In a sanitizer build run it with small counts: LeakSanitizer then checks at
// exit that nothing leaked (ASan's quarantine makes resident memory meaningless
// there; pass a large --slack-kb).
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "plugin/processor.h"
#include "refdata/blowfish.h"
#include "refdata/table_key.h"
#include "talvik/talvik.h"

namespace {

constexpr unsigned kBufferSize = 1 << 20;

// One request per mode, for modes that have no example requests yet and so
// that every mode groups at least one valid episode.
const std::map<std::string, std::string> kBuiltInRequests = {
    {"ACC",
     R"({"Group":"ACC","Spell":{"Id":"S","Episodes":[{"Id":"1","ACC_CCUF":"01","BCSD":"2",)"
     R"("ACSD":"0","BRSD":"3","ARSD":"0","RSD":"2","NSD":"0","DSD":"0","LSD":"0","CCL2D":"3",)"
     R"("CCL3D":"2","CC_Start_Date":"20210401","CC_Discharge_Date":"20210405"}]}})"},
    {"APC",
     R"({"Group":"APC","Spell":{"Id":"S","Episodes":[{"Id":"1","PROCODET":"RXX","Age":"45",)"
     R"("SEX":"1","CLASSPAT":"1","ADMISORC":"19","ADMIMETH":"11","DISDEST":"19","DISMETH":"1",)"
     R"("EpiDur":"4","MAINSPEF":"100","NEOCARE":"8","TRETSPEF":"100","Diagnosis":["K358"],)"
     R"("Procedure":["H011"]},{"Id":"2","Age":"45","SEX":"1","CLASSPAT":"1","ADMIMETH":"11",)"
     R"("EpiDur":"2","Diagnosis":["K358","I10X"],"Procedure":[]}]}})"},
    {"EM",
     R"({"Group":"EM","Spell":{"Id":"S","Episodes":[{"Id":"1","Age":"40","Invest":["13","03"],)"
     R"("Treat":["11","01"]}]}})"},
    {"NAC", R"({"Group":"NAC","Spell":{"Id":"S","Episodes":[{"Id":"1","Age":"30","SEX":"2",)"
            R"("MAINSPEF":"100","TRETSPEF":"100","FIRSTATT":"1","Procedure":["X622"]}]}})"},
    {"NCC", R"({"Group":"NCC","Spell":{"Id":"S","Episodes":[{"Id":"1","CCDate":"20210401",)"
            R"("DISDATE":"20210410","NCC_CCUF":"01","Age_days":"10","DISMETH":"1","GestLen":"40",)"
            R"("PerWt":"3.000","CCAC":["07"]},{"Id":"2","CCDate":"20210402","DISDATE":"20210410",)"
            R"("NCC_CCUF":"01","Age_days":"11","DISMETH":"1","GestLen":"40","PerWt":"3.000",)"
            R"("CCAC":["01","07"]}]}})"},
    {"NRD",
     R"({"Group":"NRD","Spell":{"Id":"S","Episodes":[{"Id":"1","RenalMod":"HD",)"
     R"("RenalSite":"HOSP","RenalAccess":"AVF","HBV":"NEG","HCV":"NEG","HIV":"NEG","Age":"50"}]}})"},
    {"PCC", R"({"Group":"PCC","Spell":{"Id":"S","Episodes":[{"Id":"1","CCDate":"20210401",)"
            R"("DISDATE":"20210410","PCC_CCUF":"01","DISMETH":"1","CCAC":["07"]}]}})"},
};

struct Options {
  long requests = 1000000;
  int prepares = 100;
  std::string tables = TALVIK_DEMO_TABLES;
  long slackKb = 2048;
  long hugeMb = 256;
};

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const char* value = argv[i + 1];
    if (name == "--requests") {
      options.requests = std::atol(value);
    } else if (name == "--prepares") {
      options.prepares = std::atoi(value);
    } else if (name == "--tables") {
      options.tables = value;
    } else if (name == "--huge-mb") {
      options.hugeMb = std::atol(value);
    } else if (name == "--slack-kb") {
      options.slackKb = std::atol(value);
    } else {
      return false;
    }
  }
  return argc % 2 == 1;
}

// A figure of /proc/self/status in KiB: "VmRSS:" now, "VmHWM:" the peak.
long StatusKb(std::string_view key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  }
  return -1;
}

long ResidentKb() { return StatusKb("VmRSS:"); }

// Mode name to its requests: the example requests of the mode, then the
// built-in one.
std::map<std::string, std::vector<std::string>> LoadRequests() {
  std::map<std::string, std::vector<std::string>> requests;
  std::vector<std::filesystem::path> files;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::string(TALVIK_SOURCE_DIR) + "examples")) {
    const std::string name = entry.path().filename().string();
    if (name.ends_with(".jsonl") && !name.ends_with(".expected.jsonl") &&
        !name.ends_with(".explain.jsonl")) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    std::string mode = file.filename().string();
    mode = mode.substr(0, mode.find('-'));
    std::transform(mode.begin(), mode.end(), mode.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty()) requests[mode].push_back(line);
    }
  }
  for (const auto& [mode, request] : kBuiltInRequests) requests[mode].push_back(request);
  return requests;
}

std::string Respond(const std::string& request, std::vector<char>& buffer) {
  const unsigned count = CS_Process(0, request.c_str(), buffer.data(), kBufferSize);
  if (count == 0 || count >= kBufferSize) {
    std::fprintf(stderr, "response does not fit (count %u)\n", count);
    std::exit(1);
  }
  return std::string(buffer.data(), count - 1);
}

// What the plug-in's last preparation found; its processor is the one
// implementation of IProcessor.
const talvik::PrepareReport& LastPrepare() {
  return static_cast<talvik::Processor*>(GetPlugin())->lastPrepare();
}

std::string Schema() {
  const unsigned length = CS_GetSchema(nullptr, 0);
  std::string schema(length + 1, '\0');
  CS_GetSchema(schema.data(), static_cast<unsigned>(schema.size()));
  schema.resize(length);
  return schema;
}

class Soak {
 public:
  explicit Soak(const Options& options) : options_(options), buffer_(kBufferSize) {}

  int run() {
    const auto start = std::chrono::steady_clock::now();
    if (!CS_Prepare(options_.tables.c_str())) {
      std::fprintf(stderr, "warning: %s did not prepare in full\n", options_.tables.c_str());
    }
    requests_ = LoadRequests();
    for (const auto& [mode, list] : requests_) {
      for (const std::string& request : list) first_[request] = Respond(request, buffer_);
    }
    schema_ = Schema();
    warmUp();
    std::printf("resident after warm-up: %ld KiB\n", baseKb_);
    for (const auto& [mode, list] : requests_) soakMode(mode, list);
    const long requestGrowthKb = peakKb_ - baseKb_;
    soakPrepares();
    if (options_.hugeMb > 0) soakHugeTables();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "growth over the warm-up level: requests %+ld KiB, preparations %+ld KiB "
        "(slack %ld KiB); %ld changed answers; %.1f s\n",
        requestGrowthKb, prepareGrowthKb_, options_.slackKb, changed_, seconds);
    const bool flat = std::max(requestGrowthKb, prepareGrowthKb_) <= options_.slackKb;
    if (!flat) std::printf("FAILED: resident memory grew\n");
    if (changed_ != 0) std::printf("FAILED: answers changed\n");
    return flat && changed_ == 0 ? 0 : 1;
  }

 private:
  // Every request a few thousand times, so that allocator pools reach their
  // working size before the level is taken.
  void warmUp() {
    for (int round = 0; round < 2000; ++round) {
      for (const auto& [mode, list] : requests_) send(list[round % list.size()]);
    }
    baseKb_ = peakKb_ = ResidentKb();
  }

  void send(const std::string& request) {
    const unsigned count = CS_Process(0, request.c_str(), buffer_.data(), kBufferSize);
    const std::string& expected = first_[request];
    if (count != expected.size() + 1 || std::memcmp(buffer_.data(), expected.data(), count) != 0) {
      if (changed_++ == 0) std::printf("changed answer to %s\n", request.c_str());
    }
  }

  void sample(const char* what, long done) {
    const long kb = ResidentKb();
    peakKb_ = std::max(peakKb_, kb);
    std::printf("  %-8s %9ld  resident %ld KiB (%+ld)\n", what, done, kb, kb - baseKb_);
    std::fflush(stdout);
  }

  void soakMode(const std::string& mode, const std::vector<std::string>& list) {
    std::printf("%s: %ld requests cycling %zu distinct\n", mode.c_str(), options_.requests,
                list.size());
    const auto start = std::chrono::steady_clock::now();
    const long step = std::max(1L, options_.requests / 10);
    for (long i = 0; i < options_.requests; ++i) {
      send(list[static_cast<size_t>(i) % list.size()]);
      if ((i + 1) % step == 0) sample("requests", i + 1);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("  %.2f us per request\n", seconds * 1e6 / std::max(1L, options_.requests));
  }

  // The first preparations again, before the level is taken: loading builds
  // the new tables beside the old ones, which raises the allocator's pools once.
  void soakPrepares() {
    std::printf("%d preparations of %s\n", options_.prepares, options_.tables.c_str());
    for (int i = 0; i < 3; ++i) CS_Prepare(options_.tables.c_str());
    baseKb_ = peakKb_ = ResidentKb();
    std::printf("  resident after 3 warm-up preparations: %ld KiB\n", baseKb_);
    const int step = std::max(1, options_.prepares / 10);
    for (int i = 0; i < options_.prepares; ++i) {
      CS_Prepare(options_.tables.c_str());
      if (Schema() != schema_ && changed_++ == 0) std::printf("schema changed\n");
      for (const auto& [mode, list] : requests_) {
        for (const std::string& request : list) send(request);
      }
      if ((i + 1) % step == 0) sample("prepares", i + 1);
    }
    prepareGrowthKb_ = peakKb_ - baseKb_;
  }

  // `first`, then `megabytes` MiB of the 8-byte plain text `block` repeated,
  // enciphered with the build's key as one file without padding or a closing
  // line feed. The cipher works block by block, so one block enciphered once
  // serves for all.
  static void WriteHuge(const std::filesystem::path& path, std::string first, std::string block,
                        long megabytes) {
    talvik::Blowfish cipher;
    cipher.setKey(talvik::kTableKey);
    const auto encipher = [&cipher](std::string& text) {
      auto* bytes = reinterpret_cast<uint8_t*>(text.data());
      cipher.encipherBuffer(bytes, bytes, text.size());
    };
    encipher(first);
    encipher(block);
    std::string chunk;
    while (chunk.size() < (1u << 20)) chunk += block;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(first.data(), static_cast<std::streamsize>(first.size()));
    for (long i = 0; i < megabytes; ++i) {
      out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    }
  }

  void soakHugeTables() {
    namespace fs = std::filesystem;
    struct Fill {
      const char* name;
      std::string first;
      std::string block;
    };
    const Fill fills[] = {{"letters", "xxxxxxxx", "xxxxxxxx"},
                          {"separators", ",,,,,,,,", ",,,,,,,,"},
                          {"open quote over line feeds", "\"\n\n\n\n\n\n\n", "\n\n\n\n\n\n\n\n"}};
    const fs::path dir = fs::temp_directory_path() / ("talvik-soak-" + std::to_string(getpid()));
    fs::create_directories(dir);
    for (const auto& entry : fs::directory_iterator(options_.tables)) {
      fs::copy_file(entry.path(), dir / entry.path().filename(),
                    fs::copy_options::overwrite_existing);
    }
    const std::string prefix = dir.string() + "/";
    std::printf("tables with a record of %ld MiB without a line feed\n", options_.hugeMb);
    for (const char* file : {"ValidationLists.csv.enc", "TriggerAndRulesToHrg.csv.enc"}) {
      const std::string sound = ReadBytes(dir / file);
      for (const Fill& fill : fills) {
        WriteHuge(dir / file, fill.first, fill.block, options_.hugeMb);
        const auto start = std::chrono::steady_clock::now();
        const bool prepared = CS_Prepare(prefix.c_str());
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("  %-28s %-26s loaded %-5s prepared %-5s %5.2f s, peak resident %ld KiB\n",
                    file, fill.name, LastPrepare().loaded ? "true" : "false",
                    prepared ? "true" : "false", seconds, StatusKb("VmHWM:"));
        std::fflush(stdout);
        // A load that failed keeps the tables and answers of before (one that
        // succeeded may leave modes unprepared, which changes their answers).
        if (!LastPrepare().loaded) checkAnswers("after a failed load");
        CS_Prepare(options_.tables.c_str());
        checkAnswers("after preparing the sound tables again");
      }
      std::ofstream(dir / file, std::ios::binary | std::ios::trunc) << sound;
    }
    fs::remove_all(dir);
  }

  void checkAnswers(const char* when) {
    const long before = changed_;
    if (Schema() != schema_) ++changed_;
    for (const auto& [mode, list] : requests_) {
      for (const std::string& request : list) send(request);
    }
    if (changed_ != before) std::printf("  answers changed %s\n", when);
  }

  static std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  const Options options_;
  std::vector<char> buffer_;
  std::map<std::string, std::vector<std::string>> requests_;
  std::map<std::string, std::string> first_;
  std::string schema_;
  long baseKb_ = 0;
  long peakKb_ = 0;
  long prepareGrowthKb_ = 0;
  long changed_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: talvik_soak_bench [--requests N] [--prepares M] [--huge-mb H] "
                 "[--tables DIR/] [--slack-kb K]\n");
    return 2;
  }
  return Soak(options).run();
}
