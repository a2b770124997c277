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

-- Frame routines for scripts, driven by the update event:
--
--   local r = Routines.Start(fn, ...)   runs fn(...) as a coroutine at once, up to its first wait
--   Routines.NextFrame()                inside a routine: resume at the next update
--   Routines.Wait(seconds)              resume once that much scaled time has passed
--   Routines.WaitUntil(predicate)       resume at the first update where predicate() is true
--   Routines.Stop(r)                    ends a routine; it never resumes
--
-- An error inside a routine ends that routine and is raised (with its traceback) from the update.

local create, resume, yield, status, running = coroutine.create, coroutine.resume, coroutine.yield,
  coroutine.status, coroutine.running

local waiting = {}
local stopped = setmetatable({}, { __mode = "k" })

local function Step(co, ...)
  local ok, err = resume(co, ...)
  if not ok then error(traceback(co, tostring(err)), 0) end
  if status(co) ~= "dead" and not stopped[co] and not waiting[co] then
    -- A bare yield waits for the next frame.
    waiting[co] = { kind = "frame" }
  end
end

local function Wait(entry)
  local co, main = running()
  if co == nil or main then error("Routines: waiting is only possible inside a routine", 3) end
  waiting[co] = entry
  return yield()
end

Routines = {}

function Routines.Start(fn, ...)
  if type(fn) ~= "function" then error("Routines.Start expects a function, got " .. type(fn), 2) end
  local co = create(fn)
  Step(co, ...)
  return co
end

function Routines.Stop(co)
  if co ~= nil then
    stopped[co] = true
    waiting[co] = nil
  end
end

function Routines.NextFrame() return Wait({ kind = "frame" }) end

function Routines.Wait(seconds) return Wait({ kind = "time", left = tonumber(seconds) or 0 }) end

function Routines.WaitUntil(predicate) return Wait({ kind = "until", predicate = predicate }) end

function Routines.Count()
  local n = 0
  for _ in pairs(waiting) do n = n + 1 end
  return n
end

FrameEvents.Update:Add(function(dt)
  -- Collect first: resuming a routine may start or stop others.
  local due = {}
  for co, entry in pairs(waiting) do
    if entry.kind == "frame" then
      due[#due + 1] = co
    elseif entry.kind == "time" then
      entry.left = entry.left - dt
      if entry.left <= 0 then due[#due + 1] = co end
    elseif entry.kind == "until" and entry.predicate() then
      due[#due + 1] = co
    end
  end
  local firstError
  for i = 1, #due do
    local co = due[i]
    if waiting[co] and not stopped[co] then
      waiting[co] = nil
      local ok, err = pcall(Step, co)
      if not ok and firstError == nil then firstError = err end
    end
  end
  if firstError ~= nil then error(firstError, 0) end
end)
