// corvane-game-server as the demo and the acceptance runs start it: a port file, optional rules, echo by
// default, and a clean end at SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/game_server/cluster_client.h"
#include "tools/game_server/game_server.h"

namespace {
namespace fs = std::filesystem;
namespace gs = corvane::game_server;
using Bytes = std::vector<uint8_t>;

using corvane_test::ClusterRequest;

// Runs the real executable as a child process, one per Start(), in a temporary folder of its own.
// A test calls Start(), then Port() to wait until the tool listens, then talks to it, and Stop()
// collects the exit code.
class GameServerToolTest : public ::testing::Test {
 protected:
  // A test that fails an ASSERT returns early, so the child is ended here. The destructor body
  // runs before temp_ is destroyed, so the process is gone before its folder object is.
  ~GameServerToolTest() override { Stop(); }

  void Start(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {GAME_SERVER, "--port-file", (dir_ / "port").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
      // The pointers borrow the buffers of args, which stay alive until execv replaces the process
      // image. Exit code 127 is reached just when execv fails, and _exit keeps the forked copy
      // from running the test program's exit handlers.
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  // The port once the tool has written it (0 when it exited or did not within ten seconds).
  uint16_t Port() {
    // 1000 rounds of 10 ms make the ten seconds. WNOHANG lets each round notice an early exit
    // without blocking on a tool that is still starting.
    for (int i = 0; i < 1000; ++i) {
      if (fs::exists(dir_ / "port")) return static_cast<uint16_t>(std::stoi(corvane_test::ReadText(dir_ / "port")));
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The child has been reaped, so its pid may be reused; -1 keeps Stop() from signalling a
        // stranger. exitCode_ holds the result for the test to read.
        pid_ = -1;
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return 0;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }
  // Can be called again: once pid_ is -1 it just returns the stored code. A child killed by the
  // signal itself yields -1, so a result of 0 means the tool caught SIGTERM and exited by itself.
  int Stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      pid_ = -1;
      exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return exitCode_;
  }

  // Sends one request and reads `frames` response frames back.
  std::vector<Bytes> RoundTrip(uint16_t port, const Bytes& request, int frames) {
    asio::io_context context;
    asio::ip::tcp::socket socket(context);
    socket.connect({asio::ip::address_v4::loopback(), port});
    asio::write(socket, asio::buffer(request));
    std::vector<Bytes> out;
    for (int i = 0; i < frames; ++i) {
      uint8_t length[4];
      asio::read(socket, asio::buffer(length));
      // The length is big-endian and leaves out its own four bytes: 00 00 01 02 gives n = 258 and
      // a frame of 262 bytes. The casts come before the shifts because a promoted signed int could
      // overflow at << 24.
      const uint32_t n = (uint32_t{length[0]} << 24) | (uint32_t{length[1]} << 16) | (uint32_t{length[2]} << 8) | length[3];
      Bytes frame(4 + n);
      std::copy(length, length + 4, frame.begin());
      asio::read(socket, asio::buffer(frame.data() + 4, n));
      out.push_back(std::move(frame));
    }
    return out;
  }

  // Must stay above dir_, whose initializer reads temp_.path(); members are initialized in order
  // of declaration.
  corvane_test::TempDir temp_{"game-server-tool"};
  fs::path dir_ = temp_.path();
  pid_t pid_ = -1;
  int exitCode_ = -1;
};

TEST_F(GameServerToolTest, EchoesByDefaultAndEndsAtSigterm) {
  Start({});
  const uint16_t port = Port();
  ASSERT_NE(port, 0);
  const auto frames = RoundTrip(port, ClusterRequest("login", 1, "{}"), 1);
  EXPECT_EQ(frames.at(0), gs::Server::ResponseFrame(gs::Format::kCluster, "login", 1, "{}"));
  EXPECT_EQ(Stop(), 0);
}

TEST_F(GameServerToolTest, RulesReplyPushAndClose) {
  corvane_test::WriteText(dir_ / "rules.json", R"({"rules": [
    {"on": "login", "reply": {"command": "loginRes", "content": "{\"ok\":1}"}},
    {"on": "many", "push": {"count": 3, "command": "note", "content": "n{n}"}}
  ]})");
  Start({"--rules", (dir_ / "rules.json").string()});
  const uint16_t port = Port();
  ASSERT_NE(port, 0);
  EXPECT_EQ(RoundTrip(port, ClusterRequest("login", 5, "{}"), 1).at(0),
            gs::Server::ResponseFrame(gs::Format::kCluster, "loginRes", 5, "{\"ok\":1}"));
  // The number of the request, 6, comes back in each pushed frame, and {n} counts from 1, so the
  // contents are n1, n2 and n3.
  const auto pushed = RoundTrip(port, ClusterRequest("many", 6, ""), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(pushed.at(static_cast<std::size_t>(i)),
              gs::Server::ResponseFrame(gs::Format::kCluster, "note", 6, "n" + std::to_string(i + 1)));
  }
}

// The demo's rules file turns the duel on with its seed; the rest still echoes.
TEST_F(GameServerToolTest, TheDemoRulesDealTheSeededDuel) {
  Start({"--rules", DEMO_SERVER_RULES});
  const uint16_t port = Port();
  ASSERT_NE(port, 0);
  // One connection serves the whole test, unlike RoundTrip, because the deal arrives on it as a
  // separate frame after the reply to join.
  corvane_test::ClusterClient client(port);
  EXPECT_EQ(client.Call("login", R"({"name": "Alice", "device": "d"})").content,
            R"({"ok":true,"player":{"id":1,"name":"Alice"}})");
  EXPECT_EQ(client.Call("join", R"({"room": 1, "back": 2})").content, R"({"ok":true,"room":1})");
  const auto deal = client.Read();
  EXPECT_EQ(deal.command, "deal");
  std::string hand;
  // Builds the expected hand from DealFor(7, 1) in this process, so the server has to arrive at
  // the same cards in the same order. The comma goes before each card except the first.
  for (const auto& c : gs::duel::DealFor(7, 1).player) {
    hand += std::string(hand.empty() ? "" : ",") + "{\"id\":\"" + c.Id() + "\",\"rank\":" + std::to_string(c.rank) +
            ",\"suit\":\"" + c.suit + "\"}";
  }
  EXPECT_EQ(deal.content, "{\"hand\":[" + hand + "],\"opponent\":5}");
  EXPECT_EQ(client.Call("ping", "x").content, "x");
  EXPECT_EQ(Stop(), 0);
}

TEST_F(GameServerToolTest, BadCommandLinesAndRulesAreRefused) {
  // Exit code 2 stands for a bad option, 1 for a rules file that cannot be used. The table holds
  // just paths; the files are written below, before the first Start(), and missing.json is never
  // written.
  struct Case {
    std::vector<std::string> args;
    int code;
  } cases[] = {
      {{"--bogus"}, 2},
      {{"--rules", (dir_ / "missing.json").string()}, 1},
      {{"--rules", (dir_ / "bad.json").string()}, 1},
      {{"--rules", (dir_ / "poker.json").string()}, 1},
      {{"--rules", (dir_ / "seed.json").string()}, 1},
      {{"--rules", (dir_ / "game.json").string()}, 1},
  };
  corvane_test::WriteText(dir_ / "poker.json", R"({"game": {"name": "poker", "seed": 7}})");
  corvane_test::WriteText(dir_ / "seed.json", R"({"game": {"name": "duel", "seed": -7}})");
  corvane_test::WriteText(dir_ / "game.json", R"({"game": "duel"})");
  corvane_test::WriteText(dir_ / "bad.json", R"({"rules": [{"on": "x", "push": {"count": -1}}]})");
  for (const Case& c : cases) {
    Start(c.args);
    // Port() has to come before the check of exitCode_, since it is the call that reaps the child
    // and stores the code.
    EXPECT_EQ(Port(), 0);
    EXPECT_EQ(exitCode_, c.code) << c.args.back();
  }
}

}  // namespace
