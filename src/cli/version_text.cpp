/*
 * Builds the version text from macros and build constants fixed at compile time, plus one call
 * that asks the loaded zlib for its version. The helpers each turn one component into a string,
 * and VersionText joins them.
 */
#include "cli/version_text.h"

#include <zlib.h>

#include <httplib.h>
#include <rapidjson/rapidjson.h>
#include <CLI/Version.hpp>
#include <boost/version.hpp>
#include <string>

#include "cli/build_info.h"
#include "plugin/version.h"

namespace talvik::cli {
namespace {

// Clang is tested first because it defines __GNUC__ as well and would otherwise be reported as
// GCC.
std::string Compiler() {
#if defined(__clang__)
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " __VERSION__;
#else
  return "an unknown compiler";
#endif
}

// Unpacks the single number Boost encodes its version in: 123456 would give 1, 234 and 56, so
// "1.234.56".
std::string BoostVersion() {
  return std::to_string(BOOST_VERSION / 100000) + "." + std::to_string(BOOST_VERSION / 100 % 1000) +
         "." + std::to_string(BOOST_VERSION % 100);
}

// zlib is the one library linked dynamically, so the one that may differ at
// run time from the headers the command was built with.
std::string ZlibVersion() {
  const std::string running = zlibVersion();
  return running == ZLIB_VERSION ? running
                                 : std::string(ZLIB_VERSION) + " (running " + running + ")";
}

}  // namespace

std::string VersionText() {
  const std::string key =
      kBuildTableKeyIsDefault
          ? "the default one, which the demonstration tables are enciphered with"
          : "one of this build's own, not the default";
  // Starts from a std::string because two character pointers cannot be joined with +.
  return std::string("talvik ") + kTalvikVersion + "\n" + "Build: " + kBuildType + ", commit " +
         kBuildCommit + ", " + Compiler() + "\n" + "Table key: " + key + "\n" +
         "Libraries: CLI11 " + CLI11_VERSION + ", cpp-httplib " + CPPHTTPLIB_VERSION +
         ", RapidJSON " + RAPIDJSON_VERSION_STRING + ", Boost " + BoostVersion() + ", zlib " +
         ZlibVersion();
}

}  // namespace talvik::cli
