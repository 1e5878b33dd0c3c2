// EpisodeLimit: the most episodes one request may hold before it reaches the
// plug-in. Nothing else bounds what a spell costs: a 1 MiB request can hold
// 80,000 episodes, which take hundreds of megabytes to group and answer, so
// both talvik serve and talvik group refuse such a spell as it is read.
#ifndef TALVIK_HOST_TABLES_EPISODE_LIMIT_H_
#define TALVIK_HOST_TABLES_EPISODE_LIMIT_H_

#include <cstddef>
#include <string>

#include "host/tables/mode_catalog.h"

namespace talvik::host {

class EpisodeLimit {
 public:
  // The default limit is this many times the largest MaxEpisodes of the
  // schema, so that no spell a mode expects comes near it.
  static constexpr size_t kDefaultFactor = 4;

  explicit EpisodeLimit(size_t most) : most_(most) {}
  static EpisodeLimit Default(const ModeCatalog& catalog);

  size_t most() const { return most_; }
  // Whether the spell of a NUL-terminated request holds more episodes than the
  // limit, counted as the plug-in reads them: the objects in the spell's
  // members whose names begin with "Episodes". The count stops at the first
  // episode beyond the limit; a text that is no request is never beyond it.
  bool exceededBy(const char* request) const;
  // "has more than N episodes, the most one request may hold".
  std::string problem() const;

 private:
  size_t most_;
};

}  // namespace talvik::host

#endif  // TALVIK_HOST_TABLES_EPISODE_LIMIT_H_
