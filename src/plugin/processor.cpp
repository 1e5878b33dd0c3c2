#include "plugin/processor.h"

#include <exception>
#include <memory>
#include <string>

#include "modes/apc/apc_processor.h"
#include "modes/criticalcare/acc_processor.h"
#include "modes/criticalcare/ncc_processor.h"
#include "modes/criticalcare/pcc_processor.h"
#include "modes/other/em_processor.h"
#include "modes/other/nac_processor.h"
#include "modes/other/renal_processor.h"
#include "plugin/bounded_output_stream.h"
#include "plugin/json_writer.h"
#include "plugin/request_handler.h"
#include "plugin/schema_writer.h"
#include "refdata/reference_data.h"
#include "refdata/table_names.h"

namespace talvik {

struct Processor::PreparedSet {
  ReferenceData referenceData;
  RenalProcessor renal;
  NCCProcessor ncc;
  NACProcessor nac;
  ACCProcessor acc;
  APCProcessor apc;
  EMProcessor em;
  PCCProcessor pcc;
};

namespace {

// Loads the six tables into `tables`. False when a file could not be opened or
// the tables contradict each other; `report` says which.
bool LoadTables(const char* directoryPrefix, ReferenceData& tables, PrepareReport& report) {
  try {
    report.loaded = tables.load(directoryPrefix);
  } catch (const LoadError& error) {
    report.loaded = false;
    report.loaderMessage = error.what();
    report.loaderDetail = error.detail();
  } catch (const std::exception& error) {
    report.loaded = false;
    report.loaderMessage = error.what();
  }
  report.missingFiles = tables.missingFiles();
  return report.loaded;
}

// A mode that raises instead of answering has failed its preparation.
bool PrepareMode(IModeProcessor& mode, const ReferenceData& tables) {
  try {
    return mode.Prepare(tables);
  } catch (...) {
    return false;
  }
}

}  // namespace

Processor::Processor() = default;

Processor::~Processor() = default;

IModeProcessor* Processor::mode(std::string_view name) const {
  auto it = modes_.find(name);
  return it == modes_.end() ? nullptr : it->second;
}

unsigned Processor::Process(int32_t, const char* request, char* output, unsigned outputSize) {
  return AnswerRequest(modes_, recordArena_, request, output, outputSize);
}

unsigned Processor::ProcessExplained(int32_t, const char* request, char* output,
                                     unsigned outputSize) {
  if (!names_ && current_) {
    try {
      names_ = std::make_unique<TableNames>(current_->referenceData);
      plainNames_ = names_->everyName([](std::string_view name) { return !NeedsEscaping(name); });
    } catch (...) {
      names_.reset();  // explained without names
    }
  }
  return AnswerExplained(modes_, recordArena_, {names_.get(), plainNames_}, request, output,
                         outputSize);
}

unsigned Processor::GetSchema(char* output, unsigned outputSize) {
  try {
    BoundedOutputStream stream(output, outputSize);
    SchemaWriter(stream).Write(modes_);
    return stream.count();
  } catch (...) {
    // Nothing sensible was written; leave an empty text behind.
    if (output && outputSize > 0) output[0] = '\0';
    return 0;
  }
}

bool Processor::Prepare(const char* directoryPrefix) {
  lastPrepare_ = PrepareReport();
  try {
    if (!directoryPrefix) return false;
    // Prepared modes point into their tables, so a new set is loaded and
    // prepared beside the one in force, which stays untouched should any of
    // it fail.
    auto staged = std::make_unique<PreparedSet>();
    if (!LoadTables(directoryPrefix, staged->referenceData, lastPrepare_)) return false;

    IModeProcessor* const inRegistrationOrder[] = {&staged->renal, &staged->nac, &staged->apc,
                                                   &staged->ncc,   &staged->acc, &staged->em,
                                                   &staged->pcc};
    ModeRegistry stagedModes;
    for (IModeProcessor* m : inRegistrationOrder) stagedModes.try_emplace(m->Name(), m);
    lastPrepare_.failedModes.reserve(stagedModes.size());
    // Every mode is prepared, even after one has failed.
    bool prepared = true;
    std::vector<std::string> misses;
    for (const auto& [name, m] : stagedModes) {
      misses.clear();
      staged->referenceData.recordMisses(&misses);
      const bool modePrepared = PrepareMode(*m, staged->referenceData);
      staged->referenceData.recordMisses(nullptr);
      if (!modePrepared) {
        prepared = false;
        lastPrepare_.failedModes.push_back(name);
        lastPrepare_.failedModeMisses.push_back(misses);
      } else if (!misses.empty()) {
        lastPrepare_.incompleteModes.push_back(name);
        lastPrepare_.incompleteModeMisses.push_back(misses);
      }
    }
    // The first set that loads is taken even with modes that failed: they stay
    // registered and answer as unprepared modes do.
    if (prepared || !current_) {
      // Both swaps cannot throw, so the registry never points into a set that
      // is gone.
      modes_.swap(stagedModes);
      current_.swap(staged);
      names_.reset();
    }
    return prepared;
  } catch (...) {
    return false;
  }
}

}  // namespace talvik
