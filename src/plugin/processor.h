// Processor: the one object behind the exports. It owns the reference data, the
// registry of grouping modes and one object of each mode. A preparation builds
// a new set of tables and modes beside the one in force and takes its place
// only when it succeeded, or when no set was in force yet.
#ifndef TALVIK_PLUGIN_PROCESSOR_H_
#define TALVIK_PLUGIN_PROCESSOR_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/record_arena.h"
#include "modes/mode_processor.h"
#include "modes/mode_registry.h"
#include "talvik/talvik.h"

namespace talvik {

class TableNames;

// What the last Prepare found, for the command's table tools.
struct PrepareReport {
  bool loaded = false;                    // all six files opened and loaded
  std::vector<std::string> missingFiles;  // files that could not be opened
  std::string loaderMessage;              // why loading stopped, when it did
  std::string loaderDetail;               // which record named what was missing
  std::vector<std::string> failedModes;   // modes whose preparation failed
  // For each failed mode, in the same order: what it looked for in the tables
  // and did not find, one entry each.
  std::vector<std::vector<std::string>> failedModeMisses;
  // Modes that prepared with something missing all the same (a validation
  // list: the check that needs it is left out), and what each did not find.
  std::vector<std::string> incompleteModes;
  std::vector<std::vector<std::string>> incompleteModeMisses;
};

class Processor final : public IProcessor {
 public:
  Processor();
  ~Processor() override;

  unsigned Process(int32_t unused, const char* request, char* output, unsigned outputSize) override;
  unsigned ProcessExplained(int32_t unused, const char* request, char* output,
                            unsigned outputSize) override;
  unsigned GetSchema(char* output, unsigned outputSize) override;
  bool Prepare(const char* directoryPrefix) override;

  const PrepareReport& lastPrepare() const { return lastPrepare_; }
  // The registered mode of that name, or null.
  IModeProcessor* mode(std::string_view name) const;

 private:
  // The tables and one object of each mode prepared from them. Defined where
  // it is built, so that only this class knows the modes: a request reaches
  // them through modes_.
  struct PreparedSet;

  std::unique_ptr<PreparedSet> current_;  // null until a preparation loaded its tables
  ModeRegistry modes_;                    // into current_
  PrepareReport lastPrepare_;
  RecordArena recordArena_;  // the memory of the records of the call being answered
  // Names of the current tables' parts, built by the first explained call after
  // a preparation.
  std::unique_ptr<TableNames> names_;
  // None of names_ needs escaping in JSON, so the explanations copy them whole.
  bool plainNames_ = false;
};

}  // namespace talvik

#endif  // TALVIK_PLUGIN_PROCESSOR_H_
