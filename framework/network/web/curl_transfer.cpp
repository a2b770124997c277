/*
 * Runs one blocking HTTP or HTTPS transfer through libcurl and turns its result into a status code
 * and an error name. PerformTransfer sets up a handle, and libcurl calls back during
 * curl_easy_perform with headers, body, upload reads and progress. The callbacks share one
 * TransferContext, through which they stop the transfer and note the reason in the result.
 * ErrorName and MapOutcome then read those notes together with libcurl's code and the HTTP status.
 */
#include "framework/network/web/curl_transfer.h"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <signal.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "framework/core/string_util.h"

namespace CorvaneFramework {

namespace {

using Clock = std::chrono::steady_clock;

// Lives on PerformTransfer's stack and holds plain pointers, so it is only usable while that call
// runs.
struct TransferContext {
  const TransferRequest* request = nullptr;
  CURL* easy = nullptr;
  ResponseHead head;
  bool headFinal = false;
  TransferResult* result = nullptr;
  // Starts at construction, so time spent without a byte before the first response counts towards
  // a stall.
  Clock::time_point lastMove = Clock::now();
  curl_off_t lastNow = 0;
};

// Header values arrive with their line ending: " text/html\r\n" becomes "text/html", and an
// all-blank text becomes empty.
std::string Trim(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(begin, end - begin));
}

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* context = static_cast<TransferContext*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect or an interim 1xx): only the last one's headers count.
    context->head.headers.clear();
  } else if (std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon, so "Host: a:80" gives "host" and "a:80". A repeated header
    // overwrites the earlier value.
    context->head.headers[StringUtil::Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
  }
  // libcurl aborts the transfer when a callback returns a different count.
  return size * count;
}

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* context = static_cast<TransferContext*>(user);
  const std::size_t bytes = size * count;
  // The headers are complete once body bytes arrive, so the status is fetched here and only once.
  if (!context->headFinal) {
    curl_easy_getinfo(context->easy, CURLINFO_RESPONSE_CODE, &context->head.status);
    context->headFinal = true;
  }
  // Without a sink the body is discarded by claiming that it was consumed.
  if (!context->request->write) return bytes;
  if (!context->request->write(context->head, data, bytes)) {
    // libcurl only sees a write error, so this records that the sink refused.
    context->result->writeRefused = true;
    return CURL_WRITEFUNC_ERROR;
  }
  return bytes;
}

std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* context = static_cast<TransferContext*>(user);
  const std::size_t n = context->request->read(buffer, size * count);
  // SIZE_MAX is the reader's way to abort; 0 ends the upload.
  return n == SIZE_MAX ? CURL_READFUNC_ABORT : n;
}

// libcurl calls this repeatedly even when no data moves, which lets it notice a cancel or a stall.
// A nonzero return aborts the transfer.
int OnProgress(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
  auto* context = static_cast<TransferContext*>(user);
  const TransferRequest& request = *context->request;
  if (request.cancel && request.cancel->load(std::memory_order_relaxed)) {
    context->result->canceled = true;
    return 1;
  }
  const Clock::time_point now = Clock::now();
  // Any change in the sum counts as movement, even a drop when a redirect restarts the counters.
  // With timeoutMs 5000, a sum unchanged for more than 5000 ms is a stall.
  if (dlnow + ulnow != context->lastNow) {
    context->lastNow = dlnow + ulnow;
    context->lastMove = now;
  } else if (request.timeoutMs > 0 &&
             now - context->lastMove > std::chrono::milliseconds(request.timeoutMs)) {
    context->result->stalled = true;
    return 1;
  }
  if (request.uploaded) request.uploaded(ulnow);
  return 0;
}

struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

void EnsureHttpGlobalInit() {
  static std::once_flag once;
  // Concurrent first callers wait here until the setup is complete.
  std::call_once(once, [] {
    // A peer that closes while the direct exchange writes must give an error, not end the process.
    signal(SIGPIPE, SIG_IGN);
    OPENSSL_init_ssl(0, nullptr);
    curl_global_init(CURL_GLOBAL_DEFAULT);
  });
}

std::string TrustOverrideFile() {
  const char* file = std::getenv("SSL_CERT_FILE");
  // An unset variable yields null, from which std::string cannot be built.
  return file ? std::string(file) : std::string();
}

// The match is exact and OnHeader stores names in lower case, so a mixed-case name finds nothing.
// The pointer lasts as long as the entry does.
const std::string* ResponseHead::Find(const std::string& lowerName) const {
  auto it = headers.find(lowerName);
  return it == headers.end() ? nullptr : &it->second;
}

const char* TransferResult::ErrorName() const {
  // Both flags come first because libcurl reports either stop as an abort by callback, which would
  // end as UnknownError below.
  if (canceled) return TransportError::RequestCanceled;
  if (stalled) return TransportError::Timeout;
  switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return TransportError::NameResolutionFailure;
    case CURLE_COULDNT_RESOLVE_PROXY:
      return TransportError::ProxyNameResolutionFailure;
    case CURLE_COULDNT_CONNECT:
      return TransportError::ConnectFailure;
    // Covers both the connect limit and the total limit.
    case CURLE_OPERATION_TIMEDOUT:
      return TransportError::Timeout;
    case CURLE_SEND_ERROR:
      return TransportError::SendFailure;
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
      return TransportError::ReceiveFailure;
    case CURLE_GOT_NOTHING:
      return TransportError::ConnectionClosed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
      return TransportError::TrustFailure;
    case CURLE_SSL_CONNECT_ERROR:
      return TransportError::SecureChannelFailure;
    // The scheme was checked before the transfer, so this is an answer that is not HTTP/1.x.
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_BAD_CONTENT_ENCODING:
      return TransportError::ServerProtocolViolation;
    default:
      return TransportError::UnknownError;
  }
}

