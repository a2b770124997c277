-- Helpers the demo's entry script shares with the rest of the game.
local util = {}

function util.greeting(name)
  return string.format("hello from the demo, %s", name)
end

-- Sum of a list of numbers; nil entries are skipped so half-filled score rows still add up.
function util.sum(list)
  local total = 0
  for _, value in ipairs(list) do
    total = total + (value or 0)
  end
  return total
end

-- The seconds left before the demo quits, for the countdown line.
function util.describeDelay(seconds)
  if seconds == 1 then
    return "1 second"
  end
  return tostring(seconds) .. " seconds"
end

return util
