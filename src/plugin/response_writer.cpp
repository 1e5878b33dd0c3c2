/*
 * Streams the answer into the output while walking the records, so the order of the calls is the
 * order of the keys. Write settles the kind and hash of the output names once, then looks the
 * names up in the record holding the spell's result and in the episodes. Both levels share
 * WriteErrors and WriteItem. Close comes last, as it ends the root object and terminates the text.
 */
#include "plugin/response_writer.h"

#include <optional>

#include "model/data_item_dictionary.h"
#include "model/grouping_error.h"
#include "model/item_names.h"
#include "plugin/explain_writer.h"

namespace talvik {

namespace {
const OutputName kIdOutput = {kSingleItem, items::kId.hash()};
}  // namespace

// The list is kept by reference, and `resolved` may view the mode's own vector, so both must
// outlive this object. Entry i of `resolved` has to belong to name i, because WriteItems walks the
// two with one index.
ResponseWriter::ResolvedNames::ResolvedNames(const StringList& names,
                                             const std::vector<OutputName>* resolved)
    : names(names) {
  if (resolved != nullptr) {
    this->resolved = *resolved;
  } else if (!names.empty()) {
    own_ = std::make_unique<OutputName[]>(names.size());
    for (size_t i = 0; i < names.size(); ++i) own_[i] = ResolveOutputName(names[i]);
    this->resolved = std::span<const OutputName>(own_.get(), names.size());
  }
}

// The request's extra names have no list resolved beforehand, so null has them worked out here: 2
// extra episode names over 30 episodes take 2 resolutions, not 60.
ResponseWriter::OutputLists::OutputLists(const IModeProcessor& mode, const GroupingRequest& request)
    : spell(mode.OutputSpellFields(), mode.OutputSpellNames()),
      episode(mode.OutputEpisodeFields(), mode.OutputEpisodeNames()),
      extraSpell(request.extraSpellItems, nullptr),
      extraEpisode(request.extraEpisodeItems, nullptr) {}

void ResponseWriter::WriteEmpty() {
  writer_.startObject();
  Close();
}

void ResponseWriter::Write(const SpellRecord& spell, const IModeProcessor* ranMode,
                           const GroupingRequest& request, const GroupingTrace* trace) {
  writer_.startObject();
  writer_.plainKey("Success");
  writer_.boolean(spell.success);
  if (!spell.errors.empty()) WriteErrors(spell.errors, kSectionSpell);
  // Filled in place, since ResolvedNames cannot be copied; it stays empty when no mode ran, and
  // the episodes then get a null list.
  std::optional<OutputLists> lists;
  if (ranMode) {
    lists.emplace(*ranMode, request);
    // The identifier is the spell's own, while the items below come from `outputRecord`, which may
    // be one of the episodes. It is dereferenced here, so it must be set whenever `ranMode` is
    // given.
    WriteItem(items::kId, kIdOutput, spell);
    WriteItems(lists->spell, *spell.outputRecord);
    WriteItems(lists->extraSpell, *spell.outputRecord);
  }
  writer_.plainKey("Episodes");
  writer_.startArray();
  for (size_t i = 0; i < spell.episodes.size(); ++i) {
    // The trace may cover fewer episodes than the spell has; those beyond its end are written
    // without an explanation.
    const bool traced = trace && i < trace->episodes.size();
    WriteEpisode(spell.episodes[i], lists ? &*lists : nullptr,
                 traced ? &trace->episodes[i] : nullptr);
  }
  writer_.endArray();
  if (trace) WriteExplain(writer_, trace->spell);
  Close();
}

// Unlike the spell, an episode gives its identifier even when no mode ran; only the output items
// depend on `lists`.
void ResponseWriter::WriteEpisode(const EpisodeRecord& episode, const OutputLists* lists,
                                  const RecordTrace* trace) {
  writer_.startObject();
  WriteItem(items::kId, kIdOutput, episode);
  writer_.plainKey("Success");
  writer_.boolean(episode.success);
  if (!episode.errors.empty()) WriteErrors(episode.errors, kSectionEpisode);
  if (lists) {
    WriteItems(lists->episode, episode);
    WriteItems(lists->extraEpisode, episode);
  }
  if (trace) WriteExplain(writer_, *trace);
  writer_.endObject();
}

void ResponseWriter::WriteErrors(const std::vector<GroupingError>& errors, Section level) {
  static const std::string kNothing;
  writer_.plainKey("Errors");
  writer_.startArray();
  for (const GroupingError& error : errors) {
    // A custom error carries its text in `value`, so that text becomes the message, and "Value"
    // and "Index" are written empty rather than left out.
    const bool custom = error.messageCode == kMessageCustom;
    writer_.startObject();
    writer_.plainKey("Field");
    WriteString(writer_, error.field);
    writer_.plainKey("Message");
    WriteString(writer_, custom ? error.value : MessageText(error.messageCode));
    writer_.plainKey("Value");
    WriteString(writer_, custom ? kNothing : error.value);
    writer_.plainKey("Index");
    WriteString(writer_, custom ? kNothing : error.index);
    // A free-text error (the plug-in's own, such as the unknown method) speaks
    // for the record whose list holds it and never names a section.
    const std::string& section = SectionText(error.section);
    if (!custom && !section.empty() && error.section != level) {
      writer_.plainKey("Section");
      WriteString(writer_, section);
    }
    writer_.endObject();
  }
  writer_.endArray();
}

void ResponseWriter::WriteItems(const ResolvedNames& names, const EpisodeRecord& record) {
  for (size_t i = 0; i < names.names.size(); ++i) {
    WriteItem(names.names[i], names.resolved[i], record);
  }
}

// The kind decides which of the record's two stores is searched, so a list name is not found among
// the single items. A value that is present but empty is still written, as "" or [].
void ResponseWriter::WriteItem(std::string_view name, OutputName resolved,
                               const EpisodeRecord& record) {
  const HashedItemName hashed(name, resolved.hash);
  // Only names the data item dictionary knows are written, and those need no
  // escaping.
  switch (resolved.kind) {
    case kSingleItem:
      if (const std::string* value = record.findItem(hashed)) {
        writer_.plainKey(name);
        WriteString(writer_, *value);
      }
      break;
    case kListItem:
      if (const StringList* values = record.findArray(hashed)) {
        writer_.plainKey(name);
        writer_.startArray();
        for (const std::string& value : *values) WriteString(writer_, value);
        writer_.endArray();
      }
      break;
    case kNotInDictionary:
      break;
  }
}

void ResponseWriter::Close() {
  writer_.endObject();
  stream_.Terminate();
}

}  // namespace talvik
