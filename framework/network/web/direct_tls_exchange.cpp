/*
 * Sends one blocking HTTPS request over its own socket and OpenSSL session. The TCP connection
 * goes to the address the caller gives, while the URL supplies the server name, the name the
 * certificate must match and the request line. Exchange runs straight through: parse, connect,
 * load trust, handshake, write, then feed a DirectResponseParser until it has a verdict. A failing
 * step throws, the owning objects release the socket and TLS state, and DirectTlsExchange turns
 * the exception into status -1 with its message.
 */
#include "framework/network/web/direct_tls_exchange.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "framework/network/web/curl_transfer.h"
#include "framework/network/web/direct_response_parser.h"
#include "framework/network/web/http_rules.h"

namespace CorvaneFramework {

namespace {

struct ParsedUrl {
  std::string host;      // without brackets
  std::string absolute;  // scheme://host[:port]/path[?query]
};

std::string UrlPart(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  std::string out;
  // A part the URL lacks makes the getter fail and leaves text null, so it comes back as an empty
  // string; curl_free accepts null.
  if (curl_url_get(url, part, &text, 0) == CURLUE_OK && text) out = text;
  curl_free(text);
  return out;
}

ParsedUrl ParseUrl(const std::string& url) {
  std::unique_ptr<CURLU, void (*)(CURLU*)> parsed(curl_url(), curl_url_cleanup);
  if (!parsed) throw std::runtime_error("out of memory");
  if (CURLUcode rc = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0); rc != CURLUE_OK) {
    throw std::runtime_error("bad URL '" + url + "': " + curl_url_strerror(rc));
  }
  ParsedUrl out;
  const std::string scheme = UrlPart(parsed.get(), CURLUPART_SCHEME);
  // libcurl keeps the brackets of an IPv6 host. They are needed in the absolute URL below and
  // removed only afterwards for out.host.
  std::string host = UrlPart(parsed.get(), CURLUPART_HOST);
  const std::string port = UrlPart(parsed.get(), CURLUPART_PORT);
  const std::string path = UrlPart(parsed.get(), CURLUPART_PATH);
  const std::string query = UrlPart(parsed.get(), CURLUPART_QUERY);
  // The port appears only when the URL spells it out, since no default is asked for. A fragment is
  // never read and so is not sent.
  out.absolute = scheme + "://" + host + (port.empty() ? "" : ":" + port) + (path.empty() ? "/" : path) +
                 (query.empty() ? "" : "?" + query);
  if (host.size() >= 2 && host.front() == '[') host = host.substr(1, host.size() - 2);
  out.host = host;
  return out;
}

std::string SslErrors() {
  std::string out;
  // Each call removes one entry, so the loop also empties this thread's error queue, and a later
  // message does not pick up old errors.
  while (unsigned long e = ERR_get_error()) {
    char buffer[256];
    ERR_error_string_n(e, buffer, sizeof buffer);
    if (!out.empty()) out += "; ";
    out += buffer;
  }
  return out.empty() ? "unknown TLS error" : out;
}

class Socket {
 public:
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

  void Connect(const std::string& host, int port, int timeoutMs) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_family = AF_UNSPEC;
    addrinfo* list = nullptr;
    const std::string service = std::to_string(port);
    if (int rc = getaddrinfo(host.c_str(), service.c_str(), &hints, &list); rc != 0) {
      throw std::runtime_error("cannot resolve '" + host + "': " + gai_strerror(rc));
    }
    std::unique_ptr<addrinfo, void (*)(addrinfo*)> owned(list, freeaddrinfo);
    std::string why = "no address";
    // Addresses are tried in resolver order, each with the full timeout: two silent ones at 5000
    // ms take 10 seconds. The exception names only the last reason.
    for (addrinfo* a = list; a; a = a->ai_next) {
      if (TryConnect(a, timeoutMs, why)) return;
    }
    throw std::runtime_error("connect to '" + host + "' port " + service + " failed: " + why);
  }

