// A game script playing the duel the way the demo's client does: SocketClient requests in Cluster frames, the
// answers and pushes read in its callback, JSON through the scripts' json module, in the real player.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/player_run.h"
#include "tools/game_server/game_server.h"

namespace {
namespace gs = corvane::game_server;

// The callback drives the whole script: code 101 sends the login, and each code 104 frame is
// checked before the next request goes out. The order is login, rooms, join, deal, play; the
// answer to join sends nothing, because the pushed deal carries the game on. An answer must match
// the command pending under its id, while a push has id 0 and skips that check. A wrong step quits
// with 3, a finished round with 0.
const char* const kScript = R"(
local F = CorvaneFramework
local json = require "json"
local client = F.SocketClient()
local function fail(why) F.Log.error("duel script: " .. why) Engine.Application.Quit(3) end
local pending = {}  -- request id -> command
local function send(command, body)
  local id = client:SendMessage(2, 7, command, json.encode(body))
  pending[id] = command
end
local hand
client:SetOnSocketCallFunc(function(code, r)
  if code == 101 then
    send("login", {name = "Alice", device = "dev-1"})
  elseif code == 104 then
    local command, id, body = r:GetCommand(), r:GetRequestId(), json.decode(r:GetContent())
    if id ~= 0 and pending[id] ~= command then return fail("answer " .. command .. " #" .. id) end
    pending[id] = nil
    if command == "login" then
      if not body.ok or body.player.name ~= "Alice" then return fail("login") end
      send("rooms", {})
    elseif command == "rooms" then
      if #body.rooms ~= 5 then return fail("rooms") end
      send("join", {room = body.rooms[1].id, back = 2})
    elseif command == "join" then
      if not body.ok or body.room ~= 1 then return fail("join") end
    elseif command == "deal" then
      if id ~= 0 or #body.hand ~= 5 or body.opponent ~= 5 then return fail("deal") end
      hand = body.hand
      send("play", {card = hand[1].id})
    elseif command == "play" then
      if not body.ok or body.round ~= 1 or body.mine.id ~= hand[1].id then return fail("play") end
      F.Log.info(string.format("duel script: round %d %s against %s, %s, score %d:%d", body.round, body.mine.id,
                               body.theirs.id, body.winner, body.score[1], body.score[2]))
      Engine.Application.Quit(0)
    else
      fail("unexpected " .. command)
    end
  else
    fail("socket code " .. tostring(code))
  end
end)
client:Connect("127.0.0.1", PORT)
)";

class DuelScriptTest : public corvane_test::PlayerRunTest {};

// The exit code shows that no check in the script failed; the log line shows which cards met and
// how the round was scored.
TEST_F(DuelScriptTest, ASocketClientScriptPlaysARound) {
  gs::Server server;
  server.SetGame(gs::duel::Settings{7});
  std::string script = kScript;
  // The port is known only once the server exists, so it goes into the text before packing. PORT
  // stands in the script once, in the Connect call.
  script.replace(script.find("PORT"), 4, std::to_string(server.Port()));
  Write("Main.lua", script);
  ASSERT_EQ(Pack(dir_ / "src"), 0);
  // These arguments replace Play's default ones instead of adding to them.
  const int code = Play("--fps 200 --seconds 20");
  const std::string log = GameLog();
  EXPECT_EQ(code, 0) << PlayerErr() << log;
  // Seed 7 deals S4 to the player and S11 to the opponent first in room 1.
  EXPECT_NE(log.find("duel script: round 1 S4 against S11, them, score 0:1"), std::string::npos) << log;
}

}  // namespace
