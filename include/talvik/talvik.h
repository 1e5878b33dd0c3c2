// Talvik casemix grouper: the interface a host uses to load and drive the plug-in.
//
// A host loads libtalvik.so, calls CS_Prepare once with the directory of the
// reference-data tables (with its trailing separator), and then any number of
// CS_GetSchema and CS_Process calls, one call at a time. All text is UTF-8 or
// plain bytes; requests, responses and the schema are JSON.
//
// The rules every call keeps:
//
// One call at a time. No call of an export or of an IProcessor operation may
//   begin while another is running, from whatever thread; calls from several
//   threads one after another are fine. The library takes no lock.
//
// NULL arguments. CS_Prepare(NULL) returns false and loads nothing; the
//   tables in force stay. A NULL request to CS_Process or CS_ProcessExplained
//   is answered as a text that is no request: "{}" (count 3). A NULL output
//   buffer counts as one of 0 bytes: CS_Process and CS_ProcessExplained
//   return 0, CS_GetSchema writes nothing and returns the schema's length.
//   Info(NULL) returns NULL. GetPlugin returns NULL, and the CS_ exports 0 or
//   false, only when the processor could not be built (no memory).
//
// The count. CS_Process, CS_ProcessExplained and CS_GetSchema write a text
//   and its closing NUL into a buffer of n bytes and return a count c:
//     c == 0  no text: CS_Process and CS_ProcessExplained take no buffer of
//             less than 256 bytes (and write nothing), or the processor could
//             not be built, or CS_GetSchema failed to write the document (a
//             buffer it was given then begins with a NUL).
//     c < n   the text fit: c - 1 bytes, then the NUL.
//     c > n   it did not: the buffer holds its first n - 1 bytes and a NUL
//             (nothing when n is 0), and the text is c bytes long. Call again
//             with a buffer of c + 1 bytes.
//     c == n  either a text of n - 1 bytes fit, or one of n bytes was cut to
//             n - 1; the buffer looks the same. Call again with c + 1 bytes,
//             where the text fits either way.
//   So a count other than 0 of at least the buffer size means: call again
//   with count + 1 bytes. A count never wraps: it stops at the largest unsigned.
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
// when everything loaded and every mode prepared. After a failure the tables
// and modes in force before the call stay so; only a first set that loads is
// taken with the modes that failed (they answer as unprepared modes do).
TALVIK_EXPORT bool CS_Prepare(const char* directoryPrefix);

// Writes the schema document into output; the count as above (CS_GetSchema(NULL,
// 0) gives the length to allocate for, plus one).
TALVIK_EXPORT unsigned CS_GetSchema(char* output, unsigned outputSize);

// Groups one JSON request into output (at least 256 bytes, else 0 is returned and
// nothing is written); the count as above.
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
