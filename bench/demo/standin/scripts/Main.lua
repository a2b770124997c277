-- A stand-in for the demo game, so that the measuring program can be run and checked without it: it
-- logs the demo's anchor lines, in the demo's order, after timers of engine time, and its Lua heap at the
-- lobby. Its first start on a persistent folder takes longer and logs an installed update (a folder left
-- in the writable path marks it); later starts go straight on.
local F = CorvaneFramework
local Log = F.Log
local FU = F.FileUtils

local host = Engine.SceneObject.Find("GameManager")
local timer = host and host:GetComponent(F.TimerManager)
if not timer then
  Log.error("stand-in: no timer manager on the host object")
  Engine.Application.Quit(1)
  return
end

local marker = FU.GetWritePath() .. "/stand-in-update"
local first = not FU.IsDirectoryExists(marker)

-- Each step after the previous one, in seconds of engine time.
local steps = {
  { first and 0.6 or 0.1, function()
    if first then
      FU.CreateDirectory(marker)
      Log.info("demo: updated to 1.0.1, loading the game again")
    end
    Log.info("demo: screen login")
  end },
  { 0.5, function()
    Log.info("demo: screen lobby")
    Log.info(string.format("stand-in: lua heap %.1f KB", collectgarbage("count")))
  end },
  { 0.5, function() Log.info("demo: screen table") end },
}
for round = 1, 5 do
  steps[#steps + 1] = { 0.3, function() Log.info("demo: round " .. round .. " played") end }
end
steps[#steps + 1] = { 0.4, function() Log.info("demo: screen result") end }
steps[#steps + 1] = { 0.2, function() Engine.Application.Quit(0) end }

local function run(i)
  local step = steps[i]
  if not step then return end
  timer:AddTask(function()
    step[2]()
    run(i + 1)
  end, step[1])
end

Log.info("demo: screen update")
run(1)
