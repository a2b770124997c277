#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "framework/core/async_task.h"
#include "framework/network/web/http_response.h"
#include "framework/network/web/http_rules.h"

namespace CorvaneFramework {

// An asynchronous HTTP request: configured on the main thread, run on a thread of its own, its one
// HTTPResponse handed to the completion handler on the main thread. A plain https URL with a proxy set
// runs as the direct TLS exchange to that address on port 443 (the address came from name resolution over
// HTTP); everything else goes through the HTTP client.
class HTTPRequest : public AsyncTask {
 public:
  static constexpr int ERR_EXCEPTION = kErrException;
  using Callback = std::function<void(std::shared_ptr<HTTPResponse>)>;

  // The method is upper-cased.
  HTTPRequest(std::string url, std::string method, int timeout, Callback callback);
  ~HTTPRequest() override;

  // Appends `data` as it is, after "&" when the body is not empty.
  void SetPostData(const std::string& data);
  // Appends key=UrlEncode(value), after "&" when the body is not empty.
  void AddPostData(const std::string& key, const std::string& value);
  void SetProxy(const std::string& ip, int port);
  void SetContentType(const std::string& contentType);

  // Main thread. Raises "Start failed for '<url>': <reason>" for a URL that is not absolute http or https;
  // every later failure comes through the handler. A second Start while the request runs is refused with
  // a warning.
  void Start();
  void Run() override;
  void RunHttpsProxy();
  // Aborts a running normal-mode request within about a second; it completes with (-1, "RequestCanceled").
  void Close() override;

  const std::string& Url() const { return url_; }
  const std::string& Method() const { return method_; }
  Proxy GetProxy() const;
  bool IsDirectMode() const { return direct_.load(); }
  std::string PostBody() const;

 private:
  // Posts the outcome to the main thread with the handler taken out of the request, so the handler (a
  // Lua reference) is released there. Completes once: later calls find no handler.
  void CallBack(std::shared_ptr<HTTPResponse> response);

  const std::string url_;
  const std::string method_;
  const int timeout_;
  mutable std::mutex lock_;  // guards callback_, postBuilder_, contentType_, proxy_
  Callback callback_;
  std::string postBuilder_;
  std::string contentType_;
  Proxy proxy_;
  std::atomic<bool> direct_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> cancel_{false};
};

}  // namespace CorvaneFramework
