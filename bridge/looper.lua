-- The bridge's support script: script-side frame events.
--
--   FrameEvents.Update:Add(fn [, self])       fn(dt) or fn(self, dt) every frame
--   FrameEvents.LateUpdate:Add(fn [, self])   after every component's update
--   FrameEvents.FixedUpdate:Add(fn [, self])  every fixed step, with the fixed delta
--   event:Remove(fn [, self])  event:Clear()  event:Count()
--
-- Handlers added or removed while an event fires take effect from the next firing. An error in one
-- handler does not keep the others from running; the first error is raised once all have run.

local setmetatable, xpcall, traceback, error = setmetatable, xpcall, debug.traceback, error

local Event = {}
Event.__index = Event
local type = type

local function NewEvent(name)
  local event = setmetatable({ name = name, handlers = {}, firing = false }, Event)
  -- The looper reads Fire with a raw lookup.
  event.Fire = Event.Fire
  return event
end

function Event:Add(fn, owner)
  if type(fn) ~= "function" then
    error("FrameEvents." .. self.name .. ":Add expects a function, got " .. type(fn), 2)
  end
  local handlers = self.handlers
  if self.firing then
    handlers = {}
    for i = 1, #self.handlers do handlers[i] = self.handlers[i] end
    self.handlers = handlers
  end
  handlers[#handlers + 1] = { fn = fn, owner = owner }
end

function Event:Remove(fn, owner)
  local old = self.handlers
  local kept = {}
  local removed = false
  for i = 1, #old do
    local h = old[i]
    if not removed and h.fn == fn and h.owner == owner then
      removed = true
      h.removed = true
    else
      kept[#kept + 1] = h
    end
  end
  self.handlers = kept
  return removed
end

function Event:Clear()
  for i = 1, #self.handlers do self.handlers[i].removed = true end
  self.handlers = {}
end

function Event:Count()
  return #self.handlers
end

function Event:Fire(dt)
  local handlers = self.handlers
  local firstError
  self.firing = true
  for i = 1, #handlers do
    local h = handlers[i]
    if not h.removed then
      local ok, err
      if h.owner ~= nil then
        ok, err = xpcall(h.fn, traceback, h.owner, dt)
      else
        ok, err = xpcall(h.fn, traceback, dt)
      end
      if not ok and firstError == nil then firstError = err end
    end
  end
  self.firing = false
  if firstError ~= nil then error(firstError, 0) end
end

FrameEvents = {
  Update = NewEvent("Update"),
  LateUpdate = NewEvent("LateUpdate"),
  FixedUpdate = NewEvent("FixedUpdate"),
}