 private:
  bool TryConnect(const addrinfo* a, int timeoutMs, std::string& why) {
    // Closes the descriptor left by the previous failed address before it is overwritten.
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd_ < 0) {
      why = std::strerror(errno);
      return false;
    }
    // Non-blocking mode serves only the connect, so that poll can limit the wait.
    const int flags = fcntl(fd_, F_GETFL, 0);
    fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
    if (::connect(fd_, a->ai_addr, a->ai_addrlen) != 0) {
      if (errno != EINPROGRESS) {
        why = std::strerror(errno);
        return false;
      }
      pollfd p{fd_, POLLOUT, 0};
      const int ready = ::poll(&p, 1, timeoutMs > 0 ? timeoutMs : -1);
      if (ready == 0) {
        why = "timed out";
        return false;
      }
      // poll reports the socket ready when the connect has ended, whether or not it succeeded;
      // SO_ERROR holds the actual outcome.
      int error = 0;
      socklen_t length = sizeof error;
      getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length);
      if (ready < 0 || error != 0) {
        why = std::strerror(ready < 0 ? errno : error);
        return false;
      }
    }
    // Back to blocking mode, which the plain SSL_connect, SSL_write and SSL_read calls in Exchange
    // are written for.
    fcntl(fd_, F_SETFL, flags);
    if (timeoutMs > 0) {
      // Splits milliseconds into seconds and microseconds: 2500 becomes 2 s and 500000 us.
      timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
      setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    }
    const int one = 1;
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return true;
  }

  int fd_ = -1;
};

struct SslDeleter {
  void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
  void operator()(SSL* s) const { SSL_free(s); }
};

std::string ReadFailure(SSL* ssl, int rc) {
  const int error = SSL_get_error(ssl, rc);
  if (error == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK)) return "read timed out";
  if (error == SSL_ERROR_SYSCALL) return errno ? std::strerror(errno) : "connection reset";
  return SslErrors();
}

