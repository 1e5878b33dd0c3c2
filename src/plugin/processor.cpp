#include "plugin/processor.h"

#include <exception>
#include <utility>

#include "plugin/bounded_output_stream.h"
#include "plugin/request_reader.h"
#include "plugin/response_writer.h"
#include "plugin/schema_writer.h"

namespace talvik {

namespace {

// Below this size no response is written at all.
constexpr unsigned kMinimumResponseBuffer = 256;

const char kUnknownMethod[] = "Unknown grouping method, please use APC/ACC/PCC/NAC/EM/NCC/RENAL";
const char kModeFailed[] = "Internal grouping processor error";

// The last resort when a request could not be answered (memory ran out while it
// was read or written): a whole {} document, written without allocating.
unsigned WriteEmptyDocument(char* output, unsigned outputSize) {
  BoundedOutputStream stream(output, outputSize);
  stream.Put('{');
  stream.Put('}');
  stream.Terminate();
  return stream.count();
}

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
  if (!output || outputSize < kMinimumResponseBuffer) return 0;
  try {
    BoundedOutputStream stream(output, outputSize);
    ResponseWriter writer(stream);
    SpellRecord spell;
    GroupingRequest parsed;
    if (!request || !ReadRequest(request, parsed, spell)) {
      writer.WriteEmpty();
      return stream.count();
    }
    IModeProcessor* selected = mode(parsed.method);
    bool ran = false;
    if (!selected) {
      spell.errors.emplace_back("PLUGIN", kUnknownMethod);
    } else {
      // A failure the mode raises instead of recording (running out of memory)
      // is answered like one it reports.
      try {
        ran = selected->Process(spell);
      } catch (...) {
        ran = false;
      }
      if (!ran) spell.errors.emplace_back("PLUGIN", kModeFailed);
    }
    writer.Write(spell, ran ? selected : nullptr, parsed);
    return stream.count();
  } catch (...) {
    return WriteEmptyDocument(output, outputSize);
  }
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
    // The move hands over the tables' nodes, so pointers into them stay valid.
    referenceData_ = std::move(loaded);

    IModeProcessor* const inRegistrationOrder[] = {&renal_, &nac_, &apc_, &ncc_,
                                                   &acc_,   &em_,  &pcc_};
    for (IModeProcessor* m : inRegistrationOrder) modes_.try_emplace(m->Name(), m);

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
