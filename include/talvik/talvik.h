// Talvik casemix grouper: the interface a host uses to load and drive the plug-in.
//
// A host loads libtalvik.so, calls CS_Prepare once with the directory of the
// reference-data tables (with its trailing separator), and then any number of
// CS_GetSchema and CS_Process calls, one call at a time. All text is UTF-8 or
// plain bytes; requests, responses and the schema are JSON.
#ifndef TALVIK_TALVIK_H_
#define TALVIK_TALVIK_H_

#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#define TALVIK_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
// The processor behind the exports. GetPlugin returns it; calling its operations
// has the same effect as calling the CS_ exports.
class TALVIK_EXPORT IProcessor {
 public:
  IProcessor();
  IProcessor(const IProcessor& other);
  virtual ~IProcessor();
  IProcessor& operator=(const IProcessor& other);

  // Groups one request; see CS_Process.
  virtual unsigned Process(int32_t unused, const char* request, char* output,
                           unsigned outputSize) = 0;
  // Writes the schema document; see CS_GetSchema.
  virtual unsigned GetSchema(char* output, unsigned outputSize) = 0;
  // Loads the reference data and prepares every mode; see CS_Prepare.
  virtual bool Prepare(const char* directoryPrefix) = 0;
  // Groups one request and explains the result; see CS_ProcessExplained.
  virtual unsigned ProcessExplained(int32_t unused, const char* request, char* output,
                                    unsigned outputSize) = 0;
};
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Identity of the plug-in, as filled in by Info.
typedef struct PluginInfo {
  int32_t versionMajor;
  int32_t versionMinor;
  const char* name;
  const char* kind;
  const char* protocol;
  const char* description;
} PluginInfo;

TALVIK_EXPORT int GetVersion(void);
TALVIK_EXPORT int CS_VersionMjr(void);
TALVIK_EXPORT int CS_VersionMnr(void);
TALVIK_EXPORT const char* CS_PluginName(void);
TALVIK_EXPORT const char* CS_ProtocolFormat(void);
TALVIK_EXPORT const char* CS_Description(void);
TALVIK_EXPORT PluginInfo* Info(PluginInfo* info);

#ifdef __cplusplus
TALVIK_EXPORT IProcessor* GetPlugin(void);
#endif

// Loads the six reference-data tables from directoryPrefix (the file names are
// appended to it as they stand) and prepares every grouping mode. Returns true
// when everything loaded and every mode prepared.
TALVIK_EXPORT bool CS_Prepare(const char* directoryPrefix);

// Writes the schema document into output. Returns the text length plus one when
// it fits; otherwise the buffer holds the beginning and a NUL in its last byte,
// and the return value is the full length.
TALVIK_EXPORT unsigned CS_GetSchema(char* output, unsigned outputSize);

// Groups one JSON request into output (at least 256 bytes, else 0 is returned and
// nothing is written). The count follows the rule of CS_GetSchema: a count of at
// least outputSize means the response was truncated and needs count + 1 bytes.
TALVIK_EXPORT unsigned CS_Process(int32_t unused, const char* request, char* output,
                                  unsigned outputSize);

// Groups one request like CS_Process and explains the result: the spell and each
// episode end with an "Explain" object (the HRG reached, the steps with the table
// rows that fired and their rules, each chapter's candidate, the role of each
// code, the values worked out and the reasons behind error groups). Every other
// member is the same as CS_Process writes, and so are the buffer rules.
TALVIK_EXPORT unsigned CS_ProcessExplained(int32_t unused, const char* request, char* output,
                                           unsigned outputSize);

#ifdef __cplusplus
}
#endif

#endif  // TALVIK_TALVIK_H_
