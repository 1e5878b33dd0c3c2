#include "host/batch/stay_asking_response.h"

#include "host/pricing/pricing_request.h"

namespace talvik::host {

std::string_view ProcessAskingForStay(ResponseBuffer& buffer, const char* asking, bool stayAdded,
                                      const std::function<const char*()>& plain, bool& asked) {
  // The response is measured as it is without the stay item asked for.
  std::string_view response =
      buffer.process(asking, kMaxResponseBytes + (stayAdded ? kMostStayItemBytes : 0));
  asked = stayAdded;
  if (buffer.fullLength() > response.size()) {
    // Too long to hold, and so never written: measured again as it stands.
    response = buffer.process(plain(), kMaxResponseBytes);
    asked = false;
  }
  return response;
}

}  // namespace talvik::host
