-- The checksum task as an update script uses it: its function is called each frame and once at the end,
-- and reads the task's results inside it.
local check = require "test.check"
local dir = CorvaneFramework.FileUtils.GetWritePath()

local function watch(diff, folder)
  local run = { calls = 0, finals = 0 }
  run.task = CorvaneFramework.HotUpdateUtil.HotUpdateCheckSum(dir .. "/" .. diff, dir .. "/" .. folder, function()
    run.calls = run.calls + 1
    if run.task.Status ~= 0 then
      run.finals = run.finals + 1
      run.total, run.status, run.error, run.progress =
        run.task.TotalFileNum, run.task.Status, run.task.Error, run.task.Progress
    end
  end)
  return run
end

local missing = watch("diff.txt", "upd")
local passing = watch("diff_ok.txt", "upd")
local noDiff = watch("none.txt", "upd")
local noDir = watch("diff.txt", "nowhere")
local made = CorvaneFramework.HotUpdateCheckSumTask(dir .. "/diff_ok.txt", dir .. "/upd")
made:Start()
made:Start()

-- The workers run on the wall clock while a fixed-step run's clocks do not: wait for their ends by the
-- wall clock (10 s at most).
local started = os.time()
FrameEvents.Update:Add(function()
  local ended = missing.finals + passing.finals + noDiff.finals + noDir.finals
  if ended < 4 and os.time() - started < 10 then return end
  check.eq(missing.total, 3, "three files listed")
  check.eq(missing.status, -1, "the second file is missing")
  check.eq(missing.error, "checksum failed", "with the failure's text")
  check.eq(missing.progress, 1, "one file was verified before it")
  check.eq(missing.finals, 1, "exactly one call sees the end")
  check.truthy(missing.calls >= 1, "the function was called")
  check.eq(passing.status, 1, "every listed file matches")
  check.eq(passing.progress, 2, "both verified")
  check.eq(passing.finals, 1, "one final call")
  check.eq(noDiff.error, "no diff file", "a missing difference file")
  check.eq(noDir.error, "no hotupdate dir", "a missing update folder")
  check.eq(noDiff.finals, 1, "a task that fails at once still calls its function")
  check.eq(made.Status, 0, "a task without a function has nobody to publish its results to")
  check.finish()
end)
