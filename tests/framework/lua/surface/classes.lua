-- Static classes refuse calls and construction; constructible ones construct; read-only properties refuse
-- writes; components compare by identity.
local check = require "test.check"
local F = CorvaneFramework

for _, name in ipairs({ "FileUtils" }) do
  check.raises(function() return F[name]() end, "cannot be constructed from scripts", name .. "()")
  check.raises(function() return F[name].New() end, "cannot be constructed from scripts", name .. ".New()")
end
-- Classes reached only through the framework have no constructor either.
for _, name in ipairs({ "Log", "LuaManager", "TimerManager", "CorvaneManager", "AsyncTask" }) do
  check.raises(function() return F[name]() end, "cannot be constructed from scripts", name .. "()")
end
for _, name in ipairs({ "CodecUtil", "Util", "AppConst", "CorvaneUtil" }) do
  check.succeeds(function() assert(F[name]() ~= nil) end, name .. "() constructs")
  check.succeeds(function() assert(F[name].New() ~= nil) end, name .. ".New() constructs")
end

check.raises(function() F.Util.DataPath = "x" end, "read-only", "Util.DataPath")
check.raises(function() F.Util.IsWifi = false end, "read-only", "Util.IsWifi")
check.raises(function() F.Log.Instance = nil end, "read-only", "Log.Instance")
check.raises(function() F.AppConst.AppName = "x" end, "read-only", "AppConst.AppName")
check.raises(function() F.FileUtils.GetDataPath = nil end, "cannot assign to function", "replacing a function")

-- Read/write properties, through the instance and the class alike.
local log = F.Log.Instance
local level = log.LogLevel
log.LogLevel = 0
check.eq(F.Log.LogLevel, 0, "LogLevel written through Instance")
F.Log.LogLevel = level
check.eq(log.LogLevel, level, "LogLevel written through the class")
check.eq(F.Log.Instance == log, true, "Instance is one logger")

-- Managers are components of the host; two lookups give equal references.
local host = Engine.SceneObject.Find("GameManager")
local timer = host:GetComponent(F.TimerManager)
check.truthy(timer ~= nil, "timer manager on the host")
check.eq(timer == host:GetComponent(F.TimerManager), true, "component identity")
check.eq(timer == host:GetComponent(F.LuaManager), false, "different components differ")
local lua = host:GetComponent(F.LuaManager)
check.truthy(lua ~= nil and lua:GetLuaState() ~= nil, "LuaManager:GetLuaState")
check.raises(function() lua.GetLuaState() end, "LuaManager.GetLuaState", "a method called with '.'")

-- Delay is a component scripts add and configure.
local go = Engine.SceneObject("delayed")
local delay = go:AddComponent(F.Delay)
check.eq(delay.delayTime, 1, "Delay.delayTime default")
delay.delayTime = 0.5
check.eq(delay.delayTime, 0.5, "Delay.delayTime written")

-- Members not on the surface are not reachable.
check.eq(F.Util.NoSuchMember, nil, "unknown static member")
check.raises(function() timer.NoSuchProperty = 1 end, "has no member", "unknown instance member")

check.finish()