// A transfer cut after a 503 keeps 503, while one cut after a 200, or before any status, gives
// kErrException.
MappedOutcome MapOutcome(const TransferResult& result) {
  if (!result.Ok()) {
    // A transfer cut after a success header has no usable status: a 200 beside an error would read as a
    // success to scripts that only look at the code.
    const int code = result.status >= 400 ? static_cast<int>(result.status) : kErrException;
    return {code, result.ErrorName()};
  }
  // libcurl counts a complete 404 answer as a success, so error statuses are picked out here.
  if (result.status >= 400) return {static_cast<int>(result.status), TransportError::ProtocolError};
  return {static_cast<int>(result.status), ""};
}

TransferResult PerformTransfer(const TransferRequest& request) {
  EnsureHttpGlobalInit();
  TransferResult result;
  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  if (!easy) {
    result.curlCode = CURLE_FAILED_INIT;
    result.detail = "no transfer handle";
    return result;
  }
  CURL* h = easy.get();
  TransferContext context;
  context.request = &request;
  context.easy = h;
  context.result = &result;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  // libcurl copies string options, so the ca and host strings below may go out of scope before the
  // transfer runs.
  curl_easy_setopt(h, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  // Keeps libcurl from using signals for timeouts, which matters when transfers run on several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  // Holds redirects to the same two schemes.
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 50L);
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
  // The value 2 requires the certificate to match the host name.
  curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const std::string ca = TrustOverrideFile(); !ca.empty()) {
    curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
    // Clears the default directory, so that only the override file supplies trusted certificates.
    curl_easy_setopt(h, CURLOPT_CAPATH, nullptr);
  }
  if (request.proxy.IsSet()) {
    const std::string host = BracketedHost(request.proxy.host);
    curl_easy_setopt(h, CURLOPT_PROXY, host.c_str());
    curl_easy_setopt(h, CURLOPT_PROXYPORT, static_cast<long>(request.proxy.port));
    curl_easy_setopt(h, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
  } else {
    // An empty proxy switches off the environment's proxy variables as well.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
  }
  // The same value limits the connect here and the time without progress in OnProgress. At 0
  // libcurl's own connect limit applies.
  if (request.timeoutMs > 0)
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.timeoutMs));
  if (request.totalTimeoutMs > 0)
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeoutMs));
  // Progress calls are off by default; without this line neither cancel nor stall detection would
  // work.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &context);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &context);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &context);
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024L);
  curl_easy_setopt(h, CURLOPT_UPLOAD_BUFFERSIZE, 256L * 1024L);

  std::unique_ptr<curl_slist, ListDeleter> headers;
  auto addHeader = [&headers](const std::string& line) {
    // Appending returns the head of the list, so ownership is released and taken again each time.
    headers.reset(curl_slist_append(headers.release(), line.c_str()));
  };
  for (const std::string& line : request.headers) addHeader(line);
  // Removes the "Expect: 100-continue" header, so an upload does not wait for an interim answer.
  addHeader("Expect:");
  // "Content-Type:" with nothing after it removes libcurl's default form type.
  addHeader("Content-Type:" + (request.contentType.empty() ? std::string() : " " + request.contentType));

  const bool streamed = static_cast<bool>(request.read);
  if (request.method == "HEAD") {
    // Tells libcurl not to wait for a body, which a HEAD answer never has.
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (request.method == "POST" || request.body || streamed) {
    curl_easy_setopt(h, CURLOPT_POST, 1L);
    if (streamed) {
      curl_easy_setopt(h, CURLOPT_READFUNCTION, &OnRead);
      curl_easy_setopt(h, CURLOPT_READDATA, &context);
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.uploadLength));
    } else {
      const std::string empty;
      const std::string& body = request.body ? *request.body : empty;
      // The size has to be set before the body is copied; otherwise libcurl measures it as a C
      // string and cuts it at the first zero byte.
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
      curl_easy_setopt(h, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
    // Replaces only the method name: a PUT with a body is sent the POST way but says PUT.
    if (request.method != "POST") curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  } else if (request.method != "GET") {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
  // libcurl does not copy this list, so headers must stay alive until the transfer ends.
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  const CURLcode code = curl_easy_perform(h);
  result.curlCode = code;
  // Read after a failure too, since MapOutcome keeps an error status from a cut transfer.
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  curl_off_t length = -1;
  if (curl_easy_getinfo(h, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK)
    result.contentLength = length;
  // libcurl does not fill the buffer for every error, so its general text for the code stands in.
  if (code != CURLE_OK) result.detail = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
  return result;
}

}  // namespace CorvaneFramework
