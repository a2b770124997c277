/*
 * Builds query and form text, decides whether a URL can be sent, and names statuses and host
 * forms. The functions keep no state between calls. Encoding differs between the two builders:
 * BuildURL passes values through UrlEncode, whereas WritePostData copies them unchanged, so its
 * callers must supply values already fit for a body.
 */
#include "framework/network/web/http_rules.h"

#include <arpa/inet.h>
#include <curl/curl.h>

#include <memory>

#include "framework/core/string_util.h"

namespace CorvaneFramework {

std::string UrlEncode(std::string_view value) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  // Each byte becomes three characters, so this covers the whole result.
  out.reserve(value.size() * 3);
  // Unsigned, so that the shift gives an index from 0 to 15 for high bytes too: 0xe9 becomes
  // "%e9".
  for (unsigned char c : value) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0x0f];
  }
  return out;
}

std::string BuildURL(const std::string& url, const ParamList* paramsMap) {
  if (!paramsMap) return url;
  std::string out = url;
  out += url.find('?') == std::string::npos ? '?' : '&';
  bool first = true;
  for (const auto& [key, value] : *paramsMap) {
    if (!first) out += '&';
    first = false;
    out += key;
    out += '=';
    out += UrlEncode(value);
  }
  return out;
}

std::string WritePostData(const ParamList* paramsMap) {
  std::string out;
  if (!paramsMap) return out;
  for (const auto& [key, value] : *paramsMap) {
    // Every pair writes at least "=", so the text is empty only before the first one.
    if (!out.empty()) out += '&';
    out += key;
    out += '=';
    out += value;
  }
  return out;
}

std::string UrlProblem(const std::string& url) {
  if (url.empty()) return "empty URL";
  const std::size_t colon = url.find("://");
  if (colon == std::string::npos || colon == 0) return "no scheme";
  const std::string scheme = StringUtil::Lower(url.substr(0, colon));
  // Checked ahead of the parser because libcurl also knows schemes such as ftp.
  if (scheme != "http" && scheme != "https") return "unsupported scheme '" + scheme + "'";
  // The unique_ptr frees the handle on every return below.
  std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed) return "out of memory";
  if (CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK) {
    return curl_url_strerror(rc);
  }
  char* host = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host || !*host) {
    // libcurl allocates the host text, so it must be released on both paths; curl_free accepts
    // null.
    curl_free(host);
    return "no host";
  }
  curl_free(host);
  return "";
}

std::string StatusName(long status) {
  struct Name {
    long code;
    const char* name;
  };
  static constexpr Name kNames[] = {
      {100, "Continue"},
      {101, "SwitchingProtocols"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "NonAuthoritativeInformation"},
      {204, "NoContent"},
      {205, "ResetContent"},
      {206, "PartialContent"},
      {300, "MultipleChoices"},
      {301, "MovedPermanently"},
      {302, "Found"},
      {303, "SeeOther"},
      {304, "NotModified"},
      {305, "UseProxy"},
      {307, "TemporaryRedirect"},
      {308, "PermanentRedirect"},
      {400, "BadRequest"},
      {401, "Unauthorized"},
      {402, "PaymentRequired"},
      {403, "Forbidden"},
      {404, "NotFound"},
      {405, "MethodNotAllowed"},
      {406, "NotAcceptable"},
      {407, "ProxyAuthenticationRequired"},
      {408, "RequestTimeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "LengthRequired"},
      {412, "PreconditionFailed"},
      {413, "RequestEntityTooLarge"},
      {414, "RequestUriTooLong"},
      {415, "UnsupportedMediaType"},
      {416, "RequestedRangeNotSatisfiable"},
      {417, "ExpectationFailed"},
      {500, "InternalServerError"},
      {501, "NotImplemented"},
      {502, "BadGateway"},
      {503, "ServiceUnavailable"},
      {504, "GatewayTimeout"},
      {505, "HttpVersionNotSupported"},
  };
  for (const Name& n : kNames) {
    if (n.code == status) return n.name;
  }
  // Codes missing from the table come back as digits, such as "418".
  return std::to_string(status);
}

bool IsIpLiteral(std::string_view text) {
  std::string host(text);
  // "[::1]" is tested as "::1", since inet_pton takes no brackets.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  // Sized for the larger IPv6 address, so it holds an IPv4 one as well; the parsed value is not
  // used.
  unsigned char buffer[sizeof(in6_addr)];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

// Any colon counts as IPv6, so the host must come without a port. "::1" becomes "[::1]"; an
// already bracketed host is unchanged.
std::string BracketedHost(std::string_view host) {
  if (host.find(':') != std::string_view::npos && !host.starts_with('[')) {
    return "[" + std::string(host) + "]";
  }
  return std::string(host);
}

}  // namespace CorvaneFramework
