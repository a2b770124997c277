-- Entry script: the bootstrap that ships in the packaged folder and is never updated. It picks the version
-- to run, shows a progress screen while it asks the HTTP server for a newer one, and then starts the game
-- (its modules loaded from the version folder in use).
local Update = require "corvane.update"
local json = require "json"

local F = CorvaneFramework
local FU = F.FileUtils
local Log = F.Log
local V = Engine.Vector2

-- What is loaded now belongs to the bootstrap; whatever loads later is the game's and is loaded again
-- after an update.
local bootstrapModules = {}
for name in pairs(package.loaded) do bootstrapModules[name] = true end

local boot = Update.Boot()

-- The servers the caller of the packer wrote beside the packaged scripts, or nil.
local function readServers()
  local path = FU.GetDataPath() .. "/servers.json"
  if not FU.IsFileExists(path) then return nil end
  local ok, servers = pcall(function() return json.decode(FU.getFileContent(path)) end)
  if not ok or type(servers) ~= "table" then
    Log.warn("demo: servers.json does not read: " .. tostring(servers))
    return nil
  end
  return servers
end

---------------------------------------------------------------------------------------------------------
-- The progress screen: a title, the stage, and a bar that fills with the stage's fraction.

local STAGE_TEXT = {
  check = "Checking for updates",
  download = "Downloading the update",
  extract = "Unpacking the update",
  verify = "Checking the update",
}

local function Box(name, parent, low, high, size, position)
  local o = Engine.SceneObject(name)
  o.transform:SetParent(parent.transform, false)
  local r = o:AddComponent(Engine.UI.LayoutRect)
  r:SetAnchors(low, high)
  r.pivot = V(0.5, 0.5)
  r.sizeBeyondAnchors = size
  r.anchoredPosition = position
  return r
end

local function Fill(rect, r, g, b)
  local image = rect.sceneObject:AddComponent(Engine.UI.Image)
  image.color = Engine.Color(r, g, b, 1)
  return image
end

local function Label(parent, text, size, position, fontSize)
  local rect = Box("Label", parent, V(0.5, 0.5), V(0.5, 0.5), size, position)
  local label = rect.sceneObject:AddComponent(Engine.UI.Text)
  label.text = text
  label.fontSize = fontSize
  label.color = Engine.Color(0.92, 0.94, 0.97, 1)
  label.alignment = Engine.UI.Text.MiddleCenter
  return label
end

local function ProgressScreen()
  local canvasObject = Engine.SceneObject.FindWithTag("UICanvas")
  local canvas = canvasObject and canvasObject:GetComponent(Engine.UI.Canvas)
  if not canvas then return nil end
  local root = Box("UpdateScreen", canvas.rect, V(0, 0), V(1, 1), V(0, 0), V(0, 0))
  Fill(root, 0.09, 0.16, 0.22)
  Label(root, "Corvane Duel", V(800, 90), V(0, 140), 56)
  local stage = Label(root, STAGE_TEXT.check, V(800, 50), V(0, 20), 28)
  local track = Box("Bar", root, V(0.5, 0.5), V(0.5, 0.5), V(640, 28), V(0, -50))
  Fill(track, 0.2, 0.27, 0.33)
  local fill = Box("Fill", track, V(0, 0), V(0, 1), V(0, 0), V(0, 0))
  fill.pivot = V(0, 0.5)
  Fill(fill, 0.95, 0.72, 0.2)
  local percent = Label(root, "", V(400, 40), V(0, -100), 24)
  local screen = {}
  function screen.Show(stageName, done, total)
    local fraction = (total and total > 0) and math.min(1, math.max(0, done / total)) or 0
    stage.text = STAGE_TEXT[stageName] or stageName
    fill.anchorHigh = V(fraction, 1)
    percent.text = string.format("%d%%", math.floor(fraction * 100 + 0.5))
  end
  function screen.Close() Engine.Object.Destroy(root.sceneObject) end
  return screen
end

---------------------------------------------------------------------------------------------------------
-- Starting the game

local function StartGame(servers, result)
  local ok, game = pcall(require, "game.main")
  if not ok then
    Log.error("demo: the game's main module does not load: " .. tostring(game))
    Engine.Application.Quit(1)
    return
  end
  local started, err = xpcall(function()
    game.Start { boot = boot, servers = servers or {}, update = result }
  end, debug.traceback)
  if not started then
    -- A start that fails before the lobby counts against the version on trial.
    Log.error("demo: the game failed to start: " .. tostring(err))
    Engine.Application.Quit(1)
  end
end

-- The game's modules of the version before the update go, so that require reads the new folder's.
local function DropGameModules()
  for name in pairs(package.loaded) do
    if not bootstrapModules[name] then package.loaded[name] = nil end
  end
end

local servers = readServers()
local http = servers and servers.http
if type(http) ~= "string" or http == "" then
  Log.info("demo: no http server in servers.json, no update check")
  StartGame(servers, { status = "current", version = boot.version })
  return
end

local screen = ProgressScreen()
if screen then
  screen.Show("check", 0, 0)
  Log.info("demo: screen update")
end
Update.Check {
  url = http .. "/version.json",
  onProgress = function(stage, done, total)
    if screen then screen.Show(stage, done, total) end
  end,
  onDone = function(result)
    if result.status == "updated" then
      Log.info("demo: updated to " .. result.version .. ", loading the game again")
      DropGameModules()
    elseif result.status == "failed" then
      Log.info("demo: no update (" .. tostring(result.error) .. "), going on with " .. boot.version)
    end
    if screen then screen.Close() end
    StartGame(servers, result)
  end,
}
