/*
 * Writes the description in one pass over the registry, one object per mode with its limits and
 * four field lists. OpenField leaves each field's object open so that WriteAttributes can add
 * members before the caller closes it; only input fields get attributes. The text is terminated
 * after the outermost object is closed.
 */
#include "plugin/schema_writer.h"

#include "model/data_item_dictionary.h"
#include "model/field_attributes.h"

namespace talvik {

namespace {

// A name outside the dictionary is still listed in the schema, with the type "default".
const char* TypeOf(const std::string& name) {
  switch (KindOf(name)) {
    case kSingleItem:
      return "string";
    case kListItem:
      return "stringarray";
    case kNotInDictionary:
      break;
  }
  return "default";
}

}  // namespace

void SchemaWriter::Write(const ModeRegistry& modes) {
  writer_.startObject();
  WriteKey(writer_, "SchemaHeader");
  writer_.startObject();
  WriteKey(writer_, "Format");
  WriteString(writer_, "SpellEpisode");
  WriteKey(writer_, "Version");
  WriteString(writer_, "1.4");
  writer_.endObject();
  WriteKey(writer_, "SpellEpisode");
  writer_.startObject();
  WriteKey(writer_, "Modes");
  writer_.startArray();
  for (const auto& [name, mode] : modes) WriteMode(*mode);
  writer_.endArray();
  writer_.endObject();
  writer_.endObject();
  stream_.Terminate();
}

void SchemaWriter::WriteMode(const IModeProcessor& mode) {
  // This name also selects the attributes of the input fields, so the lookup goes by what the mode
  // reports, not by its key in the registry.
  const std::string name = mode.Name();
  writer_.startObject();
  WriteKey(writer_, "Name");
  WriteString(writer_, name);
  WriteKey(writer_, "Description");
  WriteString(writer_, mode.Description());
  WriteKey(writer_, "MaxEpisodes");
  writer_.integer(mode.MaxEpisodes());
  WriteKey(writer_, "HideSpellOutput");
  writer_.boolean(mode.HideSpellOutput());

  // The spell-level input is the identifier alone; the mode's own spell input
  // list adds nothing to it.
  WriteKey(writer_, "InputSpellFields");
  writer_.startArray();
  // The attributes of this identifier are looked up for the mode, whereas the episode list below
  // gives its identifier a fixed "required".
  OpenField("Id", "string");
  WriteAttributes(name, "Id");
  writer_.endObject();
  writer_.endArray();

  WriteKey(writer_, "InputEpisodeFields");
  WriteInputFields(name, mode.InputEpisodeFields());
  WriteKey(writer_, "OutputSpellFields");
  WriteOutputFields(mode.OutputSpellFields());
  WriteKey(writer_, "OutputEpisodeFields");
  WriteOutputFields(mode.OutputEpisodeFields());
  writer_.endObject();
}

// The identifier comes first whatever the mode lists, so an empty `names` still gives an array of
// one field. "required" is the string "true", not a boolean, in line with the attribute values,
// which are written as strings too.
void SchemaWriter::WriteInputFields(const std::string& modeName, const StringList& names) {
  writer_.startArray();
  OpenField("Id", "string");
  WriteKey(writer_, "required");
  WriteString(writer_, "true");
  writer_.endObject();
  for (const std::string& name : names) {
    OpenField(name, TypeOf(name));
    WriteAttributes(modeName, name);
    writer_.endObject();
  }
  writer_.endArray();
}

// Spell and episode output share this fixed start, "Id" and then "Errors", whose types are given
// directly instead of being asked of TypeOf.
void SchemaWriter::WriteOutputFields(const StringList& names) {
  writer_.startArray();
  OpenField("Id", "string");
  writer_.endObject();
  OpenField("Errors", "errorarray");
  writer_.endObject();
  for (const std::string& name : names) {
    OpenField(name, TypeOf(name));
    writer_.endObject();
  }
  writer_.endArray();
}

void SchemaWriter::OpenField(const std::string& name, const char* type) {
  writer_.startObject();
  WriteKey(writer_, "Name");
  WriteString(writer_, name);
  WriteKey(writer_, "Type");
  WriteString(writer_, type);
}

void SchemaWriter::WriteAttributes(const std::string& modeName, const std::string& item) {
  const FieldAttributes* attributes = AttributesFor(modeName, item);
  // An item without attributes keeps just its name and type.
  if (!attributes) return;
  for (const auto& [attribute, value] : *attributes) {
    WriteKey(writer_, attribute);
    WriteString(writer_, value);
  }
}

}  // namespace talvik
