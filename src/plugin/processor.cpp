#include "plugin/processor.h"

#include <exception>
#include <type_traits>
#include <utility>

#include "plugin/bounded_output_stream.h"
#include "plugin/request_handler.h"
#include "plugin/schema_writer.h"

namespace talvik {

namespace {

// A copy in place of the move would leave the modes' pointers aimed at the
// staging tables; only a true move is nothrow.
static_assert(std::is_nothrow_move_assignable_v<ReferenceData>);

// Loads the six tables into `tables`. False when a file could not be opened or
// the tables contradict each other; `report` says which.
bool LoadTables(const char* directoryPrefix, ReferenceData& tables, PrepareReport& report) {
  try {
    report.loaded = tables.load(directoryPrefix);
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
  return AnswerRequest(modes_, request, output, outputSize);
}

unsigned Processor::ProcessExplained(int32_t, const char* request, char* output,
                                     unsigned outputSize) {
  if (!names_) {
    try {
      names_ = std::make_unique<TableNames>(referenceData_);
    } catch (...) {
      names_.reset();  // explained without names
    }
  }
  return AnswerExplained(modes_, names_.get(), request, output, outputSize);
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
    // The tables are loaded aside and take the place of the current ones only
    // when the whole load succeeded: prepared modes point into the current
    // tables, and a failed reload leaves them, and the modes, as they were.
    ReferenceData loaded;
    if (!LoadTables(directoryPrefix, loaded, lastPrepare_)) return false;

    IModeProcessor* const inRegistrationOrder[] = {&renal_, &nac_, &apc_, &ncc_,
                                                   &acc_,   &em_,  &pcc_};
    for (IModeProcessor* m : inRegistrationOrder) modes_.try_emplace(m->Name(), m);
    lastPrepare_.failedModes.reserve(modes_.size());

    // From the move on nothing may throw, or a mode could be left pointing into
    // the tables the move released. The move hands over the tables' nodes, so
    // pointers into them stay valid.
    names_.reset();
    referenceData_ = std::move(loaded);
    // Every mode is prepared, even after one has failed.
    bool prepared = true;
    for (const auto& [name, m] : modes_) {
      if (!PrepareMode(*m, referenceData_)) {
        prepared = false;
        lastPrepare_.failedModes.push_back(name);
      }
    }
    return prepared;
  } catch (...) {
    return false;
  }
}

}  // namespace talvik
