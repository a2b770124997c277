/*
 * Carries a request from Start to a handler on the main thread. Start checks the URL, picks the
 * mode and queues the object as a task; Run then performs either a normal transfer or the direct
 * TLS exchange and passes the outcome to CallBack. The setters and the task share the body,
 * content type, proxy and handler under lock_, while the running, cancel and mode flags are
 * atomics. Settings must be in place before Start: the mode is fixed there, and the rest is copied
 * once the task runs.
 */
#include "framework/network/web/http_request.h"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "framework/core/multi_thread_manager.h"
#include "framework/log/log.h"
#include "framework/network/web/curl_transfer.h"
#include "framework/network/web/direct_tls_exchange.h"

namespace CorvaneFramework {

namespace {

// "post" becomes "POST"; Run compares the method with upper-case names only. The lambda takes
// unsigned char because toupper is undefined for negative char values.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

HTTPRequest::HTTPRequest(std::string url, std::string method, int timeout, Callback callback)
    : url_(std::move(url)),
      method_(Upper(std::move(method))),
      timeout_(timeout),
      callback_(std::move(callback)) {}

HTTPRequest::~HTTPRequest() = default;

void HTTPRequest::SetPostData(const std::string& data) {
  std::lock_guard lock(lock_);
  if (!postBuilder_.empty()) postBuilder_ += '&';
  postBuilder_ += data;
}

// The key goes in unencoded. After SetPostData("a=1"), adding "b" with "x y" gives
// "a=1&b=%78%20%79".
void HTTPRequest::AddPostData(const std::string& key, const std::string& value) {
  std::lock_guard lock(lock_);
  if (!postBuilder_.empty()) postBuilder_ += '&';
  postBuilder_ += key + "=" + UrlEncode(value);
}

void HTTPRequest::SetProxy(const std::string& ip, int port) {
  std::lock_guard lock(lock_);
  proxy_ = {ip, port};
}

void HTTPRequest::SetContentType(const std::string& contentType) {
  std::lock_guard lock(lock_);
  contentType_ = contentType;
}

Proxy HTTPRequest::GetProxy() const {
  std::lock_guard lock(lock_);
  return proxy_;
}

std::string HTTPRequest::PostBody() const {
  std::lock_guard lock(lock_);
  return postBuilder_;
}

void HTTPRequest::Start() {
  if (running_.load()) {
    Log::warn("Start refused for '" + url_ + "': the request is already running");
    return;
  }
  if (const std::string problem = UrlProblem(url_); !problem.empty()) {
    throw std::runtime_error("Start failed for '" + url_ + "': " + problem);
  }
  // Exactly the lower-case scheme: only such URLs were ever sent the direct way.
  direct_ = url_.starts_with("https") && GetProxy().IsSet();
  // Done before the task is queued, so no transfer of this request can begin ahead of the set-up.
  EnsureHttpGlobalInit();
  running_ = true;
  // Reset before queuing, so a Close that comes while the task waits still counts; a Close made
  // before Start is forgotten.
  cancel_ = false;
  try {
    // The shared pointer given to the task keeps the request alive, so the object must itself be
    // owned by a shared_ptr.
    MultiThreadManager::AddAsyncTask(std::static_pointer_cast<HTTPRequest>(shared_from_this()));
  } catch (const std::exception& e) {
    // Run will not happen for a task that was not queued, so its flag is cleared here and the
    // failure goes to the handler.
    running_ = false;
    CallBack(std::make_shared<HTTPResponse>(ERR_EXCEPTION, std::string(e.what())));
  }
}

void HTTPRequest::Run() {
  // Clears the flag on every way out, exceptions included; otherwise later Starts would be
  // refused.
  struct Done {
    std::atomic<bool>& running;
    ~Done() { running = false; }
  } done{running_};
  if (direct_.load()) {
    RunHttpsProxy();
    return;
  }
  // Copies are taken so that the lock is not held during the transfer, which would block the
  // setters and CallBack.
  std::string body, contentType;
  Proxy proxy;
  {
    std::lock_guard lock(lock_);
    body = postBuilder_;
    contentType = contentType_;
    proxy = proxy_;
  }
  try {
    std::vector<std::uint8_t> bytes;
    TransferRequest request;
    request.url = url_;
    request.method = method_;
    request.timeoutMs = timeout_;
    request.proxy = proxy;
    request.contentType = contentType;
    // The request holds only pointers to body and cancel_, and the writer a reference to bytes, so
    // all three must outlive PerformTransfer.
    if (method_ == "POST" && !body.empty()) request.body = &body;
    request.cancel = &cancel_;
    request.write = [&bytes](const ResponseHead& head, const char* data, std::size_t size) {
      // Only a success keeps its body; error pages are not handed on.
      if (head.status == 200) bytes.insert(bytes.end(), data, data + size);
      return true;
    };
    const TransferResult result = PerformTransfer(request);
    if (result.Ok() && result.status == 200) {
      // A HEAD has no body, so its length travels as text in the response's error field: 1024
      // arrives as "1024".
      if (method_ == "HEAD") {
        CallBack(std::make_shared<HTTPResponse>(200, std::to_string(result.contentLength)));
      } else {
        CallBack(std::make_shared<HTTPResponse>(200, std::move(bytes)));
      }
      return;
    }
    // Reached by failed transfers and by every status other than 200, a 204 included.
    const MappedOutcome outcome = MapOutcome(result);
    CallBack(std::make_shared<HTTPResponse>(outcome.code, outcome.text));
  } catch (const std::exception& e) {
    CallBack(std::make_shared<HTTPResponse>(ERR_EXCEPTION, std::string(e.what())));
  }
}

// Connects to the proxy's host on kDirectTlsPort, whatever port SetProxy was given. The reply text
// lands in the response's error field, and cancel_ is not consulted.
void HTTPRequest::RunHttpsProxy() {
  std::string body;
  Proxy proxy;
  {
    std::lock_guard lock(lock_);
    if (method_ == "POST") body = postBuilder_;
    proxy = proxy_;
  }
  const DirectExchangeResult result =
      DirectTlsExchange(url_, proxy.host, kDirectTlsPort, method_, body, timeout_);
  CallBack(std::make_shared<HTTPResponse>(result.status, result.text));
}

void HTTPRequest::Close() {
  cancel_ = true;
}

void HTTPRequest::CallBack(std::shared_ptr<HTTPResponse> response) {
  Callback callback;
  {
    std::lock_guard lock(lock_);
    callback = std::move(callback_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly; a second
    // call then stops at the test below.
    callback_ = nullptr;
  }
  if (!callback) return;
  // Copies of the action share one handler through the shared_ptr instead of each copying it.
  MultiThreadManager::RunOnMainThread(
      [callback = std::make_shared<Callback>(std::move(callback)), response = std::move(response)] {
        // Taken out before the call, so the handler is released here on the main thread even when it
        // throws, and never by whichever thread drops the last copy of this action.
        Callback handler = std::move(*callback);
        handler(response);
      });
}

}  // namespace CorvaneFramework
