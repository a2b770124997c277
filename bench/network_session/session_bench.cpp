// The socket client's hot paths against what a program without the framework would do with the same bytes:
//   Receive:  frames decoded and dispatched per second on one loopback connection (200-byte content; the
//             server writes the stream in 4 KiB pieces, one byte at a time, or in random pieces), against a
//             raw blocking read-and-cut loop over the same bytes from the same server; heap allocations
//             per frame counted on every thread once warm.
//   Send:     requests per second through SendMessage on one connection, against a raw loop writing one
//             pre-encoded frame per write() to the same server.
//   Dispatch: Update with 10 queued responses into a Lua callback, against 10 bare Lua calls with the
//             same arguments.
// Run: build/bench/network_session/bench_network_session
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio/ip/tcp.hpp>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/counting_allocator.h"
#include "bench/support/quiet_log.h"
#include "bridge/binder.h"
#include "bridge/lua_state.h"
#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "framework/core/corvane_app_facade.h"
#include "framework/core/facade.h"
#include "framework/core/manager_name.h"
#include "framework/log/log.h"
#include "framework/native/native_manager.h"
#include "framework/network/socket/network_manager.h"
#include "framework/network/socket/session_bindings.h"
#include "framework/network/socket/shared_byte_buf_pool.h"
#include "framework/network/socket/socket_bindings.h"
#include "framework/network/socket/socket_client.h"
#include "framework/resource/pool/manager/object_pool_manager.h"
#include "tools/game_server/game_server.h"

namespace {

using namespace CorvaneFramework;
namespace gs = corvane::game_server;
using Bytes = std::vector<uint8_t>;
using asio::ip::tcp;

const std::string kContent(200, 'c');

// One engine with the managers a client works with, for the whole program.
struct World {
  World() {
    corvane_bench::DropLogRecords();
    Log::Instance().SetLogLevel(Log::FATAL);
    engine::EngineConfig config;
    config.persistentSettings = false;
    engine = std::make_unique<engine::Engine>(config);
    engine::SceneObject::Create("GameManager");
    auto& facade = CorvaneAppFacade::Instance();
    facade.AddManager<ObjectPoolManager>(ManagerName::ObjectPool);
    network = facade.AddManager<NetworkManager>(ManagerName::Network);
    facade.AddManager<NativeManager>(ManagerName::Native);
  }
  std::unique_ptr<engine::Engine> engine;
  NetworkManager* network = nullptr;
};

World& TheWorld() {
  static World world;
  return world;
}

// A raw server on loopback: accepts one connection and serves it on a thread of its own; Join waits for the
// end.
class RawServer {
 public:
  RawServer() : acceptor_(context_, tcp::endpoint(asio::ip::address_v4::loopback(), 0)) {}
  uint16_t Port() const { return acceptor_.local_endpoint().port(); }
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

 protected:
  template <class Serve>
  void Start(Serve serve) {
    thread_ = std::thread([this, serve = std::move(serve)] {
      tcp::socket socket = acceptor_.accept();
      serve(socket);
    });
  }

