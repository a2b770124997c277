// Game scripts talking to a real game server through the real player and its frame loop: a packed game,
// corvane-player, and the loopback game server in this process.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/files.h"
#include "tests/support/player_run.h"
#include "tools/game_server/game_server.h"

namespace {
namespace gs = corvane::game_server;

using corvane_test::ReadText;

// Replaces every occurrence. The search resumes behind the inserted text, so a replacement that
// itself contains the pattern is not expanded again. The pattern must not be empty, as an empty
// one matches at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// Play here hides the base class's Play, so each run in these tests names its script and repacks
// it first.
class SessionPlayerTest : public corvane_test::PlayerRunTest {
 protected:
  // Packs `main` as Main.lua and plays it; the script ends the run with Engine.Application.Quit.
  int Play(const std::string& main, const std::string& options) {
    Write("Main.lua", main);
    if (Pack(dir_ / "src") != 0) {
      // ASSERT macros return void and cannot be used in a function returning int, so the failure
      // is added by hand; -1 matches no exit code the tests expect.
      ADD_FAILURE() << ReadText(dir_ / "pack.err");
      return -1;
    }
    return PlayerRunTest::Play(options);
  }

  // The positions of `texts` in the log, which must all be there and in this order.
  void ExpectInOrder(const std::string& log, const std::vector<std::string>& texts) {
    // Each search starts behind the previous match, so a text listed twice must also occur twice.
    std::size_t at = 0;
    for (const std::string& text : texts) {
      const std::size_t found = log.find(text, at);
      // Leaves this helper at the first missing text, before npos could enter the sum below; the
      // calling test carries on.
      ASSERT_NE(found, std::string::npos) << "'" << text << "' missing or out of order in\n" << log;
      at = found + text.size();
    }
  }
};

// The scripts' side of one session, frame by frame: connect, log in, fifteen pushed messages while no
// callback is set, then the server closing.
const char* const kSessionScript = R"(
local F = CorvaneFramework
local client = F.SocketClient()
local function fail(why) F.Log.error("session test: " .. why) Engine.Application.Quit(3) end
if client:CheckNetwork() ~= 10001 then return fail("a fresh client is not 10001") end
if client.Version ~= 1 then return fail("Version") end

local connects, closes, loginId, notes, perFrame = 0, 0, nil, {}, {}
local state, wait = "connecting", 0
local onSocket
onSocket = function(code, r)
  if code == 101 then
    connects = connects + 1
    loginId = client:SendMessage(2, 7, "login", "{}")
  elseif code == 104 then
    local command = r:GetCommand()
    if command == "login" then
      if r:GetRequestId() ~= loginId or r:GetContent() ~= "{}" then fail("login echo") end
      -- No callback while the pushed messages arrive: they queue up.
      client:SetOnSocketCallFunc(nil)
      client:SendMessage(1, 1, "many", "")
      state, wait = "queueing", 40
    elseif command == "note" then
      notes[#notes + 1] = r:GetContent()
      local f = Engine.Time.frame
      perFrame[f] = (perFrame[f] or 0) + 1
    end
  elseif code == 103 then
    closes = closes + 1
  else
    fail("unexpected code " .. tostring(code))
  end
end
client:SetOnSocketCallFunc(onSocket)
client:Connect("127.0.0.1", PORT)

FrameEvents.Update:Add(function()
  if state == "queueing" then
    wait = wait - 1
    if wait == 0 then
      client:SetOnSocketCallFunc(onSocket)
      state = "collecting"
    end
  elseif state == "collecting" and #notes == 15 then
    local counts = {}
    for _, n in pairs(perFrame) do counts[#counts + 1] = n end
    table.sort(counts, function(a, b) return a > b end)
    if #counts ~= 2 or counts[1] ~= 10 or counts[2] ~= 5 then
      return fail("fifteen arrived as " .. table.concat(counts, "+"))
    end
    for i = 1, 15 do if notes[i] ~= "n" .. i then return fail("order at " .. i) end end
    client:SendMessage(1, 1, "bye", "")
    state = "closing"
  elseif state == "closing" and closes == 1 then
    state, wait = "closed", 10
  elseif state == "closed" then
    wait = wait - 1
    if wait == 0 then
      if closes ~= 1 or connects ~= 1 then return fail("closes " .. closes .. ", connects " .. connects) end
      if client:CheckNetwork() ~= 10003 then return fail("after the close") end
      F.Log.info("session test: login id " .. tostring(loginId))
      Engine.Application.Quit(loginId == 1 and 0 or 4)
    end
  end
end)
)";

TEST_F(SessionPlayerTest, ADesktopSessionFromConnectToServerClose) {
  gs::Server server;
  // One "many" request makes the server push fifteen "note" messages; {n} becomes the running
  // number, which the script compares as n1 to n15.
  server.SetRule("many", {gs::Rule::Kind::kPush, "note", "n{n}", 15});
  server.SetRule("bye", {gs::Rule::Kind::kClose, "", "", 0});
  // The port is known only once the server exists, so it is put into the script text at run time.
  const std::string script = Replace(kSessionScript, "PORT", std::to_string(server.Port()));
  // The peer's close is logged at error level, so --fail-on-error would count it.
  EXPECT_EQ(Play(script, "--fps 200 --seconds 20"), 0) << PlayerErr() << GameLog();

  const std::string log = GameLog();
  // The texts are matched exactly as the framework logs them, spelling included, so rewording a
  // log line breaks this check.
  ExpectInOrder(log, {"check network rtn:10001", "new tcp socket, networkName:unknow",
                      "start connect server host:127.0.0.1, port:" + std::to_string(server.Port()) + ", isIPv6:False",
                      "connect server succ", "disconnect server, protocal:103, msg:bytesRead < 1",
                      "check network rtn:10003", "session test: login id 1"});
  ASSERT_GE(server.Requests().size(), 1u);
  const gs::Request first = server.Requests()[0];
  // Numbers are big-endian. The length 0x2F is 47, the 51 bytes of the frame less the four of the
  // length itself; the 2 and 7 are the first two arguments of the script's SendMessage, followed
  // by the start of the command.
  const std::vector<uint8_t> expected = {0, 0, 0, 0x2F, 1, 0, 0, 0, 2, 0, 0, 0, 7, 'l', 'o', 'g', 'i', 'n'};
  // Has to stop the test on a wrong size, because the comparisons below read 18 bytes from the
  // front and 6 from the back.
  ASSERT_EQ(first.frame.size(), 51u);
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), first.frame.begin()));
  // The frame ends with the request id, 1 for the first send, as four bytes and then the content
  // "{}".
  EXPECT_EQ(std::vector<uint8_t>(first.frame.end() - 6, first.frame.end()),
            (std::vector<uint8_t>{0, 0, 0, 1, '{', '}'}));
}

