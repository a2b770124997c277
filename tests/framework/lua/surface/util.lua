-- Util: conversions, random ranges, clocks, lookups by path, hex digests and device paths.
local check = require "test.check"
local U = CorvaneFramework.Util

for _, case in ipairs({
  { 2.5, 2 }, { 3.5, 4 }, { -2.5, -2 }, { 2.4, 2 }, { "42", 42 }, { " -7 ", -7 }, { "+8", 8 },
  { true, 1 }, { false, 0 },
}) do
  check.eq(U.Int(case[1]), case[2], "Int(" .. tostring(case[1]) .. ")")
  check.eq(U.Long(case[1]), case[2], "Long(" .. tostring(case[1]) .. ")")
end
check.eq(U.Int(nil), 0, "Int(nil)")
check.eq(U.Long(1e12), 1e12, "Long beyond 32 bits")
for _, bad in ipairs({ "4.5", "abc", "", 1e12, -3e9 }) do
  check.raises(function() U.Int(bad) end, "Int failed", "Int(" .. tostring(bad) .. ")")
end
check.raises(function() U.Int({}) end, "Int failed", "Int of a table")

for _, case in ipairs({ { 0.125, 0.12 }, { 0.375, 0.38 }, { 1.2345, 1.23 }, { "2.5", 2.5 }, { 7, 7 }, { -0.125, -0.12 } }) do
  check.near(U.Float(case[1]), case[2], 1e-6, "Float(" .. tostring(case[1]) .. ")")
end
check.raises(function() U.Float("x1") end, "Float failed", "Float of a non-number")

local seen = {}
for _ = 1, 200 do
  local r = U.Random(1, 3)
  seen[r] = true
  if r ~= 1 and r ~= 2 then check.eq(r, "1 or 2", "integer Random excludes max") end
end
check.truthy(seen[1] and seen[2], "integer Random reaches both values")
check.eq(U.Random(5, 5), 5, "empty integer range")
-- Whole bounds out of the integer range, or NaN, are refused instead of wrapping around.
check.raises(function() U.Random(1e10, 2e10) end,
             "CorvaneFramework.Util.Random: argument 1 expected number in range of the integer type, got number",
             "Random(1e10, 2e10)")
check.raises(function() U.Random(0, 2 ^ 31) end, "argument 2 expected number in range of the integer type",
             "Random(0, 2^31)")
for _ = 1, 200 do
  local r = U.Random(0.5, 1.5)
  if r < 0.5 or r > 1.5 then check.eq(r, "in [0.5, 1.5]", "float Random range") end
end

local ms = U.GetTime()
check.truthy(ms > 1.6e12, "GetTime is milliseconds since 1970")
check.truthy(math.abs(U.GetTimeStamp() - math.floor(ms / 1000)) <= 1, "GetTimeStamp is seconds")

-- root / a / b, and a sibling c of a.
local root = Engine.SceneObject("root")
local a = Engine.SceneObject("a")
local b = Engine.SceneObject("b")
local c = Engine.SceneObject("c")
a.transform:SetParent(root.transform, false)
b.transform:SetParent(a.transform, false)
c.transform:SetParent(root.transform, false)
check.eq(U.Child(root, "a/b"), b, "Child by path from a scene object")
check.eq(U.Child(root.transform, "a/b"), b, "Child by path from a transform")
check.eq(U.Child(root, "a/x"), nil, "Child not found")
check.eq(U.Child(nil, "a"), nil, "Child of nil")
check.eq(U.Peer(a, "c"), c, "Peer finds a sibling")
check.eq(U.Peer(b.transform, "b"), b, "Peer finds itself under its parent")
check.eq(U.Peer(root, "a"), nil, "Peer of a root")

check.eq(U.md5(""), "d41d8cd98f00b204e9800998ecf8427e", "md5 hex of the empty text")
check.eq(U.md5("abc"), "900150983cd24fb0d6963f7d28e17f72", "md5 hex")
local path = Engine.Application.persistentPath .. "/hex.txt"
local f = assert(io.open(path, "wb"))
f:write("abc")
f:close()
check.eq(U.md5file(path), "900150983cd24fb0d6963f7d28e17f72", "md5file hex")
check.eq(U.md5file(path .. ".missing"), "", "md5file of a missing file")

local persistent = Engine.Application.persistentPath
check.eq(U.DataPath, persistent .. "/zolk/", "DataPath")
check.eq(U.GetRelativePath(), "file:///" .. persistent .. "/zolk/", "GetRelativePath")
check.eq(U.AppContentPath(), Engine.Application.packagedPath .. "/", "AppContentPath off android")
check.eq(U.GetFileText("no/such/file.txt"), nil, "GetFileText of a missing file")
-- Both follow the host's reachability, which a desktop run starts at a local network.
local reach = {
  {"local", true, true},
  {"carrier", true, false},
  {"none", false, false},
}
for _, case in ipairs(reach) do
  Engine.Host.SetReachability(case[1])
  check.eq(U.NetAvailable, case[2], "NetAvailable with " .. case[1])
  check.eq(U.IsWifi, case[3], "IsWifi with " .. case[1])
end
Engine.Host.SetReachability("local")
check.raises(function() Engine.Host.SetReachability("wired") end, "SetReachability failed for 'wired'",
             "unknown reachability")
check.eq(U.CheckRuntimeFile(), 0, "CheckRuntimeFile")
check.eq(U.CheckEnvironment(), true, "CheckEnvironment")
check.succeeds(function() U.ClearMemory() end, "ClearMemory")

-- ClearChild destroys every child at the end of the frame; nil is nothing.
check.succeeds(function() U.ClearChild(nil) end, "ClearChild(nil)")
U.ClearChild(root.transform)
local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == 2 then
    check.eq(root.transform.childCount, 0, "ClearChild removed every child")
    check.raises(function() return b.name end, "destroyed", "grandchildren went with their parent")
    check.finish()
  end
end)
