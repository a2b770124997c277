#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/network/web/http_rules.h"

namespace CorvaneFramework {

// Once per process, on the main thread before the first task: libcurl's and OpenSSL's global set-up. There
// is no matching clean-up, because detached task threads may still be using both while the process ends.
void EnsureHttpGlobalInit();

// The CA file that replaces the default trust store for every HTTPS exchange: the one named by the
// SSL_CERT_FILE environment variable, or "" for the system's store.
std::string TrustOverrideFile();

// The status line and headers of the response being received (the last one after redirects).
struct ResponseHead {
  long status = 0;
  std::map<std::string, std::string> headers;  // names in lower case, values trimmed
  const std::string* Find(const std::string& lowerName) const;
};

// One transfer on a libcurl easy handle of the calling thread. Every transfer: only http and https, for
// redirects too (at most 50); peer and host verification always on; no proxy unless one is given, so an
// environment proxy cannot reroute anything; no "Expect: 100-continue"; no content type but the one given.
struct TransferRequest {
  std::string url;
  std::string method = "GET";
  // Bounds the connect and every wait for data (a stall), not the whole transfer; <= 0 means no limit.
  int timeoutMs = 0;
  // Bounds the whole transfer when > 0 (short service calls).
  int totalTimeoutMs = 0;
  Proxy proxy;
  std::vector<std::string> headers;   // "Name: value" lines
  std::string contentType;            // sent when not empty
  const std::string* body = nullptr;  // a request body held by the caller
  // A streamed request body of exactly uploadLength bytes; returns the bytes written to the buffer, 0 at
  // the end, or SIZE_MAX to abort the transfer.
  std::function<std::size_t(char* buffer, std::size_t size)> read;
  std::int64_t uploadLength = -1;
  // Body bytes of the final response; false aborts the transfer.
  std::function<bool(const ResponseHead& head, const char* data, std::size_t size)> write;
  // Progress of the streamed body, in bytes sent.
  std::function<void(std::int64_t sent)> uploaded;
  // Set from another thread to end the transfer (checked at least once a second).
  const std::atomic<bool>* cancel = nullptr;
};

struct TransferResult {
  int curlCode = 0;       // CURLE_OK on success
  bool canceled = false;  // ended through TransferRequest::cancel
  bool stalled = false;   // nothing moved for timeoutMs
  bool writeRefused = false;
  long status = 0;  // HTTP status of the final response, 0 without one
  std::int64_t contentLength = -1;
  std::string detail;  // libcurl's own explanation of a failure

  bool Ok() const { return curlCode == 0; }
  // The transport error name of a failed transfer (Ok() false).
  const char* ErrorName() const;
};

TransferResult PerformTransfer(const TransferRequest& request);

// The (code, text) pair a script receives for a transfer that did not end in 200: a failure with an error
// status keeps that status, one without a response is -1; an error status without a failure is
// (status, "ProtocolError"); any other status is (status, "").
struct MappedOutcome {
  int code = kErrException;
  std::string text;
};
MappedOutcome MapOutcome(const TransferResult& result);

}  // namespace CorvaneFramework
