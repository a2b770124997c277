#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "bridge/lua_function.h"
#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/io/binary_reader.h"
#include "framework/network/socket/cluster_request.h"
#include "framework/network/socket/cluster_response.h"
#include "framework/network/socket/fifo.h"
#include "framework/network/socket/locked_pool.h"
#include "framework/network/socket/socket_tcp.h"

namespace CorvaneFramework {

class NetworkManager;
class NativeManager;
namespace ObjectPool {
class ObjectPoolModule;
}

using ClusterResponsePtr = std::shared_ptr<Network::Cluster::Response>;

// What scripts use to talk to one game server: one connection at a time, two pools (requests and
// responses), two queues (events and responses) and one re-entrant lock over the four. The socket
// runtime's thread fills the queues; the main thread empties them into the callback once per frame.
class SocketClient : public SocketTcpOwner, public std::enable_shared_from_this<SocketClient> {
 public:
  // A C++ callback in place of a script's; the response is null for events.
  using Callback = std::function<void(int32_t code, const ClusterResponsePtr& response)>;
  static constexpr int32_t Version = 1;

  // The managers a client works with; null ones are looked up through the facade.
  struct Managers {
    NetworkManager* network = nullptr;
    NativeManager* native = nullptr;
    ObjectPool::ObjectPoolModule* pools = nullptr;
  };
  // Makes a client and adds it to the network manager's list, as constructing one from a script does.
  static std::shared_ptr<SocketClient> Create();
  static std::shared_ptr<SocketClient> Create(const Managers& managers);
  ~SocketClient() override;
  SocketClient(const SocketClient&) = delete;
  SocketClient& operator=(const SocketClient&) = delete;

  void SetOnSocketCallFunc(bridge::LuaFunction func);
  void SetOnSocketCallback(Callback callback);
  void Connect(const std::string& host, int32_t port);
  void SendConnect(const std::string& host, int32_t port) { Connect(host, port); }
  int32_t SendMessage(int32_t serverType, int32_t serverId, const std::string& command, const std::string& content);
  void Release(const ClusterRequestPtr& request);
  // Decodes one frame of dataLen bytes at buff's reader index into a queued response.
  void Decode(ByteBuf& buff, int32_t dataLen);
  void Decode(engine::BinaryReader& reader, int32_t dataLen);
  void AddEvent(int32_t protoId);
  void Update();
  int32_t CheckNetwork();
  void CloseSocket();
  void SetMaxPackPerFrame(int32_t num);
  void SetPoolSize(int32_t requestPoolSize, int32_t responsePoolSize);
  void SetPoolExpireTime(float expireTime);
  void OnDestroy();

  // For tests and diagnostics: idle objects in each pool, queued items, and what is out of the pools.
  int32_t IdleRequests() const;
  // Requests and responses this client has made (each pool holds what it made, or hands it out).
  int32_t CreatedRequests() const { return createdRequests_.load(); }
  int32_t CreatedResponses() const { return createdResponses_.load(); }
  int32_t IdleResponses() const;
  std::size_t QueuedEvents() const;
  std::size_t QueuedResponses() const;
  const std::string& RequestPoolName() const { return requestPoolName_; }
  const std::string& ResponsePoolName() const { return responsePoolName_; }
  bool IsConnected() const;
  std::shared_ptr<SocketTcp> Connection() const;

  // SocketTcpOwner.
  void OnConnectionEvent(const SocketTcp* from, int32_t code) override;
  std::optional<int32_t> OnConnectionData(const SocketTcp* from, ByteBuf& buff, std::string& error) override;
  void OnRequestDone(const SocketTcp* from, ClusterRequestPtr request) override;
  bool ScheduleTimeout(float seconds, std::function<void()> action) override;

 private:
  struct Handler {
    bridge::LuaFunction lua;
    Callback native;
  };
  SocketClient();
  void Init(const Managers& managers);
  std::string NetworkName();
  // Under the lock.
  void DecodeLocked(ByteBuf& buff, int32_t dataLen);
  ClusterResponsePtr AcquireResponse();
  void ReturnResponse(ClusterResponsePtr response);
  void Call(const Handler& handler, int32_t code, const ClusterResponsePtr& response);

  static inline std::atomic<int32_t> clientCounter{0};

  std::shared_ptr<std::recursive_mutex> m_lockObj = std::make_shared<std::recursive_mutex>();
  std::shared_ptr<const Handler> onSocketCallFunc;
  std::shared_ptr<SocketTcp> socket;
  Fifo<ClusterResponsePtr> responseQueue;
  Fifo<int32_t> eventQueue;
  engine::Handle<engine::Component> nativeMgr;
  engine::Handle<engine::Component> networkMgr;
  std::shared_ptr<LockedListPool<ClusterRequestPtr>> requestObjectPool;
  std::shared_ptr<LockedListPool<ClusterResponsePtr>> responseObjectPool;
  std::string requestPoolName_, responsePoolName_;
  ObjectPool::ObjectPoolModule* poolModule_ = nullptr;
  engine::Handle<engine::Component> poolManager_;
  int32_t maxPackPerFrame = 10;
  // Bumped by whatever ends a running dispatch (a new connection, OnDestroy).
  uint64_t generation_ = 0;
  bool destroyed_ = false;
  std::atomic<int32_t> createdRequests_{0}, createdResponses_{0};
  // Content buffers of responses that came back, for the next decodes: with them a steady stream of
  // responses takes nothing from the shared pool, whose few idle buffers a burst would exhaust.
  std::vector<ByteBufPtr> spareContent_;
};

}  // namespace CorvaneFramework
