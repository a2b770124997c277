/*
 * Carries messages between one server connection and a callback, by way of pooled objects and two
 * queues. On the receiving side OnConnectionData cuts frames into responses and OnConnectionEvent
 * adds codes; Update later hands the events and then a limited number of responses to the
 * callback, and gives each response back. On the sending side SendMessage fills a pooled request,
 * which returns through OnRequestDone. This work runs under one recursive lock, so a callback may
 * call into the client again. A change of `generation_` or `destroyed_` ends a running dispatch.
 */
#include "framework/network/socket/socket_client.h"

#include <stdexcept>

#include "engine/core/engine.h"
#include "engine/host/host.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/manager_name.h"
#include "framework/core/timer_manager.h"
#include "framework/log/log.h"
#include "framework/native/native_manager.h"
#include "framework/network/socket/frame_cutter.h"
#include "framework/network/socket/frame_format.h"
#include "framework/network/socket/network_manager.h"
#include "framework/network/socket/protocal.h"
#include "framework/resource/pool/manager/object_pool_manager.h"

namespace CorvaneFramework {

namespace {
using Network::Cluster::Request;
using Network::Cluster::Response;

// A manager given by the caller wins over the facade's. The result can still be null, so callers
// have to allow for that.
template <class T>
T* Lookup(T* given, const char* name) {
  return given ? given : CorvaneAppFacade::Instance().GetManager<T>(name);
}

// An idle object of the pool, or a new `Made` put into it when it has none (counted in `created`).
template <class Made, class V>
V AcquireOrAdd(LockedListPool<V>& pool, std::atomic<int32_t>& created) {
  // The new object goes through the pool and not straight to the caller, so the pool has handed
  // out whatever is later returned to it. Callers hold the client's lock, which the pools share,
  // so no other thread can take the object between Put and Acquire.
  V value = pool.Acquire();
  if (!value) {
    pool.Put(std::make_shared<Made>());
    ++created;
    value = pool.Acquire();
  }
  return value;
}
}  // namespace

SocketClient::SocketClient() = default;

SocketClient::~SocketClient() {
  if (socket) socket->Dispose();
}

std::shared_ptr<SocketClient> SocketClient::Create() {
  return Create(Managers{});
}

// Two steps are needed because Init calls shared_from_this, which throws until a shared pointer
// owns the object; the constructor could not do that work. Plain `new` is used because make_shared
// cannot reach the private constructor.
std::shared_ptr<SocketClient> SocketClient::Create(const Managers& managers) {
  std::shared_ptr<SocketClient> client(new SocketClient());
  client->Init(managers);
  return client;
}

void SocketClient::Init(const Managers& given) {
  NativeManager* native = Lookup(given.native, ManagerName::Native);
  NetworkManager* network = Lookup(given.network, ManagerName::Network);
  ObjectPoolManager* poolManager =
      given.pools ? nullptr : CorvaneAppFacade::Instance().GetManager<ObjectPoolManager>(ManagerName::ObjectPool);
  nativeMgr = engine::Handle<engine::Component>(native);
  networkMgr = engine::Handle<engine::Component>(network);
  poolManager_ = engine::Handle<engine::Component>(poolManager);
  poolModule_ = given.pools ? given.pools : (poolManager ? poolManager->ObjectPoolModule() : nullptr);
  if (network) network->AddSocketClient(shared_from_this());

  // The counter moves twice per client, so the first one made gets request-pool-0 and
  // response-pool-1, the second request-pool-2 and response-pool-3.
  requestPoolName_ = "request-pool-" + std::to_string(clientCounter++);
  responsePoolName_ = "response-pool-" + std::to_string(clientCounter++);
  // With or without a pool module the pools get the same sizes and the client's own lock, so the
  // rest of the class need not know which way they were made.
  if (poolModule_) {
    requestObjectPool =
        poolModule_->CreateCustomObjectPool<LockedListPool<ClusterRequestPtr>>(requestPoolName_, 2, m_lockObj);
    responseObjectPool =
        poolModule_->CreateCustomObjectPool<LockedListPool<ClusterResponsePtr>>(responsePoolName_, 10, m_lockObj);
  } else {
    requestObjectPool = std::make_shared<LockedListPool<ClusterRequestPtr>>(requestPoolName_, nullptr, 2, m_lockObj);
    responseObjectPool =
        std::make_shared<LockedListPool<ClusterResponsePtr>>(responsePoolName_, nullptr, 10, m_lockObj);
  }
}

// Tells two cases apart: a native manager that has no name to give yields an empty string, a
// manager that is gone yields the fixed word below.
std::string SocketClient::NetworkName() {
  if (auto* native = static_cast<NativeManager*>(nativeMgr.Get())) return native->NetworkName().value_or("");
  return "unknow";
}

void SocketClient::SetOnSocketCallFunc(bridge::LuaFunction func) {
  // A function that is no longer alive clears the callback. Both setters write the same pointer,
  // so the last one called wins, be it a script's or a C++ one.
  std::lock_guard lock(*m_lockObj);
  // Replacing the pointer drops the old reference (unless a running dispatch still holds it for its call).
  onSocketCallFunc = func.IsAlive() ? std::make_shared<const Handler>(Handler{std::move(func), nullptr}) : nullptr;
}

void SocketClient::SetOnSocketCallback(Callback callback) {
  std::lock_guard lock(*m_lockObj);
  onSocketCallFunc = callback ? std::make_shared<const Handler>(Handler{{}, std::move(callback)}) : nullptr;
}

// Replaces the current connection with a new one; throws before touching the old one when the
// network manager is gone.
void SocketClient::Connect(const std::string& host, int32_t port) {
  auto* network = static_cast<NetworkManager*>(networkMgr.Get());
  if (!network) throw std::runtime_error("Connect failed for '" + host + "': the network manager is gone");
  std::shared_ptr<SocketTcp> old;
  std::shared_ptr<SocketTcp> fresh;
  {
    std::lock_guard lock(*m_lockObj);
    // If a callback run by Update calls Connect, this makes that Update stop after the current
    // item; what is still queued waits for the next one.
    ++generation_;
    // Let go first, under the lock, so that nothing the old connection still reports is taken.
    old = std::move(socket);
    socket.reset();
    if (old) old->Dispose();
    // The connection gets only a weak pointer to its owner; a shared one would form a cycle with
    // `socket`.
    fresh = SocketTcp::Create(network->Runtime(), NetworkName(), weak_from_this());
    socket = fresh;
  }
  // Started only once `socket` points at it, because reports from any other connection are
  // ignored.
  fresh->ConnectServer(host, port, false);
}

int32_t SocketClient::SendMessage(int32_t serverType, int32_t serverId, const std::string& command,
                                  const std::string& content) {
  std::lock_guard lock(*m_lockObj);
  // The result is -1 when there is no connection or the client was destroyed; no request is taken
  // from the pool then.
  if (!socket || destroyed_) return -1;
  ClusterRequestPtr request = AcquireOrAdd<Request>(*requestObjectPool, createdRequests_);
  try {
    request->Initialize(serverType, serverId, command, content);
  } catch (...) {
    requestObjectPool->Return(request);
    throw;
  }
  // Read before the request is handed over, since it may be reset or reused once it is back in the
  // pool. A request the connection refuses is returned at once, and the caller gets the id either
  // way.
  const int32_t requestId = request->GetRequestId();
  if (!socket->SendMessage(request)) requestObjectPool->Return(request);
  return requestId;
}

void SocketClient::Release(const ClusterRequestPtr& request) {
  if (!request) return;
  std::lock_guard lock(*m_lockObj);
  // The pools are gone after OnDestroy, so a request that finishes late is only reset.
  if (destroyed_) {
    request->Reset();
    return;
  }
  // An idle request given back again is ignored.
  requestObjectPool->ReturnOnce(request);
}

ClusterResponsePtr SocketClient::AcquireResponse() {
  return AcquireOrAdd<Response>(*responseObjectPool, createdResponses_);
}

// Callers must move their pointer in: the use count below then is 1 unless somebody else kept the
// response. A copied argument would count as a second holder, and the response would leave the
// pool for no reason.
void SocketClient::ReturnResponse(ClusterResponsePtr response) {
  if (destroyed_) {
    response->Reset();
    return;
  }
  // Still held elsewhere (a script kept it): it leaves the pool, so the socket runtime never decodes into
  // an object a script may still read. The script sees it reset.
  if (response.use_count() > 1) {
    response->Reset();
    return;
  }
  if (ByteBufPtr content = response->TakeContentBuffer()) {
    constexpr std::size_t kMostSpare = 256;
    constexpr int32_t kLargestSpare = 1 << 20;
    // The two limits cap the spares at 256 buffers of 1048576 bytes, 256 MiB in all. A larger
    // buffer, or one too many, is released.
    if (spareContent_.size() < kMostSpare && content->Capacity() <= kLargestSpare) {
      spareContent_.push_back(std::move(content));
    } else {
      content->Release();
    }
  }
  responseObjectPool->Return(response);
}

void SocketClient::DecodeLocked(ByteBuf& buff, int32_t dataLen) {
  ClusterResponsePtr response = AcquireResponse();
  ByteBufPtr content;
  // Takes the spare that came back last. With none left `content` stays null and is passed on like
  // that.
  if (!spareContent_.empty()) {
    content = std::move(spareContent_.back());
    spareContent_.pop_back();
  }
  try {
    response->Initialize(buff, dataLen, std::move(content));
  } catch (...) {
    responseObjectPool->Return(response);
    throw;
  }
  // Queued only after decoding succeeded, so Update does not meet a half-filled response; on
  // failure it went back to the pool above.
  responseQueue.push_back(std::move(response));
}

void SocketClient::Decode(ByteBuf& buff, int32_t dataLen) {
  std::lock_guard lock(*m_lockObj);
  if (destroyed_) throw std::runtime_error("Decode failed for 'SocketClient': the client was destroyed");
  DecodeLocked(buff, dataLen);
}

// Unlike the ByteBuf form this one does not draw on the spare content buffers. Failure is handled
// the same way: the response returns to its pool and the exception goes on to the caller.
void SocketClient::Decode(engine::BinaryReader& reader, int32_t dataLen) {
  std::lock_guard lock(*m_lockObj);
  if (destroyed_) throw std::runtime_error("Decode failed for 'SocketClient': the client was destroyed");
  ClusterResponsePtr response = AcquireResponse();
  try {
    response->Initialize(reader, dataLen);
  } catch (...) {
    responseObjectPool->Return(response);
    throw;
  }
  responseQueue.push_back(std::move(response));
}

void SocketClient::AddEvent(int32_t protoId) {
  std::lock_guard lock(*m_lockObj);
  eventQueue.push_back(protoId);
}

void SocketClient::OnConnectionEvent(const SocketTcp* from, int32_t code) {
  std::lock_guard lock(*m_lockObj);
  // Drops late reports of a connection that was replaced or closed. `from` is only compared, not
  // dereferenced, and the lock keeps Connect from swapping `socket` between the test and the push.
  if (from != socket.get()) return;
  eventQueue.push_back(code);
}

// Gives the size for the next receive, or no value with `error` filled in when the connection is
// stale or a frame length is malformed. The lock is held over the whole cut, so a Connect on
// another thread cannot fall between two frames of one buffer.
std::optional<int32_t> SocketClient::OnConnectionData(const SocketTcp* from, ByteBuf& buff, std::string& error) {
  std::lock_guard lock(*m_lockObj);
  if (from != socket.get() || destroyed_) {
    error = "the connection was let go";
    return std::nullopt;
  }
  const Network::FrameCut cut = Network::CutFrames(buff, Network::kClusterFormat.responseHeader,
                                                   [this](ByteBuf& b, int32_t length) { DecodeLocked(b, length); });
  // Frames already queued before the malformed one are not taken back; Update still delivers them.
  if (cut.malformedLength) {
    error = "frame length " + std::to_string(*cut.malformedLength) + " is shorter than the " +
            std::to_string(Network::kClusterFormat.responseHeader) + "-byte header";
    return std::nullopt;
  }
  return cut.nextReceiveSize;
}

// The sender does not matter here: the pool belongs to the client, so a request comes back even if
// its connection has been replaced since.
void SocketClient::OnRequestDone(const SocketTcp* /*from*/, ClusterRequestPtr request) {
  Release(request);
}

bool SocketClient::ScheduleTimeout(float seconds, std::function<void()> action) {
  auto* timer = CorvaneAppFacade::Instance().GetManager<TimerManager>(ManagerName::Timer);
  // Without a timer manager the action is dropped, and false tells the caller that it will not
  // run.
  if (!timer) return false;
  timer->AddTask(std::move(action), seconds);
  return true;
}

// For an event a script's function gets the code alone, while a C++ callback gets a null response
// with it.
void SocketClient::Call(const Handler& handler, int32_t code, const ClusterResponsePtr& response) {
  if (handler.native) {
    handler.native(code, response);
  } else if (response) {
    handler.lua.Call(code, response);
  } else {
    handler.lua.Call(code);
  }
}

void SocketClient::Update() {
  if (!onSocketCallFunc) return;
  std::lock_guard lock(*m_lockObj);
  // Compared after each callback, since a callback may connect anew or destroy the client while
  // the recursive lock lets it in.
  const uint64_t generation = generation_;
  while (!eventQueue.empty()) {
    // Read again before each item: a callback that removes itself leaves the rest queued.
    std::shared_ptr<const Handler> handler = onSocketCallFunc;
    if (!handler) return;
    const int32_t code = eventQueue.front();
    // Removed before the call, so an event whose callback throws is not delivered again.
    eventQueue.pop_front();
    Call(*handler, code, nullptr);
    if (generation != generation_ || destroyed_) return;
  }
  // Events are drained completely, responses only up to the limit: with the default of 10, 25
  // queued responses take three updates of 10, 10 and 5. The limit is read on each pass, so a
  // callback can change it for the running loop.
  for (int32_t n = 0; n < maxPackPerFrame && !responseQueue.empty(); ++n) {
    std::shared_ptr<const Handler> handler = onSocketCallFunc;
    if (!handler) return;
    ClusterResponsePtr response = std::move(responseQueue.front());
    responseQueue.pop_front();
    try {
      Call(*handler, Protocal::Message, response);
    } catch (...) {
      ReturnResponse(std::move(response));
      throw;
    }
    // Comes before the generation test so that the response is given back even when the dispatch
    // ends here.
    ReturnResponse(std::move(response));
    if (generation != generation_ || destroyed_) return;
  }
}

int32_t SocketClient::CheckNetwork() {
  int32_t result;
  std::shared_ptr<SocketTcp> current;
  {
    std::lock_guard lock(*m_lockObj);
    // The copy keeps the connection alive for the checks below, which run after this lock is
    // released.
    current = socket;
  }
  if (!current) {
    result = Protocal::CONN_NoTcpClient;
  } else if (engine::host::GetHost(engine::Engine::Current()).GetReachability() ==
             engine::host::Reachability::kNone) {
    result = Protocal::CONN_NoNetwork;
  } else {
    result = current->CheckSocketState(NetworkName());
  }
  Log::infoFormat("check network rtn:{0}", result);
  return result;
}

// Leaves `generation_` as it is, unlike Connect and OnDestroy, so a running Update goes on with
// what is queued. `socket` is emptied before Dispose, so anything reported from then on is
// ignored.
void SocketClient::CloseSocket() {
  std::lock_guard lock(*m_lockObj);
  std::shared_ptr<SocketTcp> old = std::move(socket);
  socket.reset();
  if (old) old->Dispose();
}

// With zero or less Update delivers events but no responses, which then pile up in the queue.
void SocketClient::SetMaxPackPerFrame(int32_t num) {
  std::lock_guard lock(*m_lockObj);
  maxPackPerFrame = num;
}

void SocketClient::SetPoolSize(int32_t requestPoolSize, int32_t responsePoolSize) {
  std::lock_guard lock(*m_lockObj);
  requestObjectPool->With([&](auto& pool) { pool.SetCapacity(requestPoolSize); });
  responseObjectPool->With([&](auto& pool) { pool.SetCapacity(responsePoolSize); });
}

void SocketClient::SetPoolExpireTime(float expireTime) {
  std::lock_guard lock(*m_lockObj);
  // Generic because the two pools hold different types.
  auto set = [&](auto& pool) {
    pool.SetExpireTime(expireTime);
    pool.SetCheckInterval(expireTime);
  };
  requestObjectPool->With(set);
  responseObjectPool->With(set);
}

// May be called more than once: a second call finds the queue and the spares empty, and
// `destroyed_` keeps the pools from being destroyed twice.
void SocketClient::OnDestroy() {
  std::lock_guard lock(*m_lockObj);
  ++generation_;
  std::shared_ptr<SocketTcp> old = std::move(socket);
  socket.reset();
  if (old) old->Dispose();
  for (auto& response : responseQueue) response->Reset();
  responseQueue.clear();
  for (auto& content : spareContent_) content->Release();
  spareContent_.clear();
  if (!destroyed_) {
    // Set before the pools go, so whatever comes back from here on is reset and not put into a
    // destroyed pool.
    destroyed_ = true;
    requestObjectPool->Destroy();
    responseObjectPool->Destroy();
  }
}

int32_t SocketClient::IdleRequests() const {
  return requestObjectPool->Count();
}

int32_t SocketClient::IdleResponses() const {
  return responseObjectPool->Count();
}

std::size_t SocketClient::QueuedEvents() const {
  std::lock_guard lock(*m_lockObj);
  return eventQueue.size();
}

std::size_t SocketClient::QueuedResponses() const {
  std::lock_guard lock(*m_lockObj);
  return responseQueue.size();
}

// The caller's copy keeps the connection object alive after the client lets go of it, but it may
// have been disposed by then.
std::shared_ptr<SocketTcp> SocketClient::Connection() const {
  std::lock_guard lock(*m_lockObj);
  return socket;
}

bool SocketClient::IsConnected() const {
  std::lock_guard lock(*m_lockObj);
  return socket && socket->IsConnected();
}

}  // namespace CorvaneFramework
