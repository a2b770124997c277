#pragma once

#include <memory>
#include <string>
#include <vector>

#include "bridge/lua_function.h"
#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

class SocketClient;
class SocketRuntime;
class HTTPRequest;
class HTTPDownLoad;
class HTTPUpload;

// Drives the socket clients' per-frame dispatch and hosts the scripts' HTTP operations.
class NetworkManager : public CorvaneManager {
 public:
  NetworkManager();
  ~NetworkManager() override;

  // ---- Socket side -------------------------------------------------------------------------------------
  // Clients add themselves when made; only scripts remove them. The list holds its clients, so a client
  // whose script value was collected is still updated until a script removes it.
  void AddSocketClient(const std::shared_ptr<SocketClient>& client);
  void RemoveSocketClient(const std::shared_ptr<SocketClient>& client);
  const std::vector<std::shared_ptr<SocketClient>>& SocketClients() const { return clientList; }
  // Disposes every client in list order, clears the list and stops the socket runtime; a later connect
  // starts a new one.
  void OnDestroy() override;
  // The socket runtime, started on first use.
  SocketRuntime& Runtime();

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
                                         const std::string& filePath, bridge::LuaFunction callback,
                                         int timeout);
  std::shared_ptr<HTTPUpload> CreateUploadFileRequest(const std::string& url, const std::string& fileName,
                                                      const std::string& filePath,
                                                      bridge::LuaFunction callback, int timeout);
  // The address of oldUrl's host from the HTTP name service at aliUrl (cached for the run), or "".
  // Blocks the caller for at most about a second.
  static std::string startHttpDNS(const std::string& oldUrl, const std::string& aliUrl);
  // ---- end of HTTP members ----

 protected:
  void OnUpdate() override;

 private:
  std::vector<std::shared_ptr<SocketClient>> clientList;
  std::unique_ptr<SocketRuntime> runtime_;
};

}  // namespace CorvaneFramework
