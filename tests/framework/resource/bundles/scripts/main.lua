-- Runs one scenario (the module named in scenario.txt's place: the test packs it as "scenario") and
-- quits with 7 when every check passed, else logs the failures and quits with 8.
require "scenario"
FrameEvents.Update:Add(function()
  if not (TestResults and TestResults.done) then return end
  if #TestResults.failures == 0 and TestResults.passed > 0 then
    CorvaneFramework.Log.info("scenario passed " .. TestResults.passed)
    Engine.Application.Quit(7)
  else
    CorvaneFramework.Log.warn("scenario failed:\n" .. table.concat(TestResults.failures, "\n"))
    Engine.Application.Quit(8)
  end
end)
