-- SocketClient and the network manager's socket side as scripts use them, without a server: events and
-- frames a script hands in itself go through the same queues and the same per-frame dispatch.
local check = require "test.check"
local F = CorvaneFramework

local network = Engine.SceneObject.Find("GameManager"):GetComponent(F.NetworkManager)
check.truthy(network ~= nil, "the network manager")
check.eq(F.SocketClient.Version, 1, "Version on the class")

local client = F.SocketClient()
check.eq(client.Version, 1, "Version on a client")
check.raises(function() client.Version = 2 end, "read-only", "Version is read-only")
check.eq(client:CheckNetwork(), 10001, "no connection yet")
check.eq(client:SendMessage(1, 2, "ping", "{}"), -1, "no connection, no request")

local seen = {}
client:SetOnSocketCallFunc(function(code, r)
  if r then
    seen[#seen + 1] = code .. ":" .. r:GetCommand() .. ":" .. r:GetRequestId() .. ":" .. r:GetContent()
  else
    seen[#seen + 1] = tostring(code)
  end
end)

-- A frame built here, decoded from a reader as a frame obtained by other means would be.
local function be32(n)
  return string.char(math.floor(n / 16777216) % 256, math.floor(n / 65536) % 256, math.floor(n / 256) % 256, n % 256)
end
local function frameBody(command, id, content)
  return string.char(1) .. command .. string.rep("\0", 32 - #command) .. be32(id) .. content
end
for i = 1, 12 do
  local body = frameBody("note", i, "c" .. i)
  client:Decode(Engine.IO.BinaryReader(body, true), #body)
end
client:AddEvent(101)
client:SetMaxPackPerFrame(5)
client:SetPoolSize(2, 20)
client:SetPoolExpireTime(30)

-- The request a script makes itself goes back to the pool through Release.
local request = F.Network.Cluster.Request()
request:Initialize(1, 1, "x", "")
check.succeeds(function() client:Release(request) end, "Release")
check.succeeds(function() client:Release(request) end, "a second Release of an idle request is ignored")
request:Initialize(1, 1, "x", "")
check.eq(request.RequestId > 0, true, "the script still has its request")
client:Release(request)

local frames = 0
FrameEvents.Update:Add(function()
  frames = frames + 1
  if frames == 1 then
    -- The network manager dispatched before the script's update: the event first, then five.
    check.eq(#seen, 6, "one event and five responses in the first frame")
    check.eq(seen[1], "101", "events come first")
    check.eq(seen[2], "104:note:1:c1", "then responses in order")
  elseif frames == 3 then
    check.eq(#seen, 13, "the rest in later frames")
    check.eq(seen[13], "104:note:12:c12", "the last one")
    -- Removed from the list: no more updates from the manager, but the client can still be driven.
    network:RemoveSocketClient(client)
    client:AddEvent(103)
  elseif frames == 5 then
    check.eq(#seen, 13, "a removed client is not updated")
    client:Update()
    check.eq(seen[14], "103", "a script may update it itself")
    network:AddSocketClient(client)
    client:OnDestroy()
    check.eq(client:SendMessage(1, 1, "x", ""), -1, "a destroyed client sends nothing")
    check.raises(function() client:SetOnSocketCallFunc(42) end, "", "a callback must be a function")
    check.finish()
  end
end)
