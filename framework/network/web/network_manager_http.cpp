// NetworkManager's HTTP members: the scripts' way to make requests, downloads and uploads, and name
// resolution over HTTP.
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "framework/log/log.h"
#include "framework/network/socket/network_manager.h"
#include "framework/network/web/curl_transfer.h"
#include "framework/network/web/http_download.h"
#include "framework/network/web/http_request.h"
#include "framework/network/web/http_upload.h"
#include "framework/network/web/lua_handlers.h"

namespace CorvaneFramework {

namespace {

// Host (with ":port" when the URL has one) -> address; filled for the rest of the run, never refreshed.
struct HostsTable {
  // Guards `hosts`. It is held for a lookup or an insert, not during the request to the name
  // service.
  std::mutex lock;
  std::map<std::string, std::string> hosts;
};
HostsTable& Hosts() {
  // Allocated once and never deleted, so a thread still running while the process exits cannot
  // meet a destroyed table.
  static HostsTable* table = new HostsTable();
  return *table;
}

// The third "/"-separated field of the URL: "http://host:8080/x" -> "host:8080".
std::string HostField(const std::string& url) {
  std::size_t start = 0;
  for (int field = 0; field < 2; ++field) {
    start = url.find('/', start);
    if (start == std::string::npos) return "";
    ++start;
  }
  const std::size_t end = url.find('/', start);
  return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Asks the service with one short GET whose URL is `aliUrl` with the host appended. An empty
// result means the service knows no address; everything else that goes wrong is thrown, and
// startHttpDNS turns it into a log entry.
std::string AskNameService(const std::string& aliUrl, const std::string& host) {
  std::string body;
  TransferRequest request;
  request.url = aliUrl + host;
  request.contentType = "text/html;charset=UTF-8";
  request.timeoutMs = 1000;
  request.totalTimeoutMs = 1000;
  request.write = [&body](const ResponseHead&, const char* data, std::size_t size) {
    // Caps the answer at 64 KiB. A chunk that would pass the limit is refused whole, so `body`
    // never grows beyond it.
    if (body.size() + size > 64 * 1024) return false;
    body.append(data, size);
    return true;
  };
  const TransferResult result = PerformTransfer(request);
  if (!result.Ok()) throw std::runtime_error(std::string(result.ErrorName()) + ": " + result.detail);
  if (result.status != 200)
    throw std::runtime_error("the name service answered " + std::to_string(result.status));
  // Malformed JSON throws here and takes the same way out as the explicit errors.
  const nlohmann::json answer = nlohmann::json::parse(body);
  if (!answer.is_object() || !answer.contains("ips") || !answer["ips"].is_array()) {
    throw std::runtime_error("the answer has no \"ips\" array");
  }
  const nlohmann::json& ips = answer["ips"];
  // An empty array is a valid answer and not an error. The type check below needs at least one
  // element.
  if (ips.empty()) return "";
  if (!ips[0].is_string()) throw std::runtime_error("the first of \"ips\" is not a text");
  const std::string ip = ips[0].get<std::string>();
  // Only an address is used: a name here would make the service choose which host gets the request.
  if (!IsIpLiteral(ip)) throw std::runtime_error("'" + ip + "' is not an IP address");
  return ip;
}

}  // namespace

// Returns the address for the URL's host, from the table or from the service, and an empty text
// when there is none. It blocks the caller during a request to the service, and exceptions derived
// from std::exception do not leave it once the lookup has begun.
std::string NetworkManager::startHttpDNS(const std::string& oldUrl, const std::string& aliUrl) {
  if (aliUrl.empty()) return "";
  const std::string host = HostField(oldUrl);
  if (host.empty()) {
    Log::errorFormat("请求发生了异常：{0}", "no host in '" + oldUrl + "'");
    return "";
  }
  HostsTable& table = Hosts();
  {
    // The inner block releases the lock before the network request, so a slow service does not
    // hold up lookups of other hosts. Two threads that miss the same host may therefore both ask,
    // and the later answer replaces the earlier one.
    std::lock_guard lock(table.lock);
    if (auto it = table.hosts.find(host); it != table.hosts.end()) {
      Log::debugFormat("已经缓存了域名对应的ip, 域名：{0}，ip：{1}", host, it->second);
      return it->second;
    }
  }
  Log::debugFormat("没有缓存域名对应的ip, 域名：{0}", host);
  try {
    const std::string ip = AskNameService(aliUrl, host);
    if (ip.empty()) {
      Log::debugFormat("没有获取到需要的ip, 域名：{0}", host);
      return "";
    }
    std::lock_guard lock(table.lock);
    // Only a found address is stored. After a failure or an empty answer the next call asks again.
    table.hosts[host] = ip;
    return ip;
  } catch (const std::exception& e) {
    Log::errorFormat("请求发生了异常：{0}", std::string(e.what()));
    return "";
  }
}

std::shared_ptr<HTTPRequest> NetworkManager::CreateHTTPRequest(const std::string& url,
                                                               const std::string& method,
                                                               bridge::LuaFunction callback, int timeout) {
  // The returned request has not been started, so the caller can still add post data, a content
  // type or a proxy.
  EnsureHttpGlobalInit();
  return std::make_shared<HTTPRequest>(url, method, timeout, LuaResponseHandler(std::move(callback)));
}

std::shared_ptr<HTTPRequest> NetworkManager::CreateHTTPRequest(const std::string& url,
                                                               const std::string& method,
                                                               bridge::LuaFunction callback, bool useHttpDNS,
                                                               const std::string& aliUrl, int timeout) {
  // The int as fourth argument selects the overload above, which builds the request without any
  // lookup.
  auto request = CreateHTTPRequest(url, method, std::move(callback), timeout);
  if (useHttpDNS) {
    // Runs on the calling thread before the request is returned, so a host not yet in the table
    // delays the caller.
    const std::string ip = startHttpDNS(url, aliUrl);
    Log::infoFormat("HttpDNS, url:{0}, ip:{1}", url, ip);
    // The address is set as a proxy on port 80 and the request keeps its original URL. When the
    // lookup gave nothing, the request simply goes out without this proxy.
    if (!ip.empty()) request->SetProxy(ip, 80);
  }
  return request;
}

std::shared_ptr<HTTPDownLoad> NetworkManager::CreateDownLoadFileRequest(const std::string& url,
                                                                        const std::string& savePath,
                                                                        bridge::LuaFunction callback,
                                                                        int timeout) {
  // The task is only created here; DownLoadFile is the variant that also starts it.
  EnsureHttpGlobalInit();
  return std::make_shared<HTTPDownLoad>(url, savePath, timeout, LuaPlainHandler(std::move(callback)));
}

std::shared_ptr<HTTPDownLoad> NetworkManager::DownLoadFile(const std::string& url,
                                                           const std::string& savePath,
                                                           bridge::LuaFunction callback, int timeout) {
  // The task is started before the caller sees it. A caller that must set a proxy first uses
  // CreateDownLoadFileRequest and starts the task itself.
  auto task = CreateDownLoadFileRequest(url, savePath, std::move(callback), timeout);
  task->Start();
  return task;
}

std::shared_ptr<HTTPUpload> NetworkManager::CreateUploadFileRequest(const std::string& url,
                                                                    const std::string& fileName,
                                                                    const std::string& filePath,
                                                                    bridge::LuaFunction callback,
                                                                    int timeout) {
  // Extra form fields or a proxy can be set on the returned task before its Start.
  EnsureHttpGlobalInit();
  return std::make_shared<HTTPUpload>(url, fileName, filePath, timeout, LuaPlainHandler(std::move(callback)));
}

std::shared_ptr<HTTPUpload> NetworkManager::UploadFile(const std::string& url, const std::string& fileName,
                                                       const std::string& filePath,
                                                       bridge::LuaFunction callback, int timeout) {
  // Started at once, as in DownLoadFile, so form fields that must be part of the upload call for
  // CreateUploadFileRequest instead.
  auto task = CreateUploadFileRequest(url, fileName, filePath, std::move(callback), timeout);
  task->Start();
  return task;
}

}  // namespace CorvaneFramework
