#pragma once

#include <memory>
#include <vector>

#include "framework/core/corvane_manager.h"

namespace CorvaneFramework {

class SocketClient;
class SocketRuntime;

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

 protected:
  void OnUpdate() override;

 private:
  std::vector<std::shared_ptr<SocketClient>> clientList;
  std::unique_ptr<SocketRuntime> runtime_;

  // ---- HTTP side ---------------------------------------------------------------------------------------
};

}  // namespace CorvaneFramework
