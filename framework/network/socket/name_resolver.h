#pragma once

#include <asio/ip/address.hpp>
#include <functional>
#include <string>
#include <vector>

namespace CorvaneFramework {

// Host names to addresses for the TCP connection. A literal IPv4 or IPv6 address is itself; any other name
// goes to the system resolver, every address family and without the "only families configured on this
// host" filter, so that "localhost" and "::1" resolve on a host with only a loopback interface.
class NameResolver {
 public:
  using Seam = std::function<std::vector<asio::ip::address>(const std::string& host)>;

  // The addresses in the resolver's order; empty when the name has none. Throws std::system_error when the
  // resolver fails.
  static std::vector<asio::ip::address> Resolve(const std::string& host);

  // Tests answer names themselves (a name -> address list); literal addresses never reach the seam. An
  // empty seam restores the system resolver. Process-wide.
  static void SetSeam(Seam seam);
};

}  // namespace CorvaneFramework
