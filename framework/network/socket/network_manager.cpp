#include "framework/network/socket/network_manager.h"

#include <algorithm>

#include "framework/log/log.h"
#include "framework/network/socket/socket_client.h"
#include "framework/network/socket/socket_runtime.h"

namespace CorvaneFramework {

NetworkManager::NetworkManager() {
  clientList.reserve(2);
}

NetworkManager::~NetworkManager() {
  if (runtime_) runtime_->Stop();
}

void NetworkManager::AddSocketClient(const std::shared_ptr<SocketClient>& client) {
  if (client) clientList.push_back(client);
}

void NetworkManager::RemoveSocketClient(const std::shared_ptr<SocketClient>& client) {
  auto found = std::find(clientList.begin(), clientList.end(), client);
  if (found != clientList.end()) clientList.erase(found);
}

SocketRuntime& NetworkManager::Runtime() {
  if (!runtime_ || runtime_->Stopped()) runtime_ = std::make_unique<SocketRuntime>();
  return *runtime_;
}

void NetworkManager::OnUpdate() {
  // By index, reading the size each time: a callback may make a client (which joins the list) or remove
  // one.
  for (std::size_t i = 0; i < clientList.size(); ++i) {
    std::shared_ptr<SocketClient> client = clientList[i];
    client->Update();
  }
}

void NetworkManager::OnDestroy() {
  // A copy: a client's clean-up must not change the list being walked.
  const std::vector<std::shared_ptr<SocketClient>> clients = clientList;
  for (const auto& client : clients) client->OnDestroy();
  clientList.clear();
  if (runtime_) runtime_->Stop();
  Log::info("~NetworkManager was destroy");
}

}  // namespace CorvaneFramework
