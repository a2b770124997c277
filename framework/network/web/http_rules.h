#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace CorvaneFramework {

// Form fields in the order they were added.
using ParamList = std::vector<std::pair<std::string, std::string>>;

// Host and port of an HTTP proxy (or, in the direct TLS mode, of the server); an empty host means none.
struct Proxy {
  std::string host;
  int port = 0;
  bool IsSet() const { return !host.empty(); }
};

// Code handed to scripts when a failure carries no HTTP status.
inline constexpr int kErrException = -1;

// Every UTF-8 byte as "%" and two lowercase hex digits, letters and digits included: "a b" -> "%61%20%62".
std::string UrlEncode(std::string_view value);

// url + ("?" or "&") + key=UrlEncode(value) pairs joined by "&"; the keys are written as they are.
std::string BuildURL(const std::string& url, const ParamList* paramsMap);

// key=value pairs joined by "&", nothing encoded; empty when there is no map.
std::string WritePostData(const ParamList* paramsMap);

// Why a URL cannot be sent ("empty URL", "no scheme", "unsupported scheme 'ftp'", ...), or "" when it is an
// absolute http or https URL with a host.
std::string UrlProblem(const std::string& url);

// The names scripts compare, for the failures of a transfer.
namespace TransportError {
inline constexpr const char* NameResolutionFailure = "NameResolutionFailure";
inline constexpr const char* ConnectFailure = "ConnectFailure";
inline constexpr const char* ReceiveFailure = "ReceiveFailure";
inline constexpr const char* SendFailure = "SendFailure";
inline constexpr const char* RequestCanceled = "RequestCanceled";
inline constexpr const char* ProtocolError = "ProtocolError";
inline constexpr const char* ConnectionClosed = "ConnectionClosed";
inline constexpr const char* TrustFailure = "TrustFailure";
inline constexpr const char* SecureChannelFailure = "SecureChannelFailure";
inline constexpr const char* ServerProtocolViolation = "ServerProtocolViolation";
inline constexpr const char* Timeout = "Timeout";
inline constexpr const char* ProxyNameResolutionFailure = "ProxyNameResolutionFailure";
inline constexpr const char* UnknownError = "UnknownError";
}  // namespace TransportError

// The symbolic name of a status that did not fail the transfer: 201 "Created", 206 "PartialContent",
// 304 "NotModified"; the number as text for codes without a standard name.
std::string StatusName(long status);

// An IPv4 or IPv6 literal (IPv6 with or without brackets)?
bool IsIpLiteral(std::string_view text);
// IPv6 literals in brackets, everything else as it is: the form a URL or proxy setting needs.
std::string BracketedHost(std::string_view host);

}  // namespace CorvaneFramework
