// AllowedHosts: the names a request's Host header may give for talvik serve to
// answer it. A page on another site can reach a server on loopback through DNS
// rebinding (its own name made to resolve to 127.0.0.1), but its requests still
// name that site as their Host; so only the names the server is really reached
// by are answered: loopback names and addresses, the address it listens on,
// and the names given with --allow-host.
#ifndef TALVIK_SERVER_ALLOWED_HOSTS_H_
#define TALVIK_SERVER_ALLOWED_HOSTS_H_

#include <string>
#include <string_view>
#include <vector>

namespace talvik::server {

class AllowedHosts {
 public:
  // `listenHost` is the address given to --host; `extra` the --allow-host names.
  AllowedHosts(std::string_view listenHost, const std::vector<std::string>& extra);

  // Whether a Host header value ("name", "name:port", "[v6 address]:port")
  // names this server. Case does not count, nor a port, nor one final dot.
  bool allows(std::string_view host) const;

 private:
  std::vector<std::string> names_;  // as HostName() gives them
};

}  // namespace talvik::server

#endif  // TALVIK_SERVER_ALLOWED_HOSTS_H_
