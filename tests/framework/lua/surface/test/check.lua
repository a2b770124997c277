-- Assertions for scripts run by the host tests. Failures are collected, never raised, so one run reports
-- every broken case; the C++ side reads TestResults once `done` is set.
local check = {}

TestResults = { failures = {}, passed = 0, done = false }

local function fail(what, detail)
  local info = debug.getinfo(3, "l")
  local line = info and info.currentline or 0
  table.insert(TestResults.failures, string.format("line %d: %s: %s", line, what, detail))
end

local function show(value)
  if type(value) == "string" then
    return string.format("%q", value)
  end
  return tostring(value)
end

function check.eq(actual, expected, what)
  if actual == expected then
    TestResults.passed = TestResults.passed + 1
  else
    fail(what, "expected " .. show(expected) .. ", got " .. show(actual))
  end
end

function check.near(actual, expected, tolerance, what)
  if type(actual) == "number" and math.abs(actual - expected) <= tolerance then
    TestResults.passed = TestResults.passed + 1
  else
    fail(what, "expected " .. show(expected) .. " +- " .. tolerance .. ", got " .. show(actual))
  end
end

function check.truthy(value, what)
  check.eq(not not value, true, what)
end

-- fn must raise an error whose message contains `fragment` (plain text).
function check.raises(fn, fragment, what)
  local ok, message = pcall(fn)
  if ok then
    fail(what, "expected an error containing " .. show(fragment) .. ", got none")
  elseif not string.find(tostring(message), fragment, 1, true) then
    fail(what, "expected an error containing " .. show(fragment) .. ", got " .. show(message))
  else
    TestResults.passed = TestResults.passed + 1
  end
end

function check.succeeds(fn, what)
  local ok, message = pcall(fn)
  if ok then
    TestResults.passed = TestResults.passed + 1
  else
    fail(what, "unexpected error " .. show(message))
  end
end

function check.finish()
  TestResults.done = true
end

return check