DirectExchangeResult Exchange(const std::string& url, const std::string& serverAddress, int port,
                              const std::string& method, const std::string& body, int timeoutMs) {
  // Has to come first, because the steps below use both libcurl and OpenSSL.
  EnsureHttpGlobalInit();
  const ParsedUrl target = ParseUrl(url);
  // Built before connecting, so a bad URL fails without any network traffic.
  const std::string request = DirectRequestBytes(url, method, body);

  // Declared before ssl and therefore destroyed after it. SSL_set_fd does not take over the
  // descriptor, so this object remains the one that closes it.
  Socket socket;
  socket.Connect(AddressHost(serverAddress), port, timeoutMs);

  std::unique_ptr<SSL_CTX, SslDeleter> ctx(SSL_CTX_new(TLS_client_method()));
  if (!ctx) throw std::runtime_error(SslErrors());
  // An OpenSSL client does not verify by default; without this the handshake would succeed with a
  // certificate from any issuer.
  SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
  const std::string caFile = TrustOverrideFile();
  // An override file replaces the system's store rather than adding to it. Both loaders return 1
  // on success.
  const int loaded = caFile.empty() ? SSL_CTX_set_default_verify_paths(ctx.get())
                                    : SSL_CTX_load_verify_locations(ctx.get(), caFile.c_str(), nullptr);
  if (loaded != 1) throw std::runtime_error("cannot load the trusted certificates: " + SslErrors());

  std::unique_ptr<SSL, SslDeleter> ssl(SSL_new(ctx.get()));
  if (!ssl) throw std::runtime_error(SslErrors());
  SSL_set_fd(ssl.get(), socket.fd());
  // An IP host is matched against the certificate's address entries and sends no server name, as
  // SNI carries DNS names only.
  if (IsIpLiteral(target.host)) {
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl.get()), target.host.c_str());
  } else {
    SSL_set_tlsext_host_name(ssl.get(), target.host.c_str());
    SSL_set1_host(ssl.get(), target.host.c_str());
  }
  if (SSL_connect(ssl.get()) != 1) {
    // A verification error is reported by name; any other handshake failure is described from the
    // OpenSSL error queue.
    const long verify = SSL_get_verify_result(ssl.get());
    if (verify != X509_V_OK) {
      throw std::runtime_error("certificate of '" + target.host +
                               "' refused: " + X509_verify_cert_error_string(verify));
    }
    throw std::runtime_error("TLS handshake with '" + target.host + "' failed: " + SslErrors());
  }

  for (std::size_t sent = 0; sent < request.size();) {
    const int n = SSL_write(ssl.get(), request.data() + sent, static_cast<int>(request.size() - sent));
    if (n <= 0) throw std::runtime_error("send failed: " + ReadFailure(ssl.get(), n));
    sent += static_cast<std::size_t>(n);
  }

  DirectResponseParser parser;
  char buffer[16 * 1024];
  // The parser decides when to stop, not the end of the stream: an HTTP/1.1 server may keep the
  // connection open after a complete answer.
  while (parser.state() == DirectResponseParser::State::Headers ||
         parser.state() == DirectResponseParser::State::Body) {
    const int n = SSL_read(ssl.get(), buffer, sizeof buffer);
    if (n > 0) {
      parser.Feed(buffer, static_cast<std::size_t>(n));
      continue;
    }
    const int error = SSL_get_error(ssl.get(), n);
    if (error == SSL_ERROR_ZERO_RETURN || (error == SSL_ERROR_SYSCALL && errno == 0)) {
      // The loop runs only while the response is incomplete, so Finish always ends in Failed here,
      // and its message is thrown below.
      parser.Finish();
      break;
    }
    throw std::runtime_error(ReadFailure(ssl.get(), n));
  }
  SSL_shutdown(ssl.get());
  if (parser.state() == DirectResponseParser::State::Failed) throw std::runtime_error(parser.error());
  if (parser.status() == 200) return {200, parser.body()};
  return {parser.status(), parser.reason()};
}

}  // namespace

std::string AddressHost(const std::string& serverAddress) {
  // For "[::1]:443" the bracket closes at index 4, so three characters from index 1 are taken:
  // "::1". If it never closes, everything after the first bracket is kept.
  if (serverAddress.starts_with('[')) {
    const std::size_t close = serverAddress.find(']');
    return serverAddress.substr(1, close == std::string::npos ? std::string::npos : close - 1);
  }
  const std::size_t colon = serverAddress.find(':');
  // More than one colon: an IPv6 literal without brackets, which has no port part.
  if (colon != std::string::npos && serverAddress.find(':', colon + 1) == std::string::npos) {
    return serverAddress.substr(0, colon);
  }
  return serverAddress;
}

std::string DirectRequestBytes(const std::string& url, const std::string& method, const std::string& body) {
  const ParsedUrl target = ParseUrl(url);
  std::string out = method + " " + target.absolute + " HTTP/1.1\r\n";
  out += "Host: " + target.host + "\r\n";
  // Only a POST with content gets form headers and a body; for any other method the body argument
  // is not sent.
  if (method == "POST" && !body.empty()) {
    out += "Content-Type: application/x-www-form-urlencoded; charset=UTF-8\r\n";
    out += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    out += body;
  } else {
    out += "\r\n";
  }
  return out;
}

DirectExchangeResult DirectTlsExchange(const std::string& url, const std::string& serverAddress, int port,
                                       const std::string& method, const std::string& body, int timeoutMs) {
  try {
    return Exchange(url, serverAddress, port, method, body, timeoutMs);
  } catch (const std::exception& e) {
    // Some throws leave entries in the thread's OpenSSL queue; clearing them keeps them out of the
    // next exchange on this thread.
    ERR_clear_error();
    return {-1, e.what()};
  }
}

}  // namespace CorvaneFramework
