#include "framework/network/socket/name_resolver.h"

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <mutex>
#include <system_error>

namespace CorvaneFramework {

namespace {
std::mutex& SeamLock() {
  static std::mutex lock;
  return lock;
}
NameResolver::Seam& SeamSlot() {
  static NameResolver::Seam seam;
  return seam;
}
}  // namespace

void NameResolver::SetSeam(Seam seam) {
  std::lock_guard lock(SeamLock());
  SeamSlot() = std::move(seam);
}

std::vector<asio::ip::address> NameResolver::Resolve(const std::string& host) {
  std::error_code ec;
  asio::ip::address literal = asio::ip::make_address(host, ec);
  if (!ec) return {literal};

  Seam seam;
  {
    std::lock_guard lock(SeamLock());
    seam = SeamSlot();
  }
  if (seam) return seam(host);

  asio::io_context context;
  asio::ip::tcp::resolver resolver(context);
  // No flags: in particular not address_configured, which drops every address of a loopback-only host.
  auto results = resolver.resolve(host, "", asio::ip::resolver_base::flags(), ec);
  if (ec) {
    // A name the resolver does not know is an empty answer, not a failure of the resolver.
    if (ec == asio::error::host_not_found || ec == asio::error::host_not_found_try_again ||
        ec == asio::error::no_data) {
      return {};
    }
    throw std::system_error(ec, "resolve failed for '" + host + "'");
  }
  std::vector<asio::ip::address> addresses;
  for (const auto& entry : results) {
    const asio::ip::address a = entry.endpoint().address();
    if (std::find(addresses.begin(), addresses.end(), a) == addresses.end()) addresses.push_back(a);
  }
  return addresses;
}

}  // namespace CorvaneFramework
