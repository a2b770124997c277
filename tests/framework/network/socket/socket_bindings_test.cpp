// Runs as a program of its own: the first requests made from Lua are the first of the process.
#include "framework/network/socket/socket_bindings.h"

#include <gtest/gtest.h>

#include <string>

#include "bridge/binder.h"
#include "bridge/engine_bindings.h"
#include "framework/core/app_bindings.h"
#include "bridge/lua_error.h"
#include "bridge/lua_state.h"
#include "framework/network/socket/shared_byte_buf_pool.h"
#include "tests/framework/network/socket/log_capture.h"

namespace {

// Each test gets a new fixture and so a new Lua state, but request ids and the shared pool belong
// to the process. The first test expects id 1 and must stay ahead of any other that initializes a
// request; a test that swaps the pool has to put it back.
class SocketBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge::Binder binder(state_);
    // The shared pool as scripts reach it: the real CorvaneFramework.AppConst, whose classes derive from
    // the engine's.
    bridge::RegisterEngineBindings(binder);
    CorvaneFramework::RegisterAppBindings(binder);
    CorvaneFramework::RegisterSocketBindings(binder);
  }

  // The chunk's first result as a string (numbers and booleans spelled out), or "error: <message>".
  std::string Run(const std::string& code) {
    try {
      auto results = state_.DoString(code, "@case.lua");
      if (results.empty() || results.front().IsNil()) return "nil";
      const auto& v = results.front();
      if (v.GetKind() == bridge::LuaValue::Kind::Number)
        return std::to_string(static_cast<long long>(v.Number()));
      if (v.GetKind() == bridge::LuaValue::Kind::Boolean) return v.Truthy() ? "true" : "false";
      return v.String();
    } catch (const bridge::LuaError& e) {
      return "error: " + e.Message();
    }
  }

  bridge::LuaState state_;
};

// Lua helpers for building and showing frames byte by byte.
const char* const kHelpers = R"(
  local function be32(n) return string.char(math.floor(n / 16777216) % 256, math.floor(n / 65536) % 256,
                                            math.floor(n / 256) % 256, n % 256) end
  local function hex(s) return (s:gsub('.', function(c) return string.format('%02X', c:byte()) end)) end
  local function frame(r) return r:GetBuffer():sub(1, r.Length) end
)";

