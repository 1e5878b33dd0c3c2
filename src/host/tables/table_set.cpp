/*
 * Ties one processor to one growing response buffer and returns copies, so a result stays valid
 * after later calls.
 */
#include "host/tables/table_set.h"

#include <utility>

namespace talvik::host {

TableSet::TableSet(std::string directory)
    : directory_(std::move(directory)),
      processor_(std::make_unique<Processor>()),
      response_(*processor_) {}

bool TableSet::prepare() { return processor_->Prepare(directory_.c_str()); }

std::string TableSet::group(std::string_view request) {
  // The copy supplies the terminating NUL that process() needs.
  const std::string text(request.substr(0, request.find('\0')));
  return std::string(response_.process(text.c_str()));
}

std::string TableSet::schema() {
  // The first call only measures; the second one's count includes the NUL, which is trimmed off.
  std::string text(processor_->GetSchema(nullptr, 0) + 1, '\0');
  const unsigned count = processor_->GetSchema(text.data(), static_cast<unsigned>(text.size()));
  text.resize(count > 0 ? count - 1 : 0);
  return text;
}

}  // namespace talvik::host
