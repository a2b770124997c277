// A loopback game server speaking the Cluster and Standard frames: the real peer of the socket tests, the
// player-level tests and the demo.
//
// It listens on 127.0.0.1 and ::1 (port 0: the system picks; both on the same port when it can), cuts the
// requests of its format, and answers each by rule: by default an echo (same command, request id and
// content); a rule for a command can reply with another command and content, push N messages, or close.
// With a game set (the rules file's "game" key) the game answers its own commands, one table per
// connection (duel.h has the protocol); rules and the echo still answer every other command.
// Tests also drive it by hand: raw bytes split at any points, a graceful or an abortive close, a pause in
// reading, and a listener that never accepts (its backlog filled) so that connects hang.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tools/game_server/duel.h"

namespace corvane::game_server {

enum class Format { kCluster, kStandard };

struct Request {
  int32_t serverType = 0;  // Cluster only
  int32_t serverId = 0;    // Cluster only
  std::string command;     // zero bytes trimmed from the end
  int32_t requestId = 0;
  std::string content;
  std::vector<uint8_t> frame;  // the whole frame as received, length field included
  std::size_t connection = 0;
};

struct Rule {
  enum class Kind { kReply, kPush, kClose, kIgnore } kind = Kind::kReply;
  std::string command;  // of the reply or of the pushed messages
  std::string content;  // "{n}" in pushed content becomes the message's number, from 1
  int count = 1;        // pushed messages
};

// What a rules file says: {"rules": [{"on": "login", "reply": {"command": "c", "content": "x"}},
//   {"on": "many", "push": {"count": 15, "command": "c", "content": "m{n}"}}, {"on": "bye", "close": true},
//   {"on": "quiet", "ignore": true}], "format": "cluster" | "standard", "game": {"name": "duel", "seed": 7}}.
struct Rules {
  Format format = Format::kCluster;
  std::optional<duel::Settings> game;              // nullopt: the file names no game
  std::vector<std::pair<std::string, Rule>> rules;  // in file order: a later rule for a command wins
};
// Throws std::runtime_error naming the file and what is wrong with it.
Rules ReadRules(const std::filesystem::path& file);

struct Options {
  Format format = Format::kCluster;
  // False: listen but never accept, with the backlog filled, so that a connect never completes.
  bool accept = true;
  bool ipv6 = true;  // also listen on ::1 (skipped quietly when the host has no IPv6 loopback)
};

class Server {
 public:
  explicit Server(Options options = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  uint16_t Port() const;
  // The ::1 port, or 0 when not listening there.
  uint16_t Port6() const;

  void SetRule(const std::string& command, Rule rule);
  // Turns the duel on (or off with nullopt) for the requests that follow; a rule for a command wins.
  void SetGame(std::optional<duel::Settings> game);
  // The game (when the file names one) and the rules of a rules file; its format is chosen before
  // listening, in Options.
  void UseRules(const Rules& rules);

  // Observations (copies, safe from any thread).
  std::vector<Request> Requests() const;
  std::size_t Accepted() const;
  std::size_t Closed() const;  // connections the peer has closed or that failed
  // Waits (up to `seconds` of real time) until the condition holds; false when it did not.
  bool WaitForRequests(std::size_t count, double seconds = 10) const;
  bool WaitForAccepted(std::size_t count, double seconds = 10) const;
  bool WaitForClosed(std::size_t count, double seconds = 10) const;

  // Actions on connection `index` (in accept order); each is carried out in order on the server's
  // thread. Send writes the bytes as pieces cut at `cuts` (offsets), each piece its own write.
  void Send(std::size_t index, std::vector<uint8_t> bytes, std::vector<std::size_t> cuts = {});
  void SendResponse(std::size_t index, const std::string& command, int32_t requestId, const std::string& content);
  void Close(std::size_t index);       // graceful: shutdown, then close
  void Abort(std::size_t index);       // abortive: a reset
  void StopReading(std::size_t index);
  void ResumeReading(std::size_t index);
  // Waits until every action posted so far has been carried out.
  void Sync();

  // A response frame of this server's format.
  static std::vector<uint8_t> ResponseFrame(Format format, const std::string& command, int32_t requestId,
                                            const std::string& content);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace corvane::game_server
