-- The native manager as scripts use it off Android: its defaults, its handlers and the messages a host
-- would post, each delivered through the engine's message-by-name hook at the start of a frame.
local check = require "test.check"
local F = CorvaneFramework

local native = Engine.SceneObject.Find("GameManager"):GetComponent(F.NativeManager)
check.eq(native.DeviceId, nil, "DeviceId off android")
check.eq(native.AstId, nil, "AstId off android")
check.eq(native.CustomId, nil, "CustomId off android")
check.eq(native.DeviceInfo, nil, "DeviceInfo off android")
check.eq(native.DeviceSSID, "", "DeviceSSID off android")
check.eq(native.NetworkName, "unknow", "NetworkName off android")
check.eq(native:callNativeWithReturn("{}"), "", "callNativeWithReturn off android")
check.eq(native:GetAndroidJavaObject(), nil, "no activity off android")
check.eq(native:GetIPv6("10.0.0.1", "9"), "10.0.0.1&&ipv4", "GetIPv6")
check.succeeds(function() native:callNative("{}") end, "callNative off android")
check.raises(function() native.DeviceId = "x" end, "read-only", "DeviceId is read-only")

-- Messages straight into the handler: what is refused, what is dispatched where.
local states, natives = {}, {}
native:SetAppStateCallFunc(function(name) states[#states + 1] = name end)
native:SetNativeCallFunc(function(text) natives[#natives + 1] = text end)
local cases = {
  { '{"action":"onPause"}', "resignActive,enterBackground", 0 },
  { '{"action":"onResume"}', "enterForeground,becomeActive", 0 },
  { '{"action":"memoryWarning"}', "memoryWarning", 0 },
  { '{"action":"networkChanged","type":"wifi"}', "networkChanged", 0 },
  { '{"action":"focusChanged"}', "", 0 },
  { '{"action":"custom","n":1}', "", 1 },
}
for _, case in ipairs(cases) do
  states, natives = {}, {}
  native:HandleNativeMessage(case[1])
  check.eq(table.concat(states, ","), case[2], "states for " .. case[1])
  check.eq(#natives, case[3], "native handler for " .. case[1])
  if case[3] == 1 then check.eq(natives[1], case[1], "the whole text reaches the native handler") end
end
for _, bad in ipairs({ "hello", "[]", '{"action":5}', '{"other":"x"}', "" }) do
  states, natives = {}, {}
  check.raises(function() native:HandleNativeMessage(bad) end, "HandleNativeMessage failed", "refused: " .. bad)
  check.eq(#states + #natives, 0, "nothing dispatched for " .. bad)
end

-- The event: scripts add and remove their functions; the forwarding handler stays.
local ev = native.AppStateReceived
local base = ev.Count
local heard = {}
local function listener(name) heard[#heard + 1] = name end
ev:Add(listener)
check.eq(native.AppStateReceived.Count, base + 1, "a listener joins")
native.AppStateReceived = native.AppStateReceived + function(name) heard[#heard + 1] = "+" .. name end
check.eq(native.AppStateReceived.Count, base + 2, "ev = ev + f adds")
check.raises(function() native.AppStateReceived = {} end, "AppStateReceived", "the list cannot be replaced")
states, heard = {}, {}
native:HandleNativeMessage('{"action":"becomeActive"}')
check.eq(table.concat(states, ","), "becomeActive", "the forwarding handler still runs")
check.eq(table.concat(heard, ","), "becomeActive,+becomeActive", "listeners in order")
check.eq(ev:Remove(listener), true, "Remove")
check.eq(ev:Remove(listener), false, "a second Remove finds nothing")

-- A failing state handler: every subscriber hears both events of onPause, then the error comes out.
native:SetAppStateCallFunc(function(name) states[#states + 1] = name error("state handler failed") end)
states, heard = {}, {}
check.raises(function() native:HandleNativeMessage('{"action":"onPause"}') end, "state handler failed",
  "the first error propagates")
check.eq(table.concat(states, ","), "resignActive,enterBackground", "both events reached the failing handler")
check.eq(table.concat(heard, ","), "+resignActive,+enterBackground", "and the other subscribers")

-- Replacing a handler drops the old one; nil removes it.
native:SetAppStateCallFunc(nil)
native:SetNativeCallFunc(nil)
states, natives = {}, {}
check.succeeds(function() native:HandleNativeMessage('{"action":"onResume"}') end, "no handlers")
check.succeeds(function() native:HandleNativeMessage('{"action":"custom"}') end, "no native handler")
check.eq(#natives, 0, "nothing reached a removed handler")

-- Through the host, as the activity delivers: posted now, handled at the start of the next frame.
local posted = {}
native:SetNativeCallFunc(function(text) posted[#posted + 1] = text end)
Engine.Host.PostMessage("GameManager", "HandleNativeMessage", '{"action":"fromHost"}')
check.eq(#posted, 0, "not before the next frame")
local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == 2 then
    check.eq(posted[1], '{"action":"fromHost"}', "a posted message arrives")
    check.finish()
  end
end)
