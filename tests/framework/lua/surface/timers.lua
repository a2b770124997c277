-- Timer tasks from scripts: counted down by the one-second interval at every run of the timer.
local check = require "test.check"
local F = CorvaneFramework

local timer = Engine.SceneObject.Find("GameManager"):GetComponent(F.TimerManager)
check.eq(timer.Interval, 1, "the interval")
check.raises(function() timer:StartTimer(0) end, "StartTimer failed", "a zero interval is refused")

local runs = {}      -- times of the repeating task's runs: one per timer run
local once = {}      -- times the two-second task fired
local paused = 0
local removedFired = false

local repeatId = timer:AddRepeatTask(function() table.insert(runs, Engine.Time.now) end, 1)
local onceId = timer:AddTask(function() table.insert(once, Engine.Time.now) end, 2)
local removedId = timer:AddTask(function() removedFired = true end, 1)
local pausedId = timer:AddTask(function() paused = paused + 1 end, 1)
check.truthy(repeatId >= 1 and onceId > repeatId and removedId > onceId and pausedId > removedId,
  "ids grow from 1")
timer:RemoveTask(removedId)
timer:PauseTask(pausedId)
timer:RemoveTask(999999)

FrameEvents.Update:Add(function()
  if #runs == 3 and paused == 0 and not resumed then
    resumed = true
    timer:ResumeTask(pausedId)
  end
  if #runs < 6 then return end
  check.eq(#once, 1, "a one-shot task fires once")
  check.eq(once[1], runs[2], "delay 2 fires at the second run")
  for i = 2, #runs do
    check.near(runs[i] - runs[i - 1], 1, 0.02, "runs one interval apart")
  end
  check.eq(removedFired, false, "a removed task never fires")
  check.eq(paused, 1, "a paused task fires once resumed")
  timer:RemoveTask(repeatId)
  check.finish()
end)