 private:
  asio::io_context context_;
  tcp::acceptor acceptor_;
  std::thread thread_;
};

// Writes `stream` in pieces of the given sizes (0 = all).
class RawSender : public RawServer {
 public:
  void Serve(const Bytes& stream, std::vector<std::size_t> pieces) {
    Start([&stream, pieces = std::move(pieces)](tcp::socket& socket) {
      socket.set_option(tcp::no_delay(true));
      const int fd = socket.native_handle();
      std::size_t at = 0, i = 0;
      while (at < stream.size()) {
        std::size_t n = pieces.empty() ? stream.size() - at : pieces[i++ % pieces.size()];
        n = std::min(n, stream.size() - at);
        const ssize_t sent = ::send(fd, stream.data() + at, n, MSG_NOSIGNAL);
        if (sent <= 0) break;
        at += static_cast<std::size_t>(sent);
      }
      // Keep the connection until the reader is done, so no close races the last frames.
      uint8_t byte;
      (void)::recv(fd, &byte, 1, 0);
    });
  }
};

// The client socket options the connection sets (4 KiB buffers each way, no delay), so that both sides of
// a comparison go through the same kernel path.
void LikeTheConnection(tcp::socket& socket) {
  socket.set_option(tcp::no_delay(true));
  socket.set_option(asio::socket_base::send_buffer_size(4096));
  socket.set_option(asio::socket_base::receive_buffer_size(4096));
}

Bytes Stream(int frames) {
  Bytes all;
  for (int i = 0; i < frames; ++i) {
    Bytes f = gs::Server::ResponseFrame(gs::Format::kCluster, "note", i, kContent);
    all.insert(all.end(), f.begin(), f.end());
  }
  return all;
}

std::vector<std::size_t> Pieces(int kind) {
  if (kind == 0) return {4096};
  if (kind == 1) return {1};
  std::mt19937 random(7);
  std::vector<std::size_t> pieces(997);
  for (auto& p : pieces) p = 1 + random() % 8192;
  return pieces;
}

const char* PieceName(int kind) {
  return kind == 0 ? "4KiB" : kind == 1 ? "1byte" : "random";
}

int FramesFor(int kind) {
  return kind == 1 ? 1000 : 20000;
}

// Plays `stream` from a new raw server into `client` and dispatches every frame; returns the allocations
// made on any thread from the moment `countFrom` frames had arrived.
uint64_t ReceiveAll(SocketClient& client, const Bytes& stream, int frames, int kind, std::atomic<int>& got,
                    int countFrom) {
  RawSender sender;
  got = 0;
  client.Connect("127.0.0.1", sender.Port());
  sender.Serve(stream, Pieces(kind));
  while (got.load() < countFrom) {
    client.Update();
    std::this_thread::yield();
  }
  const uint64_t before = corvane_bench::Allocations();
  corvane_bench::CountEverywhere(true);
  // Dispatch at a frame-like cadence, as a game does: the socket runtime's thread decodes meanwhile and
  // the two meet only at the client's lock once per "frame".
  while (got.load() < frames) {
    client.Update();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  corvane_bench::CountEverywhere(false);
  const uint64_t made = corvane_bench::Allocations() - before;
  client.CloseSocket();
  sender.Join();
  return made;
}

void BM_Receive(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int frames = FramesFor(kind);
  const Bytes stream = Stream(frames);
  // One client for the whole run, as a game keeps its client: its pools are warm after the first stream.
  static std::shared_ptr<SocketClient> client = [] {
    TheWorld();
    auto c = SocketClient::Create();
    c->SetMaxPackPerFrame(1 << 20);
    return c;
  }();
  std::atomic<int> got{0};
  client->SetOnSocketCallback([&](int32_t code, const ClusterResponsePtr& r) {
    if (code == 104 && r) got.fetch_add(1, std::memory_order_relaxed);
  });
  ReceiveAll(*client, stream, frames, kind, got, frames);  // warm-up, not timed
  uint64_t allocations = 0;
  double counted = 0;
  for (auto _ : state) {
    // Counted from the first tenth on: the connection's own set-up (socket, strand, buffer) is not
    // per frame.
    allocations += ReceiveAll(*client, stream, frames, kind, got, frames / 10);
    counted += frames - frames / 10;
  }
  client->SetOnSocketCallback(nullptr);
  state.SetLabel(PieceName(kind));
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * frames, benchmark::Counter::kIsRate);
  state.counters["allocs/frame"] = static_cast<double>(allocations) / counted;
}
BENCHMARK(BM_Receive)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawReceive(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const int frames = FramesFor(kind);
  const Bytes stream = Stream(frames);
  for (auto _ : state) {
    RawSender sender;
    sender.Serve(stream, Pieces(kind));
    asio::io_context context;
    tcp::socket socket(context);
    socket.open(tcp::v4());
    LikeTheConnection(socket);
    socket.connect({asio::ip::address_v4::loopback(), sender.Port()});
    const int fd = socket.native_handle();
    std::vector<uint8_t> buffer(1 << 16);
    std::string content;
    std::size_t have = 0;
    int got = 0;
    while (got < frames) {
      const ssize_t n = ::recv(fd, buffer.data() + have, buffer.size() - have, 0);
      if (n <= 0) break;
      have += static_cast<std::size_t>(n);
      std::size_t at = 0;
      while (have - at > 4) {
        const uint32_t length = (uint32_t{buffer[at]} << 24) | (uint32_t{buffer[at + 1]} << 16) |
                                (uint32_t{buffer[at + 2]} << 8) | buffer[at + 3];
        if (have - at - 4 < length) break;
        content.assign(reinterpret_cast<const char*>(buffer.data() + at + 4 + 41 - 4), length - 37);
        benchmark::DoNotOptimize(content.data());
        at += 4 + length;
        ++got;
      }
      std::memmove(buffer.data(), buffer.data() + at, have - at);
      have -= at;
    }
    socket.close();
    sender.Join();
  }
  state.SetLabel(PieceName(kind));
  state.counters["frames/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawReceive)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Reads and discards until it has `bytes`.
class RawSink : public RawServer {
 public:
  void Expect(std::size_t bytes) {
    Start([bytes](tcp::socket& socket) {
      std::vector<uint8_t> buffer(1 << 16);
      std::size_t got = 0;
      while (got < bytes) {
        const ssize_t n = ::recv(socket.native_handle(), buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
      }
    });
  }
};

constexpr int kSends = 20000;

void BM_Send(benchmark::State& state) {
  World& world = TheWorld();
  const std::size_t frameSize = 4 + 45 + kContent.size();
  for (auto _ : state) {
    RawSink sink;
    sink.Expect(frameSize * kSends);
    auto client = SocketClient::Create();
    std::atomic<bool> connected{false};
    client->SetOnSocketCallback([&](int32_t code, const ClusterResponsePtr&) { connected = code == 101; });
    client->Connect("127.0.0.1", sink.Port());
    while (!connected) {
      client->Update();
      std::this_thread::yield();
    }
    for (int i = 0; i < kSends; ++i) client->SendMessage(1, 1, "note", kContent);
    sink.Join();
    client->OnDestroy();
    world.network->RemoveSocketClient(client);
  }
  state.counters["requests/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSends, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Send)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RawSend(benchmark::State& state) {
  Network::Cluster::Request request;
  request.Initialize(1, 1, "note", kContent);
  const auto frame = request.Frame();
  for (auto _ : state) {
    RawSink sink;
    sink.Expect(frame.size() * kSends);
    asio::io_context context;
    tcp::socket socket(context);
    socket.open(tcp::v4());
    LikeTheConnection(socket);
    socket.connect({asio::ip::address_v4::loopback(), sink.Port()});
    for (int i = 0; i < kSends; ++i) {
      std::size_t at = 0;
      while (at < frame.size()) {
        const ssize_t n = ::send(socket.native_handle(), frame.data() + at, frame.size() - at, MSG_NOSIGNAL);
        if (n <= 0) break;
        at += static_cast<std::size_t>(n);
      }
    }
    sink.Join();
  }
  state.counters["requests/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kSends, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSend)->Unit(benchmark::kMillisecond)->UseRealTime();

// Dispatch into Lua.
struct LuaWorld {
  LuaWorld() {
    TheWorld();
    bridge::Binder binder(state);
    RegisterSocketBindings(binder);
    RegisterSessionBindings(binder);
  }
  bridge::LuaState state;
};

LuaWorld& TheLua() {
  static LuaWorld lua;
  return lua;
}

const Bytes kOneFrame = gs::Server::ResponseFrame(gs::Format::kCluster, "note", 1, kContent);

void BM_DispatchTenIntoLua(benchmark::State& state) {
  LuaWorld& lua = TheLua();
  lua.state.DoString("sink = 0; function onSocket(code, r) sink = sink + code + r:GetRequestId() end");
  auto client = SocketClient::Create();
  client->SetOnSocketCallFunc(lua.state.GetFunction("onSocket"));
  ByteBufPtr buff = AllocateSharedByteBuf();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 10; ++i) {
      buff->ReaderIndex = 4;
      buff->WriterIndex = 0;
      buff->WriteBytes(std::span<const uint8_t>(kOneFrame));
      client->Decode(*buff, static_cast<int32_t>(kOneFrame.size() - 4));
    }
    state.ResumeTiming();
    client->Update();
  }
  buff->Release();
  client->OnDestroy();
  TheWorld().network->RemoveSocketClient(client);
  state.counters["ns/response"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DispatchTenIntoLua);

void BM_TenBareLuaCalls(benchmark::State& state) {
  LuaWorld& lua = TheLua();
  lua.state.DoString("sink = 0; function onSocket(code, r) sink = sink + code + r:GetRequestId() end");
  bridge::LuaFunction f = lua.state.GetFunction("onSocket");
  std::vector<ClusterResponsePtr> responses;
  ByteBufPtr buff = AllocateSharedByteBuf();
  for (int i = 0; i < 10; ++i) {
    buff->ReaderIndex = 4;
    buff->WriterIndex = 0;
    buff->WriteBytes(std::span<const uint8_t>(kOneFrame));
    auto r = std::make_shared<Network::Cluster::Response>();
    r->Initialize(*buff, static_cast<int32_t>(kOneFrame.size() - 4));
    responses.push_back(r);
  }
  buff->Release();
  for (auto _ : state) {
    for (const auto& r : responses) f.Call(104, r);
  }
  state.counters["ns/response"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TenBareLuaCalls);

}  // namespace

BENCHMARK_MAIN();
