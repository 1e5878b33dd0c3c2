#include "plugin/response_writer.h"

#include "model/data_item_dictionary.h"
#include "model/grouping_error.h"
#include "model/item_names.h"
#include "plugin/explain_writer.h"

namespace talvik {

namespace {
const std::string kIdName(items::kId);
}  // namespace

void ResponseWriter::WriteEmpty() {
  writer_.startObject();
  Close();
}

void ResponseWriter::Write(const SpellRecord& spell, const IModeProcessor* ranMode,
                           const GroupingRequest& request, const GroupingTrace* trace) {
  writer_.startObject();
  WriteKey(writer_, "Success");
  writer_.boolean(spell.success);
  if (!spell.errors.empty()) WriteErrors(spell.errors, kSectionSpell);
  if (ranMode) {
    WriteItem(kIdName, kSingleItem, spell);
    WriteItems(ranMode->OutputSpellFields(), ranMode->OutputSpellKinds(), *spell.outputRecord);
    WriteItems(request.extraSpellItems, nullptr, *spell.outputRecord);
  }
  WriteKey(writer_, "Episodes");
  writer_.startArray();
  for (size_t i = 0; i < spell.episodes.size(); ++i) {
    const bool traced = trace && i < trace->episodes.size();
    WriteEpisode(spell.episodes[i], ranMode, request, traced ? &trace->episodes[i] : nullptr);
  }
  writer_.endArray();
  if (trace) WriteExplain(writer_, trace->spell);
  Close();
}

void ResponseWriter::WriteEpisode(const EpisodeRecord& episode, const IModeProcessor* ranMode,
                                  const GroupingRequest& request, const RecordTrace* trace) {
  writer_.startObject();
  WriteItem(kIdName, kSingleItem, episode);
  WriteKey(writer_, "Success");
  writer_.boolean(episode.success);
  if (!episode.errors.empty()) WriteErrors(episode.errors, kSectionEpisode);
  if (ranMode) {
    WriteItems(ranMode->OutputEpisodeFields(), ranMode->OutputEpisodeKinds(), episode);
    WriteItems(request.extraEpisodeItems, nullptr, episode);
  }
  if (trace) WriteExplain(writer_, *trace);
  writer_.endObject();
}

void ResponseWriter::WriteErrors(const std::vector<GroupingError>& errors, Section level) {
  static const std::string kNothing;
  WriteKey(writer_, "Errors");
  writer_.startArray();
  for (const GroupingError& error : errors) {
    const bool custom = error.messageCode == kMessageCustom;
    writer_.startObject();
    WriteKey(writer_, "Field");
    WriteString(writer_, error.field);
    WriteKey(writer_, "Message");
    WriteString(writer_, custom ? error.value : MessageText(error.messageCode));
    WriteKey(writer_, "Value");
    WriteString(writer_, custom ? kNothing : error.value);
    WriteKey(writer_, "Index");
    WriteString(writer_, custom ? kNothing : error.index);
    // A free-text error (the plug-in's own, such as the unknown method) speaks
    // for the record whose list holds it and never names a section.
    const std::string& section = SectionText(error.section);
    if (!custom && !section.empty() && error.section != level) {
      WriteKey(writer_, "Section");
      WriteString(writer_, section);
    }
    writer_.endObject();
  }
  writer_.endArray();
}

void ResponseWriter::WriteItems(const StringList& names, const std::vector<DataItemKind>* kinds,
                                const EpisodeRecord& record) {
  for (size_t i = 0; i < names.size(); ++i) {
    WriteItem(names[i], kinds ? (*kinds)[i] : KindOf(names[i]), record);
  }
}

void ResponseWriter::WriteItem(const std::string& name, DataItemKind kind,
                               const EpisodeRecord& record) {
  switch (kind) {
    case kSingleItem:
      if (const std::string* value = record.findItem(name)) {
        WriteKey(writer_, name);
        WriteString(writer_, *value);
      }
      break;
    case kListItem:
      if (const StringList* values = record.findArray(name)) {
        WriteKey(writer_, name);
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
