/*
 * Runs a scriptable TCP peer on one background thread that executes the asio context. There, Read
 * appends bytes to a connection's pending buffer, Cut slices complete frames out of it, Answer
 * picks a rule, the duel or the echo, and Write queues the frame for WriteNext to send. Actions
 * such as Send or Close reach a connection by posting to that thread. The request log, the
 * counters, the rules and the game are shared with callers under one mutex, and a condition
 * variable wakes the waiting methods. Closed connections stay in the list, so an index keeps its
 * meaning.
 */
#include "tools/game_server/game_server.h"

#include "tools/game_server/duel.h"

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/ip/v6_only.hpp>
#include <asio/post.hpp>
#include <asio/write.hpp>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>

namespace corvane::game_server {

namespace {

using asio::ip::tcp;

// Writes the value big-endian: 300 becomes 00 00 01 2C. Going through unsigned keeps negative
// values well defined, so -1 becomes FF FF FF FF.
void PutInt(std::vector<uint8_t>& out, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// The inverse of PutInt; the caller must have four bytes at p. Each byte is widened to unsigned
// first, because a byte of 0x80 or more shifted by 24 would not fit a signed int.
int32_t GetInt(const uint8_t* p) {
  return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, since an empty text matches at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

Rules ReadRules(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read rules '" + file.string() + "'");
  // With exceptions turned off a syntax error yields a discarded value, so it is refused with the
  // file's name like every other problem.
  auto doc = nlohmann::json::parse(in, nullptr, false);
  // Throws on every call, so the code after a check can rely on what was checked.
  auto refuse = [&](const std::string& why) { throw std::runtime_error("rules '" + file.string() + "': " + why); };
  if (doc.is_discarded() || !doc.is_object()) refuse("not a JSON object");
  // An absent key reads as an empty string, while one of another type is refused. Callers that
  // need a value therefore test for empty.
  auto text = [&](const nlohmann::json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end()) return std::string();
    if (!it->is_string()) refuse(std::string("\"") + key + "\" is not a string");
    return it->get<std::string>();
  };
  Rules out;
  // The presence test separates an absent format, which keeps the default, from an empty one,
  // which is refused.
  if (doc.contains("format")) {
    const std::string format = text(doc, "format");
    if (format != "cluster" && format != "standard") refuse("\"format\" is not \"cluster\" or \"standard\"");
    out.format = format == "standard" ? Format::kStandard : Format::kCluster;
  }
  if (auto game = doc.find("game"); game != doc.end()) {
    if (!game->is_object()) refuse("\"game\" is not an object");
    if (text(*game, "name") != "duel") refuse("\"game\" has no \"name\" of a known game (\"duel\")");
    duel::Settings settings;
    if (auto seed = game->find("seed"); seed != game->end()) {
      // The parser stores a whole number as unsigned only when it has no minus sign, so -1 and 7.0
      // are both refused.
      if (!seed->is_number_unsigned()) refuse("the game's \"seed\" is not a whole number of 0 or more");
      settings.seed = seed->get<uint64_t>();
    }
    out.game = settings;
  }
  auto list = doc.find("rules");
  if (list == doc.end()) return out;
  if (!list->is_array()) refuse("\"rules\" is not a list");
  for (const auto& entry : *list) {
    if (!entry.is_object()) refuse("a rule is not an object");
    const std::string on = text(entry, "on");
    if (on.empty()) refuse("a rule has no \"on\" command");
    Rule rule;
    // The first form that fits wins, in the order reply, push, close, ignore. A "reply" that is
    // not an object does not count, and the next form is tried.
    if (auto reply = entry.find("reply"); reply != entry.end() && reply->is_object()) {
      rule.kind = Rule::Kind::kReply;
      rule.command = text(*reply, "command");
      if (rule.command.empty()) rule.command = on;
      rule.content = text(*reply, "content");
    } else if (auto push = entry.find("push"); push != entry.end() && push->is_object()) {
      rule.kind = Rule::Kind::kPush;
      rule.command = text(*push, "command");
      if (rule.command.empty()) rule.command = on;
      rule.content = text(*push, "content");
      auto count = push->find("count");
      // A count of 0 is accepted: it yields no bytes, and Write drops an empty buffer, so the
      // request gets no answer.
      if (count == push->end() || !count->is_number_integer() || count->get<int>() < 0) {
        refuse("a push needs a \"count\" of 0 or more");
      }
      rule.count = count->get<int>();
    } else if (entry.value("close", false)) {
      rule.kind = Rule::Kind::kClose;
    } else if (entry.value("ignore", false)) {
      rule.kind = Rule::Kind::kIgnore;
    } else {
      refuse("the rule for '" + on + "' has no \"reply\", \"push\", \"close\" or \"ignore\"");
    }
    out.rules.emplace_back(on, std::move(rule));
  }
  return out;
}

// The length field counts what follows it, not itself. The header is 32 command bytes and 4 for
// the request id, plus one leading byte in the cluster format. Content "hi" there gives a length
// of 37 + 2 = 39 and a frame of 43 bytes.
std::vector<uint8_t> Server::ResponseFrame(Format format, const std::string& command, int32_t requestId,
                                           const std::string& content) {
  const int32_t header = format == Format::kCluster ? 37 : 36;
  std::vector<uint8_t> out;
  out.reserve(4 + header + content.size());
  PutInt(out, header + static_cast<int32_t>(content.size()));
  if (format == Format::kCluster) out.push_back(1);
  // The command field has a fixed width: a shorter name is padded with zero bytes, and a longer
  // one is cut at 32.
  for (std::size_t i = 0; i < 32; ++i) out.push_back(i < command.size() ? static_cast<uint8_t>(command[i]) : 0);
  PutInt(out, requestId);
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

struct Server::Impl {
  struct Connection {
    explicit Connection(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    // Bytes received but not yet cut; between reads this holds at most the start of one unfinished
    // frame while the connection is open.
    std::vector<uint8_t> pending;
    std::array<uint8_t, 65536> chunk{};
    // The front element is the buffer of the write in progress. A deque keeps it in place while
    // further frames are appended, which the running write depends on.
    std::deque<std::vector<uint8_t>> writes;
    bool writing = false;
    // True while a read is outstanding; a second one would share `chunk` with it.
    bool reading = false;
    bool paused = false;
    // Cleared before or together with closing the socket; handlers that finish later check it and
    // do nothing more.
    bool open = true;
    std::size_t index = 0;
    std::unique_ptr<duel::Session> duel;  // made at the connection's first duel command
  };

  Options options;
  // Declared before the acceptors and sockets so that it is destroyed after them, as they refer to
  // it.
  asio::io_context context;
  // Keeps run() from returning while nothing is pending, as with a listener that never accepts.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::optional<tcp::acceptor> acceptor4, acceptor6;
  // Kept open for the server's lifetime, because closing them could free the places they hold in
  // the backlog.
  std::vector<std::unique_ptr<tcp::socket>> fillers;
  std::vector<std::shared_ptr<Connection>> connections;  // server thread only
  std::thread thread;

  mutable std::mutex mutex;  // guards what observers read
  mutable std::condition_variable changed;
  std::vector<Request> requests;
  std::size_t accepted = 0;
  std::size_t closed = 0;
  std::map<std::string, Rule> rules;
  std::optional<duel::Settings> game;  // the duel answers its commands
  int nextPlayerId = 1;                // server thread only

  explicit Impl(Options o) : options(o), work(asio::make_work_guard(context)) {}

  // Runs in the constructor before the server thread exists, so it may use the asio objects
  // directly.
  void Listen() {
    acceptor4.emplace(context);
    Open(*acceptor4, tcp::endpoint(asio::ip::address_v4::loopback(), 0));
    const uint16_t port = acceptor4->local_endpoint().port();
    if (options.ipv6) {
      try {
        acceptor6.emplace(context);
        try {
          Open(*acceptor6, tcp::endpoint(asio::ip::address_v6::loopback(), port));
        } catch (const std::system_error&) {
          // The port the system gave for IPv4 may be taken on ::1. A fresh acceptor is needed for
          // the second try, since the failed one may already be open; this time the system picks
          // the port, so Port6 can differ from Port.
          acceptor6.emplace(context);
          Open(*acceptor6, tcp::endpoint(asio::ip::address_v6::loopback(), 0));
        }
      } catch (const std::system_error&) {
        acceptor6.reset();  // no IPv6 loopback here
      }
    }
    if (options.accept) {
      Accept(*acceptor4);
      if (acceptor6) Accept(*acceptor6);
    } else {
      FillBacklog(*acceptor4);
      if (acceptor6) FillBacklog(*acceptor6);
    }
  }

  void Open(tcp::acceptor& a, const tcp::endpoint& endpoint) {
    a.open(endpoint.protocol());
    a.set_option(tcp::acceptor::reuse_address(true));
    // Keeps the IPv6 listener apart from the IPv4 one, so both can use the same port number.
    if (endpoint.protocol() == tcp::v6()) a.set_option(asio::ip::v6_only(true));
    a.bind(endpoint);
    a.listen(options.accept ? asio::socket_base::max_listen_connections : 0);
  }

  // A listener that never accepts holds what its backlog allows; connects beyond it get no answer.
  void FillBacklog(tcp::acceptor& a) {
    for (int i = 0; i < 4; ++i) {
      auto s = std::make_unique<tcp::socket>(context);
      s->open(a.local_endpoint().protocol());
      // Without this, a connect that finds the queue full would block the constructor.
      s->non_blocking(true);
      // The system call itself: it returns at once, in progress or done; either way it takes a place.
      const auto target = a.local_endpoint();
      (void)::connect(s->native_handle(), target.data(), static_cast<socklen_t>(target.size()));
      fillers.push_back(std::move(s));
    }
    // Give the handshakes a moment to land in the queue before anyone else connects.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }

  // Takes one connection and then arms itself again. The acceptor is held by reference, which
  // stays valid because it lives in Impl.
  void Accept(tcp::acceptor& a) {
    a.async_accept([this, &a](const std::error_code& ec, tcp::socket socket) {
      if (ec) return;  // the acceptor closed
      std::error_code ignored;
      // Sends small pieces without waiting to merge them, which matters when Send splits a frame
      // into separate writes.
      socket.set_option(tcp::no_delay(true), ignored);
      auto c = std::make_shared<Connection>(std::move(socket));
      c->index = connections.size();
      // Listed before the counter rises, so a caller that has seen `accepted` reach n can address
      // index n - 1.
      connections.push_back(c);
      {
        std::lock_guard lock(mutex);
        ++accepted;
      }
      changed.notify_all();
      Read(c);
      Accept(a);
    });
  }

  // Keeps one read outstanding until the connection closes or is paused. The handler holds the
  // shared pointer, so the connection outlives the read. A read already under way when a pause
  // begins still delivers its bytes to Cut.
  void Read(const std::shared_ptr<Connection>& c) {
    if (!c->open || c->paused || c->reading) return;
    c->reading = true;
    c->socket.async_read_some(asio::buffer(c->chunk), [this, c](const std::error_code& ec, std::size_t n) {
      c->reading = false;
      if (ec) {
        Lost(c);
        return;
      }
      c->pending.insert(c->pending.end(), c->chunk.begin(), c->chunk.begin() + static_cast<std::ptrdiff_t>(n));
      Cut(c);
      Read(c);
    });
  }

  // Counts a connection once, and only when the peer closed it, it failed or it sent an impossible
  // length. The server's own closes clear `open` first, so the cancelled read that follows is not
  // counted.
  void Lost(const std::shared_ptr<Connection>& c) {
    if (!c->open) return;
    c->open = false;
    std::error_code ignored;
    c->socket.close(ignored);
    {
      std::lock_guard lock(mutex);
      ++closed;
    }
    changed.notify_all();
  }

  void Cut(const std::shared_ptr<Connection>& c) {
    const bool cluster = options.format == Format::kCluster;
    // The request header is 36 bytes, 32 for the command and 4 for the request id. The cluster
    // format puts 9 in front: one byte and two integers, for the server type and id.
    const int32_t header = cluster ? 45 : 36;
    std::size_t at = 0;
    while (c->open && c->pending.size() - at >= 4) {
      const int32_t length = GetInt(&c->pending[at]);
      // The comparison is signed, so a negative length ends here too and the conversions to size_t
      // below get a positive value.
      if (length < header) {
        Lost(c);  // not a request of this format: nothing sensible can follow
        return;
      }
      // The frame is incomplete; its bytes stay in `pending` until a later read brings the rest.
      if (c->pending.size() - at - 4 < static_cast<std::size_t>(length)) break;
      const uint8_t* p = &c->pending[at + 4];
      Request r;
      r.connection = c->index;
      r.frame.assign(c->pending.begin() + static_cast<std::ptrdiff_t>(at),
                     c->pending.begin() + static_cast<std::ptrdiff_t>(at + 4 + static_cast<std::size_t>(length)));
      if (cluster) {
        r.serverType = GetInt(p + 1);
        r.serverId = GetInt(p + 5);
        p += 9;
      }
      r.command.assign(reinterpret_cast<const char*>(p), 32);
      // For a field of zero bytes only, the search returns npos, and adding 1 wraps it to 0, so
      // the whole command is erased and becomes empty.
      r.command.erase(r.command.find_last_not_of('\0') + 1);
      r.requestId = GetInt(p + 32);
      r.content.assign(reinterpret_cast<const char*>(p + 36), static_cast<std::size_t>(length - header));
      at += 4 + static_cast<std::size_t>(length);
      // Answered before it is logged, so when WaitForRequests sees the request, its answer has
      // already been handed to Write or its close begun. The log then takes over `r` by move.
      Answer(c, r);
      {
        std::lock_guard lock(mutex);
        requests.push_back(std::move(r));
      }
      changed.notify_all();
    }
    // Removes the consumed frames in one step. With 100 bytes pending and standard frames of 40
    // bytes, two are cut, `at` is 80 and 20 bytes remain.
    c->pending.erase(c->pending.begin(), c->pending.begin() + static_cast<std::ptrdiff_t>(at));
  }

  // Copies the rule and the game settings under the lock and then works without it, so another
  // thread may change them while the answer is being built.
  void Answer(const std::shared_ptr<Connection>& c, const Request& r) {
    Rule rule;
    bool found = false;
    std::optional<duel::Settings> duelSettings;
    {
      std::lock_guard lock(mutex);
      auto it = rules.find(r.command);
      if (it != rules.end()) {
        rule = it->second;
        found = true;
      }
      duelSettings = game;
    }
    // A rule of its own for a command wins over the game, so a test can make one command misbehave.
    if (!found && duelSettings && duel::Handles(r.command)) {
      // The session keeps the settings of this moment; a later SetGame with another seed affects
      // only connections that have no session yet. The counter is passed by reference, so player
      // ids run on across connections.
      if (!c->duel) c->duel = std::make_unique<duel::Session>(*duelSettings, nextPlayerId);
      for (const duel::Message& m : c->duel->Handle(r.command, r.content)) {
        Write(c, ResponseFrame(options.format, m.command, m.push ? 0 : r.requestId, m.content));
      }
      return;
    }
    if (!found) {
      Write(c, ResponseFrame(options.format, r.command, r.requestId, r.content));
      return;
    }
    switch (rule.kind) {
      case Rule::Kind::kReply:
        Write(c, ResponseFrame(options.format, rule.command, r.requestId, rule.content));
        break;
      case Rule::Kind::kPush: {
        // All pushed messages in one write: they reach the client together.
        std::vector<uint8_t> all;
        for (int i = 1; i <= rule.count; ++i) {
          // Messages pushed by a rule carry the request's own id, unlike the duel's pushes, which
          // carry 0.
          auto frame = ResponseFrame(options.format, rule.command, r.requestId,
                                     Replace(rule.content, "{n}", std::to_string(i)));
          all.insert(all.end(), frame.begin(), frame.end());
        }
        Write(c, std::move(all));
        break;
      }
      case Rule::Kind::kClose:
        GracefulClose(c);
        break;
      case Rule::Kind::kIgnore:
        break;
    }
  }

  // Queues the bytes and starts sending if nothing is under way; otherwise the running write's
  // handler picks them up. This keeps the order and prevents two writes from mixing their bytes.
  void Write(const std::shared_ptr<Connection>& c, std::vector<uint8_t> bytes) {
    if (!c->open || bytes.empty()) return;
    c->writes.push_back(std::move(bytes));
    if (!c->writing) WriteNext(c);
  }

  void WriteNext(const std::shared_ptr<Connection>& c) {
    c->writing = true;
    asio::async_write(c->socket, asio::buffer(c->writes.front()), [this, c](const std::error_code& ec, std::size_t) {
      // The buffer is released only now, because the write was reading from it until this handler
      // ran.
      c->writes.pop_front();
      c->writing = false;
      if (ec) {
        Lost(c);
        return;
      }
      if (!c->writes.empty() && c->open) WriteNext(c);
    });
  }

  void GracefulClose(const std::shared_ptr<Connection>& c) {
    if (!c->open) return;
    std::error_code ignored;
    // After what is queued has gone out: a close that overtook pending writes would cut them off.
    if (c->writing || !c->writes.empty()) {
      // Posts itself again until the queue is empty, letting the write handlers run in between. If
      // a write fails meanwhile, Lost clears `open` and the next round returns at once.
      asio::post(context, [this, c] { GracefulClose(c); });
      return;
    }
    c->socket.shutdown(tcp::socket::shutdown_both, ignored);
    c->open = false;
    c->socket.close(ignored);
  }

  // Does not wait for queued writes: a linger time of zero makes the close discard unsent data and
  // reset the connection.
  void AbortiveClose(const std::shared_ptr<Connection>& c) {
    if (!c->open) return;
    std::error_code ignored;
    c->socket.set_option(asio::socket_base::linger(true, 0), ignored);
    c->open = false;
    c->socket.close(ignored);
  }

  // Runs f on the server thread with connection `index`, once it has been accepted.
  template <class F>
  void OnConnection(std::size_t index, F f) {
    asio::post(context, [this, index, f = std::move(f)]() mutable {
      // Checked once, when the posted call runs: for an index not accepted by then nothing
      // happens, so callers wait with WaitForAccepted first.
      if (index < connections.size()) f(connections[index]);
    });
  }
};

// Listening starts before the thread does, so the ports are known when the constructor returns.
Server::Server(Options options) : impl_(std::make_unique<Impl>(options)) {
  impl_->Listen();
  impl_->thread = std::thread([this] { impl_->context.run(); });
}

// The sockets are closed on the server thread, which owns them, and stop() ends run() even with
// handlers outstanding. The join must come before Impl is destroyed, because the handlers use it.
Server::~Server() {
  asio::post(impl_->context, [impl = impl_.get()] {
    std::error_code ignored;
    if (impl->acceptor4) impl->acceptor4->close(ignored);
    if (impl->acceptor6) impl->acceptor6->close(ignored);
    for (auto& c : impl->connections) {
      c->open = false;
      c->socket.close(ignored);
    }
    for (auto& f : impl->fillers) f->close(ignored);
    impl->context.stop();
  });
  impl_->work.reset();
  if (impl_->thread.joinable()) impl_->thread.join();
}

uint16_t Server::Port() const {
  return impl_->acceptor4->local_endpoint().port();
}

uint16_t Server::Port6() const {
  return impl_->acceptor6 ? impl_->acceptor6->local_endpoint().port() : 0;
}

void Server::SetRule(const std::string& command, Rule rule) {
  std::lock_guard lock(impl_->mutex);
  impl_->rules[command] = std::move(rule);
}

void Server::SetGame(std::optional<duel::Settings> game) {
  std::lock_guard lock(impl_->mutex);
  impl_->game = game;
}

void Server::UseRules(const Rules& rules) {
  // A file without a game leaves the current one running instead of turning it off.
  if (rules.game) SetGame(rules.game);
  for (const auto& [command, rule] : rules.rules) SetRule(command, rule);
}

std::vector<Request> Server::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::size_t Server::Accepted() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->accepted;
}

std::size_t Server::Closed() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->closed;
}

namespace {
// The predicate runs with the mutex held, so it may read the guarded fields. A condition that
// already holds returns at once; after a timeout the result is the predicate's last value.
template <class Pred>
bool WaitFor(std::mutex& mutex, std::condition_variable& changed, double seconds, Pred pred) {
  std::unique_lock lock(mutex);
  return changed.wait_for(lock, std::chrono::duration<double>(seconds), pred);
}
}  // namespace

// The count is a total since the server started, not a number of further requests.
bool Server::WaitForRequests(std::size_t count, double seconds) const {
  return WaitFor(impl_->mutex, impl_->changed, seconds, [&] { return impl_->requests.size() >= count; });
}

bool Server::WaitForAccepted(std::size_t count, double seconds) const {
  return WaitFor(impl_->mutex, impl_->changed, seconds, [&] { return impl_->accepted >= count; });
}

bool Server::WaitForClosed(std::size_t count, double seconds) const {
  return WaitFor(impl_->mutex, impl_->changed, seconds, [&] { return impl_->closed >= count; });
}

// A cut that is not beyond the previous one, or not inside the bytes, is skipped. Ten bytes with
// cuts 3, 3, 7, 12 go out as 0-3, 3-7 and 7-10.
void Server::Send(std::size_t index, std::vector<uint8_t> bytes, std::vector<std::size_t> cuts) {
  impl_->OnConnection(index, [impl = impl_.get(), bytes = std::move(bytes), cuts = std::move(cuts)](
                                 const std::shared_ptr<Impl::Connection>& c) {
    std::size_t from = 0;
    for (std::size_t cut : cuts) {
      if (cut <= from || cut >= bytes.size()) continue;
      impl->Write(c, std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                                          bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
      from = cut;
    }
    impl->Write(c, std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(from), bytes.end()));
  });
}

void Server::SendResponse(std::size_t index, const std::string& command, int32_t requestId,
                          const std::string& content) {
  Send(index, ResponseFrame(impl_->options.format, command, requestId, content));
}

void Server::Close(std::size_t index) {
  impl_->OnConnection(index, [impl = impl_.get()](const auto& c) { impl->GracefulClose(c); });
}

void Server::Abort(std::size_t index) {
  impl_->OnConnection(index, [impl = impl_.get()](const auto& c) { impl->AbortiveClose(c); });
}

void Server::StopReading(std::size_t index) {
  impl_->OnConnection(index, [](const auto& c) { c->paused = true; });
}

// Reading may still be outstanding from before the pause; Read notices that and does not start a
// second one.
void Server::ResumeReading(std::size_t index) {
  impl_->OnConnection(index, [impl = impl_.get()](const auto& c) {
    c->paused = false;
    impl->Read(c);
  });
}

// Posted calls run in order on one thread, so this one runs after the earlier ones. Writes they
// started may still be in progress. Calling it on the server thread would wait forever.
void Server::Sync() {
  std::promise<void> done;
  auto future = done.get_future();
  asio::post(impl_->context, [&done] { done.set_value(); });
  future.wait();
}

}  // namespace corvane::game_server
