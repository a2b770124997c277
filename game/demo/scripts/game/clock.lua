-- Timers and per-frame tasks on engine time, owned by a screen (or by the session): closing the clock
-- drops everything still pending, so a closed screen's callbacks never run against destroyed widgets.
--
--   local clock = Clock.new("lobby", onError)
--   clock:after(0.5, fn)          fn() once, 0.5 s of engine time from now
--   clock:every(fn)               fn(dt) every frame until it returns true
--   clock:close()
--
-- A callback that raises goes to onError(message) instead of the frame loop, so the game can show the
-- failure and quit rather than run on half set up.
local Clock = {}
Clock.__index = Clock

local traceback = debug.traceback

function Clock.new(name, onError)
  local self = setmetatable({ name = name, tasks = {}, onError = onError, open = true }, Clock)
  self.tick = function(dt) self:run(dt) end
  FrameEvents.Update:Add(self.tick)
  return self
end

function Clock:add(task)
  if not self.open then return task end
  self.tasks[#self.tasks + 1] = task
  return task
end

function Clock:after(seconds, fn)
  return self:add({ due = Engine.Time.now + seconds, fn = fn })
end

function Clock:every(fn)
  return self:add({ each = fn })
end

function Clock:cancel(task)
  if task then task.done = true end
end

-- Tasks added while this runs land in the new list and wait for the next frame; a task that closes the
-- clock stops the walk.
function Clock:run(dt)
  local now, tasks = Engine.Time.now, self.tasks
  local kept = {}
  self.tasks = kept
  for i = 1, #tasks do
    local task = tasks[i]
    if not self.open then return end
    if not task.done then
      local ok, result = true, nil
      if task.each then
        ok, result = xpcall(task.each, traceback, dt)
        if ok and result == true then task.done = true end
      elseif now >= task.due then
        task.done = true
        ok, result = xpcall(task.fn, traceback)
      end
      if not ok then
        self:fail(result)
        return
      end
      if not task.done then kept[#kept + 1] = task end
    end
  end
end

function Clock:fail(message)
  local onError = self.onError
  self:close()
  if onError then onError(self.name .. ": " .. tostring(message)) else error(message, 0) end
end

-- Calls fn(...) now, sending an error to the clock's handler; for callbacks the framework makes.
function Clock:guard(fn)
  return function(...)
    if not self.open then return end
    local ok, err = xpcall(fn, traceback, ...)
    if not ok then self:fail(err) end
  end
end

function Clock:close()
  if not self.open then return end
  self.open = false
  self.tasks = {}
  FrameEvents.Update:Remove(self.tick)
end

return Clock
