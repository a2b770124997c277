#pragma once

#include <string>

namespace CorvaneFramework {

// The outcome of the direct TLS exchange: status 200 with the body as text; another status with the first
// word of its reason; or -1 with the failure's message.
struct DirectExchangeResult {
  int status = -1;
  std::string text;
};

// The port the direct exchange always uses, whatever port accompanies the server address.
inline constexpr int kDirectTlsPort = 443;

// An HTTPS exchange over a TLS connection of our own to a known server address (an IP literal, IPv6 with or
// without brackets, or a host name; a ":port" after it is ignored in favour of `port`), with the URL's host
// as server name and as the name the certificate must carry. Sends exactly
//   METHOD absolute-URI HTTP/1.1 CRLF Host: host CRLF [form headers] CRLF [body]
// and reads the answer with DirectResponseParser. `timeoutMs` bounds the connect and every read and write
// (<= 0: no limit). Blocking; runs on the caller's thread.
DirectExchangeResult DirectTlsExchange(const std::string& url, const std::string& serverAddress, int port,
                                       const std::string& method, const std::string& body, int timeoutMs);

// The request bytes the exchange sends for this URL (exposed for tests and the blocking helper).
std::string DirectRequestBytes(const std::string& url, const std::string& method, const std::string& body);

// The host part of a server address: "[::1]:443" -> "::1", "::1" -> "::1", "10.0.0.1:80" -> "10.0.0.1".
std::string AddressHost(const std::string& serverAddress);

}  // namespace CorvaneFramework
