/*
 * Answers single requests from one prepared table set. Both entry points first turn away a NUL or
 * too many episodes, then let a response buffer group the request and take a response of two
 * characters or fewer as a refusal. What differs is the outcome: answer() returns text, an error
 * record included, while price() returns a price, the ungrouped one for a refusal. The plain
 * buffer serves both.
 */
#include "database/table_set_grouper.h"

#include <cstring>
#include <utility>

#include "host/batch/json_lines_grouper.h"
#include "host/batch/request_sniffer.h"
#include "host/tables/mode_catalog.h"

namespace talvik::database {

namespace {

host::EpisodeLimit LimitOf(host::TableSet& tables) {
  host::ModeCatalog catalog;
  catalog.parse(tables.schema());
  return host::EpisodeLimit::Default(catalog);
}

}  // namespace

// The limit and the buffers are read through tables_, as the parameter is already moved from. This
// relies on tables_ being declared before them.
TableSetGrouper::TableSetGrouper(std::unique_ptr<host::TableSet> tables)
    : tables_(std::move(tables)),
      episodes_(LimitOf(*tables_)),
      plain_(tables_->processor()),
      explained_(tables_->processor(), true) {}

std::string_view TableSetGrouper::answer(const char* request, size_t length, bool explained) {
  // The plug-in would group only what comes before the NUL.
  if (std::memchr(request, '\0', length)) return refuse(request, "holds a NUL character");
  if (episodes_.exceededBy(request)) return refuse(request, episodes_.problem());
  const std::string_view response = (explained ? explained_ : plain_).process(request);
  // {} answers a text that is not a request at all.
  if (response.size() <= 2) {
    // The specific problem is preferred; the general words stand in when the request itself shows
    // none.
    const std::string problem = host::RequestProblem(request);
    return refuse(request, problem.empty() ? "got no response" : problem);
  }
  return response;
}

const host::PriceResult& TableSetGrouper::price(const char* request, size_t length,
                                                host::RecordPricing& pricing,
                                                std::string_view activityDate) {
  if (std::memchr(request, '\0', length) || episodes_.exceededBy(request)) {
    return pricing.ungrouped();
  }
  const std::string_view text(request, length);
  // Asked for the stay pricing reads; the response itself is not returned.
  const std::string_view response = plain_.process(pricing.ask(text));
  if (response.size() <= 2) return pricing.ungrouped();
  pricing.price(text, response, pricing.stayAdded(), activityDate);
  return pricing.result();
}

std::string_view TableSetGrouper::refuse(const char* request, std::string_view problem) {
  std::string id;
  const bool hasId = host::RequestSpellId(request, id);
  // The record is kept in a member because the returned view points into it; the next refusal
  // overwrites it.
  refusal_ = host::InputErrorRecord("the request " + std::string(problem), hasId ? &id : nullptr);
  return refusal_;
}

}  // namespace talvik::database