// What a failing connect looks like from a script: one 105, and sends that give their request back.
TEST_F(SessionPlayerTest, AConnectThatFailsReportsOnceToTheScript) {
  // Names under .invalid are reserved and never resolve, so the failure needs no outside server. A
  // send before Connect must return -1, while one after the failure still gets a positive id.
  // Looking only at frame 30 leaves time for a wrongly repeated 105 to show up in codes.
  const char* script = R"(
local F = CorvaneFramework
local client = F.SocketClient()
local codes = {}
client:SetOnSocketCallFunc(function(code) codes[#codes + 1] = code end)
if client:SendMessage(1, 1, "early", "") ~= -1 then Engine.Application.Quit(3) end
client:Connect("no-such-host.invalid", 4000)
local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == 30 then
    local id = client:SendMessage(1, 1, "late", "")
    Engine.Application.Quit((#codes == 1 and codes[1] == 105 and id > 0) and 0 or 4)
  end
end)
)";
  EXPECT_EQ(Play(script, "--fixed-dt 0.016 --frames 400"), 0) << PlayerErr() << GameLog();
  EXPECT_NE(GameLog().find("connect server error"), std::string::npos) << GameLog();
}

// On Android the host answers: identifiers, network name, and life-cycle messages turned into states.
TEST_F(SessionPlayerTest, OnAndroidTheHostAnswersAndItsMessagesBecomeStates) {
  // The messages arrive in frames 60 to 62 and the changed answer in frame 70, all before the
  // script checks them in frame 75. The second and third message name no object or method, yet are
  // expected at the same manager. Backslashes stay in this raw string because the quotes they
  // escape lie inside JSON strings.
  corvane_test::WriteText(dir_ / "host.json", R"({
    "answers": {"getDeviceId": "dev-42", "getNetworkName": "wifi"},
    "messages": [{"frame": 60, "object": "GameManager", "method": "HandleNativeMessage", "text": "{\"action\":\"onPause\"}"},
                 {"frame": 61, "text": "{\"action\":\"custom\",\"n\":1}"},
                 {"frame": 62, "text": "{\"action\":\"focusChanged\"}"}],
    "changes": [{"frame": 70, "answers": {"getNetworkName": "4g"}}]
  })");
  // The call counts pin the caching: DeviceId is read twice but asked once, a null AstId is asked
  // again on each read, and CustomId keeps its value after the answer is withdrawn. NetworkName
  // must not be cached, as it turns from wifi to 4g. A pause becomes resignActive and a focus
  // change enterBackground, for both the callback and the subscriber; the custom action reaches
  // only the native callback, with its text unchanged.
  const char* script = R"(
local F = CorvaneFramework
local native = Engine.SceneObject.Find("GameManager"):GetComponent(F.NativeManager)
local function fail(why) F.Log.error("native test: " .. why) Engine.Application.Quit(3) end
if native.DeviceId ~= "dev-42" or native.DeviceId ~= "dev-42" then return fail("DeviceId") end
if native.NetworkName ~= "wifi" then return fail("NetworkName") end
if native.AstId ~= nil then return fail("a null answer") end
if native:GetIPv6("10.0.0.1", "80") ~= "10.0.0.1&&ipv4" then return fail("GetIPv6") end
if native.AstId ~= nil then return fail("a null answer, again") end
local function asked(method)
  local n = 0
  for _, call in ipairs(Engine.Host.Calls()) do
    if call.method == method then n = n + 1 end
  end
  return n
end
if asked("getDeviceId") ~= 1 then return fail("getDeviceId asked " .. asked("getDeviceId") .. " times") end
if asked("getAstId") ~= 2 then return fail("a null answer is asked again") end
Engine.Host.SetAnswer("getCustomId", "custom-1")
if native.CustomId ~= "custom-1" then return fail("CustomId") end
Engine.Host.SetAnswer("getCustomId", nil)
if native.CustomId ~= "custom-1" then return fail("CustomId is cached") end
Engine.Host.SetAnswer("getDeviceSSID", "home")
if native.DeviceSSID ~= "home" then return fail("DeviceSSID") end
local activity = native:GetAndroidJavaObject()
if activity == nil or activity:CallString("getDeviceId") ~= "dev-42" then return fail("the activity object") end
native:callNative('{"action":"ping"}')
local last = Engine.Host.Calls()[#Engine.Host.Calls()]
if last.method ~= "callNativeMethod" or last.args[1] ~= '{"action":"ping"}' then return fail("callNative") end
local states, others, heard = {}, {}, {}
native:SetAppStateCallFunc(function(name) states[#states + 1] = name end)
native:SetNativeCallFunc(function(text) others[#others + 1] = text end)
native.AppStateReceived:Add(function(name) heard[#heard + 1] = name end)
FrameEvents.Update:Add(function()
  local f = Engine.Time.frame
  if f == 75 then
    if table.concat(states, ",") ~= "resignActive,enterBackground" then return fail("states " .. table.concat(states, ",")) end
    if table.concat(heard, ",") ~= "resignActive,enterBackground" then return fail("subscriber") end
    if #others ~= 1 or others[1] ~= '{"action":"custom","n":1}' then return fail("native messages") end
    if native.NetworkName ~= "4g" then return fail("changed answer") end
    Engine.Application.Quit(0)
  end
end)
)";
  // Unlike the socket session, this run is expected to log no errors, so --fail-on-error can be
  // on.
  EXPECT_EQ(Play(script, "--platform android --host-config " + (dir_ / "host.json").string() +
                             " --fixed-dt 0.016 --frames 200 --fail-on-error"),
            0)
      << PlayerErr() << GameLog();
  EXPECT_NE(GameLog().find("native message data {\"action\":\"onPause\"}"), std::string::npos) << GameLog();
}

}  // namespace
