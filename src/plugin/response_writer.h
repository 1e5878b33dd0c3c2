// ResponseWriter: writes the grouping response of one request, compact JSON in
// a fixed key order, into the host's buffer.
#ifndef TALVIK_PLUGIN_RESPONSE_WRITER_H_
#define TALVIK_PLUGIN_RESPONSE_WRITER_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/data_item_dictionary.h"
#include "model/grouping_trace.h"
#include "model/records.h"
#include "modes/mode_processor.h"
#include "plugin/bounded_output_stream.h"
#include "plugin/json_writer.h"
#include "plugin/request_reader.h"

namespace talvik {

class ResponseWriter {
 public:
  explicit ResponseWriter(BoundedOutputStream& stream) : stream_(stream), writer_(stream) {}

  ResponseWriter(const ResponseWriter&) = delete;
  ResponseWriter& operator=(const ResponseWriter&) = delete;

  // The response to a request that was not understood: {}.
  void WriteEmpty();

  // The response for a spell. `ranMode` is the mode whose Process succeeded, or
  // null when no mode ran; only a mode that ran contributes output items.
  // Both calls end by terminating the text.
  // With a trace, the spell and each episode end with their "Explain" member.
  void Write(const SpellRecord& spell, const IModeProcessor* ranMode,
             const GroupingRequest& request, const GroupingTrace* trace = nullptr);

 private:
  // A list of output names with the kind and hash of each: the mode's, when it
  // resolved its list beforehand, else worked out once for the whole response.
  class ResolvedNames {
   public:
    ResolvedNames(const StringList& names, const std::vector<OutputName>* resolved);
    ResolvedNames(const ResolvedNames&) = delete;
    ResolvedNames& operator=(const ResolvedNames&) = delete;

    const StringList& names;
    std::span<const OutputName> resolved;

   private:
    std::unique_ptr<OutputName[]> own_;
  };
  // The four lists of names a mode that ran contributes.
  struct OutputLists {
    OutputLists(const IModeProcessor& mode, const GroupingRequest& request);

    ResolvedNames spell;
    ResolvedNames episode;
    ResolvedNames extraSpell;
    ResolvedNames extraEpisode;
  };

  void WriteEpisode(const EpisodeRecord& episode, const OutputLists* lists,
                    const RecordTrace* trace);
  // `level` is the section of the record holding the list; an error about
  // another level says so with "Section" (free-text errors never do).
  void WriteErrors(const std::vector<GroupingError>& errors, Section level);
  void WriteItems(const ResolvedNames& names, const EpisodeRecord& record);
  // Writes nothing for a name outside the dictionary or absent from the record.
  void WriteItem(std::string_view name, OutputName resolved, const EpisodeRecord& record);
  void Close();

  BoundedOutputStream& stream_;
  JsonWriter writer_;
};

}  // namespace talvik

#endif  // TALVIK_PLUGIN_RESPONSE_WRITER_H_