// A Cluster frame is a 4-byte length, one byte, two 4-byte numbers from the first two arguments, a
// 32-byte command padded with zeros, a 4-byte id and the content: 4+1+4+4+32+4+2 = 51 for '{}'.
// The length leaves out its own four bytes, so it reads 47, or 2F. 'login' takes 5 of the 32
// bytes, and the other 27 show as 54 zero digits.
TEST_F(SocketBindingsTest, ScriptsEncodeTheFramesOfTheWire) {
  // First of the process: id 1 for each format.
  EXPECT_EQ(Run(std::string(kHelpers) + R"(
    local r = CorvaneFramework.Network.Cluster.Request()
    assert(r.RequestId == -1 and r.Length == 0 and r:GetBuffer() == nil)
    r:Initialize(2, 7, 'login', '{}')
    assert(r.RequestId == 1 and r:GetRequestId() == 1 and r.Command == 'login' and r:GetCommand() == 'login')
    assert(r.Length == 51 and #r:GetBuffer() >= 4096)
    return hex(frame(r)))"),
            "0000002F"
            "01"
            "00000002"
            "00000007"
            "6C6F67696E" +
                std::string(54, '0') +
                "00000001"
                "7B7D");

  // The Standard frame has nothing between length and command: 4+32+4+2 = 42, with 38 (26 in hex)
  // as the length. Its id is 1 although a Cluster request came before, so the two formats count
  // separately.
  EXPECT_EQ(Run(std::string(kHelpers) + R"(
    local s = CorvaneFramework.Network.Standard.Request()
    s:Initialize('login', '{}')
    assert(s.RequestId == 1 and s.Length == 42)
    return hex(frame(s):sub(1, 9)))"),
            "000000266C6F67696E");

  // The 40-character command is cut to 32 bytes in the frame while the Command property keeps it
  // whole. Bytes 14 to 45 are the command field, after 4+1+4+4 = 13 bytes; without content the
  // frame is 49 long.
  EXPECT_EQ(Run(std::string(kHelpers) + R"(
    local r = CorvaneFramework.Network.Cluster.Request()
    local long = string.rep('abcd', 10)
    r:Initialize(1, 1, long, '')
    assert(r.RequestId == 2 and r.Command == long and r.Length == 49)
    return frame(r):sub(14, 45))"),
            "abcdabcdabcdabcdabcdabcdabcdabcd");
}

TEST_F(SocketBindingsTest, ScriptsDecodeResponsesFromAReader) {
  // A response body has no length in front: 1+32+4 bytes of header, then the content. The command
  // loses its 28 padding zeros, and remaining == 0 shows that the reader was consumed to the end.
  // The text comes from GetContent, while the Content property is nil.
  EXPECT_EQ(Run(std::string(kHelpers) + R"(
    local body = string.char(1) .. 'pong' .. string.rep('\0', 28) .. be32(9) .. 'hi'
    local reader = Engine.IO.BinaryReader(body, true)
    local resp = CorvaneFramework.Network.Cluster.Response()
    resp:Initialize(reader, #body)
    assert(reader.remaining == 0)
    assert(resp.Content == nil)
    return resp.Command .. ':' .. resp.RequestId .. ':' .. resp:GetRequestId() .. ':' .. resp:GetCommand()
           .. ':' .. resp:GetContent())"),
            "pong:9:9:pong:hi");

  // Little-endian readers read the id the other way round.
  EXPECT_EQ(Run(R"(
    local body = string.rep('x', 32) .. string.char(5, 0, 0, 0) .. '!'
    local resp = CorvaneFramework.Network.Standard.Response()
    resp:Initialize(Engine.IO.BinaryReader(body, false), #body)
    return resp.RequestId)"),
            "5");

  // No content: the reader path cannot wrap an empty array.
  EXPECT_EQ(Run(R"(
    local resp = CorvaneFramework.Network.Standard.Response()
    resp:Initialize(Engine.IO.BinaryReader(string.rep('\0', 36), true), 36))"),
            "error: case.lua:3: offset");
}

// The bytes around 'hello' depend on it: the length 5, its complement and the closing checksum
// must be recomputed if the text changes.
TEST_F(SocketBindingsTest, ScriptsInflateAndResetResponses) {
  corvane_test::LogCapture log;
  // A stored zlib stream of "hello" (no compression), as a server may send one.
  EXPECT_EQ(Run(R"(
    local zlib = string.char(0x78, 0x01, 0x01, 0x05, 0x00, 0xFA, 0xFF) .. 'hello' .. string.char(0x06, 0x2C, 0x02, 0x15)
    local body = string.char(1) .. 'z' .. string.rep('\0', 31) .. string.char(0, 0, 0, 3) .. zlib
    local resp = CorvaneFramework.Network.Cluster.Response()
    resp:Initialize(Engine.IO.BinaryReader(body, true), #body)
    local text = resp:GetUnCompressContent()
    resp:Print()
    resp:Reset()
    assert(resp.RequestId == -1 and resp.Command == '' and resp:GetContent() == '')
    resp:Destroy()
    return text)"),
            "hello");
  // The total for the whole first chunk, so one more line, such as an inflate error, fails here.
  EXPECT_EQ(log.Lines().size(), 5u);

  // '{}' is not a zlib stream: UnCompress raises nothing, logs an error and leaves the content as
  // it was.
  EXPECT_EQ(Run(R"(
    local body = string.char(1) .. 'plain' .. string.rep('\0', 27) .. string.char(0, 0, 0, 3) .. '{}'
    local resp = CorvaneFramework.Network.Cluster.Response()
    resp:Initialize(Engine.IO.BinaryReader(body, true), #body)
    resp:UnCompress()
    return resp:GetContent())"),
            "{}");
  EXPECT_EQ(log.Lines().back().rfind("ERROR uncompress error, command:plain", 0), 0u);
}

TEST_F(SocketBindingsTest, TheSharedPoolCrossesAsAnOpaqueValue) {
  auto original = CorvaneFramework::GetSharedByteBufPool();
  EXPECT_EQ(Run(R"(
    local pool = CorvaneFramework.AppConst.ByteBufPool
    assert(pool ~= nil)
    CorvaneFramework.AppConst.ByteBufPool = nil
    local ok, message = pcall(function()
      CorvaneFramework.Network.Standard.Request():Initialize('a', 'b')
    end)
    CorvaneFramework.AppConst.ByteBufPool = pool
    assert(not ok)
    return message)"),
            "case.lua:6: allocation failed for 'AppConst.ByteBufPool': no pool is set");
  EXPECT_EQ(CorvaneFramework::GetSharedByteBufPool(), original);
}

TEST_F(SocketBindingsTest, MisuseRaisesLuaErrors) {
  // Each class takes its own argument list: the Standard pair is refused here, and the Cluster
  // four below.
  EXPECT_EQ(Run("local r = CorvaneFramework.Network.Cluster.Request() r:Initialize('cmd', 'x')"),
            "error: case.lua:1: unsupport init method");
  EXPECT_EQ(Run("local r = CorvaneFramework.Network.Standard.Request() r:Initialize(1, 2, 'cmd', 'x')"),
            "error: case.lua:1: unsupport init method");
  EXPECT_EQ(Run("local r = CorvaneFramework.Network.Cluster.Request() r.RequestId = 5"),
            "error: case.lua:1: CorvaneFramework.Network.Cluster.Request.RequestId is read-only");
  EXPECT_EQ(Run("local r = CorvaneFramework.Network.Cluster.Response() r.Command = 'x'"),
            "error: case.lua:1: CorvaneFramework.Network.Cluster.Response.Command is read-only");
  // A position out of the integer range is refused, not wrapped to some other offset.
  EXPECT_EQ(Run("local r = Engine.IO.BinaryReader('abcd', true) r.position = 1e30"),
            "error: case.lua:1: Engine.IO.BinaryReader.position: expected number in range of the integer type, "
            "got number");
  EXPECT_EQ(Run("local r = Engine.IO.BinaryReader('abcd', true) r.position = 2 return r:ReadBytes(2)"), "cd");
  // 20 bytes cannot hold the 1+32+4 = 37 of a Cluster header; a fragment of the message is
  // matched, not the full text.
  EXPECT_NE(Run(R"(
    local resp = CorvaneFramework.Network.Cluster.Response()
    resp:Initialize(Engine.IO.BinaryReader(string.rep('\0', 20), true), 20))")
                .find("shorter than its 37-byte header"),
            std::string::npos);
  EXPECT_EQ(Run("local r = CorvaneFramework.Network.Cluster.Request() r:Reset() r:Destroy() return r.Length"),
            "0");
}

}  // namespace
