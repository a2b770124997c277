-- What every part of the game shares: the framework's managers, the servers it was started with, the UI
-- canvas, the player, and the one way out (quit, or fail with a message and a non-zero code).
local F = CorvaneFramework
local Log = F.Log

local App = {
  -- Exit codes of the failure paths, so a run's caller can tell them apart.
  EXIT_NETWORK = 2,
  EXIT_REFUSED = 3,
  EXIT_CONTENT = 4,
  EXIT_SCRIPT = 5,
  -- Seconds a failure message stays on screen before the game quits.
  FAIL_SECONDS = 2,
}

local quitting = false
local cleanups = {}

function App.init(options)
  local host = Engine.SceneObject.Find("GameManager")
  if not host then error("the framework's manager host is missing") end
  App.boot = options.boot
  App.servers = options.servers or {}
  App.resources = host:GetComponent(F.ResourceManager)
  App.scenes = host:GetComponent(F.SceneManager)
  App.network = host:GetComponent(F.NetworkManager)
  App.native = host:GetComponent(F.NativeManager)
  local canvas = Engine.SceneObject.FindWithTag("UICanvas")
  if not canvas then error("the start scene has no UI canvas") end
  -- The canvas carries every screen; the table is a scene of its own, and switching to it must not take
  -- the canvas (and the screen shown on it) down.
  Engine.Object.KeepAcrossScenes(canvas)
  App.canvas = canvas
  quitting = false
end

function App.log(text)
  Log.info("demo: " .. text)
end

---------------------------------------------------------------------------------------------------------
-- What the run costs, for the summary the game logs at its end: when each screen began to load and was
-- shown (real seconds since start-up), the frames of the table, and the memory in use at the lobby.

local metrics = { opened = {}, shown = {}, order = {} }

-- The process's resident memory in KiB, where the system says (Linux); nil elsewhere.
local function residentKiB()
  local f = io and io.open("/proc/self/status")
  if not f then return nil end
  local text = f:read("*a")
  f:close()
  return tonumber(text:match("VmRSS:%s*(%d+)"))
end

function App.opening(name)
  metrics.opened[name] = Engine.Time.realSinceStart
end

-- Logs the anchor line "demo: screen <name>": the screen is complete and its animations are over.
function App.shown(name)
  local now = Engine.Time.realSinceStart
  metrics.shown[name] = { at = now, frame = Engine.Time.frame }
  metrics.order[#metrics.order + 1] = name
  if name == "lobby" then
    metrics.luaKiB = collectgarbage("count")
    metrics.processKiB = residentKiB()
  end
  App.log("screen " .. name)
end

-- Marks the end of the table's last round, for the frame rate at the table.
function App.tableDone()
  metrics.tableEnd = { at = Engine.Time.realSinceStart, frame = Engine.Time.frame }
end

function App.summary()
  local parts = {}
  local lobby = metrics.shown.lobby
  if lobby then parts[#parts + 1] = string.format("start to lobby %.2f s", lobby.at) end
  local loads = {}
  for _, name in ipairs(metrics.order) do
    local opened, shown = metrics.opened[name], metrics.shown[name]
    if opened and shown then loads[#loads + 1] = string.format("%s %.2f s", name, shown.at - opened) end
  end
  if #loads > 0 then parts[#parts + 1] = "screens ready in " .. table.concat(loads, ", ") end
  local table0, table1 = metrics.shown.table, metrics.tableEnd
  if table0 and table1 and table1.at > table0.at then
    local frames = table1.frame - table0.frame
    parts[#parts + 1] = string.format("table %d frames in %.2f s (%.1f fps)", frames, table1.at - table0.at,
                                      frames / (table1.at - table0.at))
  end
  if metrics.luaKiB then
    parts[#parts + 1] = string.format("memory at the lobby: Lua %.0f KiB%s", metrics.luaKiB,
      metrics.processKiB and string.format(", process %.1f MiB", metrics.processKiB / 1024) or "")
  end
  App.log("summary: " .. table.concat(parts, "; "))
end

-- The running game's version, as the version module of the shipped (or updated) scripts says.
function App.version()
  local ok, version = pcall(require, "game.version")
  if ok and type(version) == "table" then version = version.version end
  if not ok or version == nil then version = F.LuaHelper.GetClientVersion() end
  return tostring(version)
end

-- A base URL without a trailing slash, or nil when the game was started without an HTTP server.
function App.httpBase()
  local base = App.servers.http
  if type(base) ~= "string" or base == "" then return nil end
  return (base:gsub("/+$", ""))
end

-- fn() runs once when the game ends, however it ends (closing the session, releasing bundle groups).
function App.onExit(fn)
  cleanups[#cleanups + 1] = fn
end

local function cleanUp()
  local list = cleanups
  cleanups = {}
  for i = #list, 1, -1 do
    local ok, err = pcall(list[i])
    if not ok then Log.warn("demo: clean-up failed: " .. tostring(err)) end
  end
end

function App.quit(code)
  if quitting then return end
  quitting = true
  cleanUp()
  Engine.Application.Quit(code or 0)
end

-- A UI object under `parent` covering the part of it between the anchors `low` and `high`.
local function uiObject(name, parent, low, high)
  local obj = Engine.SceneObject(name)
  obj.transform:SetParent(parent.transform, false)
  obj.layer = 5
  local r = obj:AddComponent(Engine.UI.LayoutRect)
  r:SetAnchors(low, high)
  r.sizeBeyondAnchors = Engine.Vector2(0, 0)
  r.anchoredPosition = Engine.Vector2(0, 0)
  return obj
end

-- A plain overlay made by script: the failure may be that no bundle loads.
local function showMessage(text)
  local canvas = App.canvas or Engine.SceneObject.FindWithTag("UICanvas")
  if not canvas then return end
  local box = uiObject("FailureMessage", canvas, Engine.Vector2(0, 0), Engine.Vector2(1, 1))
  box:AddComponent(Engine.UI.Image).color = Engine.Color(0.05, 0.05, 0.06, 0.94)
  local line = uiObject("Text", box, Engine.Vector2(0.1, 0.3), Engine.Vector2(0.9, 0.7))
  local t = line:AddComponent(Engine.UI.Text)
  t.fontSize = 28
  t.wrap = true
  t.alignment = Engine.UI.Text.MiddleCenter
  t.color = Engine.Color(1, 0.7, 0.6, 1)
  t.text = text
end

-- Logs why, shows it, and quits with `code` a moment later; never returns control to a half-built game.
function App.fail(reason, code)
  if quitting then return end
  quitting = true
  code = code or App.EXIT_SCRIPT
  Log.error("demo: failed: " .. tostring(reason))
  local ok, err = pcall(showMessage, "Something went wrong:\n" .. tostring(reason):gsub("\n.*", ""))
  if not ok then Log.warn("demo: the failure message could not be shown: " .. tostring(err)) end
  cleanUp()
  local quitAt = Engine.Time.now + App.FAIL_SECONDS
  local function wait()
    if Engine.Time.now >= quitAt then
      FrameEvents.Update:Remove(wait)
      Engine.Application.Quit(code)
    end
  end
  FrameEvents.Update:Add(wait)
end

return App
