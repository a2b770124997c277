-- The session with the game server over one SocketClient: Cluster frames whose contents are JSON texts.
-- A request is answered by a frame with the same command and request id; a frame with request id 0 is a
-- push. Every request has a deadline on engine time, so a server that never answers ends in a failure
-- the game can show instead of a screen that waits for ever.
local json = require "json"
local Clock = require "game.clock"

local F = CorvaneFramework
local Log = F.Log

local CONNECTED, ERROR, CLOSED, MESSAGE, CONNECT_FAILED = 101, 102, 103, 104, 105
-- The cluster route of every request: the demo server has one server of one type.
local SERVER_TYPE, SERVER_ID = 1, 1

local Net = {
  CONNECT_SECONDS = 8,
  REQUEST_SECONDS = 10,
}
Net.__index = Net

-- handlers.onFailure(reason) is called once, for a refused or lost connection or a missed deadline.
function Net.open(host, port, handlers)
  local self = setmetatable({ host = host, port = port, pending = {}, pushes = {}, handlers = handlers,
                              state = "connecting" }, Net)
  self.clock = Clock.new("net", function(message) self:failure("script error in a reply: " .. message) end)
  self.client = F.SocketClient()
  self.client:SetOnSocketCallFunc(function(code, response) self:onSocket(code, response) end)
  self.connectDeadline = self.clock:after(Net.CONNECT_SECONDS, function()
    self:failure(string.format("the game server at %s:%d did not answer within %d seconds", host, port,
                               Net.CONNECT_SECONDS))
  end)
  self.clock:every(function() self:checkDeadlines() end)
  self.client:Connect(host, port)
  return self
end

function Net:onSocket(code, response)
  if self.state == "closed" then return end
  if code == CONNECTED then
    self.state = "open"
    self.clock:cancel(self.connectDeadline)
    if self.handlers.onConnected then self.clock:guard(self.handlers.onConnected)() end
  elseif code == MESSAGE then
    self:onMessage(response)
  elseif code == CONNECT_FAILED then
    self:failure(string.format("the game server at %s:%d is unreachable", self.host, self.port))
  elseif code == CLOSED or code == ERROR then
    self:failure("the connection to the game server was lost")
  end
end

function Net:onMessage(response)
  local command, id, text = response:GetCommand(), response:GetRequestId(), response:GetContent()
  local ok, content = pcall(json.decode, text or "")
  if not ok or type(content) ~= "table" then
    return self:failure("the game server sent a '" .. tostring(command) .. "' that is not JSON")
  end
  if id ~= 0 then
    local request = self.pending[id]
    if not request then
      Log.warn("demo: a '" .. tostring(command) .. "' answer nobody waits for (request " .. id .. ")")
      return
    end
    self.pending[id] = nil
    self.clock:guard(request.onReply)(content)
  else
    local onPush = self.pushes[command]
    if onPush then
      self.clock:guard(onPush)(content)
    else
      Log.warn("demo: an unexpected push '" .. tostring(command) .. "'")
    end
  end
end

-- Sends `command` with `content` (a table, sent as JSON); onReply(content) gets the decoded answer.
function Net:request(command, content, onReply)
  if self.state ~= "open" then
    return self:failure("'" .. command .. "' asked while the session is " .. self.state)
  end
  local id = self.client:SendMessage(SERVER_TYPE, SERVER_ID, command, json.encode(content or {}))
  if not id or id <= 0 then
    return self:failure("'" .. command .. "' could not be sent")
  end
  self.pending[id] = { command = command, onReply = onReply, due = Engine.Time.now + Net.REQUEST_SECONDS }
end

-- onPush(content) for every push of `command`.
function Net:on(command, onPush)
  self.pushes[command] = onPush
end

function Net:checkDeadlines()
  local now = Engine.Time.now
  for _, request in pairs(self.pending) do
    if now >= request.due then
      return self:failure(string.format("the game server did not answer '%s' within %d seconds", request.command,
                                        Net.REQUEST_SECONDS))
    end
  end
end

function Net:failure(reason)
  if self.state == "closed" then return end
  self:close()
  local onFailure = self.handlers.onFailure
  if onFailure then onFailure(reason) end
end

function Net:close()
  if self.state == "closed" then return end
  self.state = "closed"
  self.pending = {}
  self.clock:close()
  self.client:SetOnSocketCallFunc(nil)
  self.client:CloseSocket()
end

return Net
