// SchemaWriter: writes the schema document, which tells a host what every
// registered mode accepts and returns, with the data-entry attributes of each
// input field.
#ifndef TALVIK_PLUGIN_SCHEMA_WRITER_H_
#define TALVIK_PLUGIN_SCHEMA_WRITER_H_

#include <string>

#include "model/records.h"
#include "modes/mode_registry.h"
#include "plugin/bounded_output_stream.h"
#include "plugin/json_writer.h"

namespace talvik {

class SchemaWriter {
 public:
  explicit SchemaWriter(BoundedOutputStream& stream) : stream_(stream), writer_(stream) {}

  SchemaWriter(const SchemaWriter&) = delete;
  SchemaWriter& operator=(const SchemaWriter&) = delete;

  // Describes the registered modes in name order and terminates the text. Only
  // registered modes are described, so before a successful preparation "Modes"
  // is an empty array: no mode can be asked for anything then.
  void Write(const ModeRegistry& modes);

 private:
  void WriteMode(const IModeProcessor& mode);
  void WriteInputFields(const std::string& modeName, const StringList& names);
  void WriteOutputFields(const StringList& names);
  // {"Name":name,"Type":type, ...}; the caller closes the object.
  void OpenField(const std::string& name, const char* type);
  void WriteAttributes(const std::string& modeName, const std::string& item);

  BoundedOutputStream& stream_;
  JsonWriter writer_;
};

}  // namespace talvik

#endif  // TALVIK_PLUGIN_SCHEMA_WRITER_H_
