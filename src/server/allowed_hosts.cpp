#include "server/allowed_hosts.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cctype>
#include <cstring>

namespace talvik::server {

namespace {

// The name of a Host value without its port and brackets, in lower case and
// without one final dot.
std::string HostName(std::string_view host) {
  if (!host.empty() && host.front() == '[') {
    const size_t close = host.find(']');
    host = close == std::string_view::npos ? std::string_view() : host.substr(1, close - 1);
  } else if (host.find(':') == host.rfind(':')) {
    // A name or IPv4 address, with or without port. More than one colon: an
    // IPv6 address without brackets, as --host takes it.
    host = host.substr(0, host.find(':'));
  }
  if (!host.empty() && host.back() == '.') host.remove_suffix(1);
  std::string name(host);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name;
}

bool IsLoopbackAddress(const std::string& name) {
  in_addr v4{};
  if (inet_pton(AF_INET, name.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  return inet_pton(AF_INET6, name.c_str(), &v6) == 1 &&
         std::memcmp(&v6, &in6addr_loopback, sizeof v6) == 0;
}

}  // namespace

AllowedHosts::AllowedHosts(std::string_view listenHost, const std::vector<std::string>& extra) {
  names_.push_back("localhost");
  names_.push_back(HostName(listenHost));
  for (const std::string& name : extra) names_.push_back(HostName(name));
}

bool AllowedHosts::allows(std::string_view host) const {
  const std::string name = HostName(host);
  if (name.empty()) return false;
  return IsLoopbackAddress(name) || std::find(names_.begin(), names_.end(), name) != names_.end();
}

}  // namespace talvik::server
