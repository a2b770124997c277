/*
 * Exposes the socket client and the socket side of the network manager to scripts through the
 * binder. Plain members are bound directly, while lambdas adapt the calls that take pointers,
 * shared ownership or moved callbacks. Scripts obtain a client from the factory, which goes
 * through SocketClient::Create and not a constructor.
 */
#include "framework/network/socket/session_bindings.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "bridge/binder.h"
#include "engine/io/binary_reader.h"
#include "framework/core/corvane_manager.h"
#include "framework/network/socket/network_manager.h"
#include "framework/network/socket/socket_client.h"

namespace CorvaneFramework {

// Decode is registered twice under one name, once for a reader and once for a buffer, so the two
// must keep distinct parameter types. Version is readable on an instance and on the class, both
// from the same constant.
void RegisterSessionBindings(bridge::Binder& binder) {
  binder.Class<SocketClient>("CorvaneFramework.SocketClient")
      .Factory([]() { return SocketClient::Create(); })
      .Method("Update", &SocketClient::Update)
      .Method("OnDestroy", &SocketClient::OnDestroy)
      .Method("SetPoolSize", &SocketClient::SetPoolSize)
      .Method("SetPoolExpireTime", &SocketClient::SetPoolExpireTime)
      .Method("Connect", &SocketClient::Connect)
      .Method("SendConnect", &SocketClient::SendConnect)
      .Method("SendMessage", &SocketClient::SendMessage)
      // By pointer: the script's own reader must advance, not a copy of it.
      .Method("Decode",
              [](SocketClient& client, engine::BinaryReader* reader, int32_t dataLen) {
                // The pointer is dereferenced on the next line, so a missing reader has to become
                // an exception first.
                if (!reader) throw std::invalid_argument("Decode failed for 'SocketClient': no reader");
                client.Decode(*reader, dataLen);
              })
      .Method("Decode",
              [](SocketClient& client, ByteBuf* buff, int32_t dataLen) {
                // The same guard for the buffer form, with its own message so a script error shows
                // which argument was missing.
                if (!buff) throw std::invalid_argument("Decode failed for 'SocketClient': no buffer");
                client.Decode(*buff, dataLen);
              })
      .Method("CloseSocket", &SocketClient::CloseSocket)
      .Method("AddEvent", &SocketClient::AddEvent)
      .Method("CheckNetwork", &SocketClient::CheckNetwork)
      .Method("SetOnSocketCallFunc", [](SocketClient& client,
                                        bridge::LuaFunction func) { client.SetOnSocketCallFunc(std::move(func)); })
      .Method("Release", [](SocketClient& client,
                            std::shared_ptr<Network::Cluster::Request> request) { client.Release(request); })
      .Method("SetMaxPackPerFrame", &SocketClient::SetMaxPackPerFrame)
      .Property("Version", [](const SocketClient&) { return SocketClient::Version; })
      .StaticProperty("Version", []() { return SocketClient::Version; });

  // The socket side of the network manager; its HTTP side joins the same class elsewhere.
  binder.Class<NetworkManager, CorvaneManager>("CorvaneFramework.NetworkManager")
      .Method("AddSocketClient", [](NetworkManager& network,
                                    std::shared_ptr<SocketClient> client) { network.AddSocketClient(client); })
      .Method("RemoveSocketClient",
              [](NetworkManager& network, std::shared_ptr<SocketClient> client) {
                // Removes the first matching entry and ignores a client that is not listed. Adding
                // does not look for duplicates, so a client listed twice needs two removals.
                // Taking the pointer by value keeps the client alive until the call ends.
                network.RemoveSocketClient(client);
              })
      .Method("OnDestroy", [](NetworkManager& network) { network.OnDestroy(); });
}

}  // namespace CorvaneFramework
