#pragma once

#include <memory>
#include <string>

#include "bridge/lua_function.h"
#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

class HTTPRequest;
class HTTPDownLoad;
class HTTPUpload;

// Drives the socket clients' per-frame dispatch and hosts the scripts' HTTP operations. Nothing to do at
// creation; the clients join it with the socket client.
class NetworkManager : public CorvaneManager {
 public:
  // ---- HTTP members: defined in framework/network/web/network_manager_http.cpp ----
  // A request whose handler calls `callback` with the HTTPResponse; not started.
  std::shared_ptr<HTTPRequest> CreateHTTPRequest(const std::string& url, const std::string& method,
                                                 bridge::LuaFunction callback, int timeout);
  // The same; with `useHttpDNS` the URL's host is first resolved through startHttpDNS and a non-empty
  // answer becomes the request's proxy on port 80 (or its server address in the direct TLS mode).
  std::shared_ptr<HTTPRequest> CreateHTTPRequest(const std::string& url, const std::string& method,
                                                 bridge::LuaFunction callback, bool useHttpDNS,
                                                 const std::string& aliUrl, int timeout);
  std::shared_ptr<HTTPDownLoad> DownLoadFile(const std::string& url, const std::string& savePath,
                                             bridge::LuaFunction callback, int timeout);
  std::shared_ptr<HTTPDownLoad> CreateDownLoadFileRequest(const std::string& url, const std::string& savePath,
                                                          bridge::LuaFunction callback, int timeout);
  std::shared_ptr<HTTPUpload> UploadFile(const std::string& url, const std::string& fileName,
                                         const std::string& filePath, bridge::LuaFunction callback, int timeout);
  std::shared_ptr<HTTPUpload> CreateUploadFileRequest(const std::string& url, const std::string& fileName,
                                                      const std::string& filePath, bridge::LuaFunction callback,
                                                      int timeout);
  // The address of oldUrl's host from the HTTP name service at aliUrl (cached for the run), or "".
  // Blocks the caller for at most about a second.
  static std::string startHttpDNS(const std::string& oldUrl, const std::string& aliUrl);
  // ---- end of HTTP members ----

 protected:
  void OnDestroy() override;
};

}  // namespace CorvaneFramework
