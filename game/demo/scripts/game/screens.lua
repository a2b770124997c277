-- One screen at a time. A screen's assets are taken in a bundle group named after the screen; the next
-- screen is loaded before the shown one closes (so the bundles both use stay open), and closing a screen
-- destroys what it built, drops its timers and releases its group at once. When the game ends every
-- group still held is released, so nothing is left open at exit.
--
-- A screen module has show(screen, args) and may have close(screen). `screen` carries:
--   name, group     the screen's name and its bundle group
--   root            the scene object the screen's prefab was cloned into (nil for a scene)
--   clock           the screen's timers (game.clock), closed with the screen
--   find(path)      a scene object below the root by path, or an error naming the screen
local App = require "game.app"
local Clock = require "game.clock"

local Screens = {}

local current
local loading = {} -- screens asked for and not shown yet
local held = {} -- group name -> true while its references are held

local function release(group)
  if not held[group] then return end
  held[group] = nil
  -- At once, not after the usual delay: the next screen already holds what the two share.
  App.resources:UnloadAssetBundleByGroup(group, true, false, 0)
end

App.onExit(function()
  -- A screen still loading must not show up once the game is over.
  for screen in pairs(loading) do screen.clock:close() end
  loading = {}
  if current then
    local screen = current
    current = nil
    screen.clock:close()
  end
  for group in pairs(held) do release(group) end
end)

local function newScreen(name, group)
  App.opening(name)
  local screen = { name = name, group = group }
  screen.clock = Clock.new(name, function(message) App.fail(message, App.EXIT_SCRIPT) end)
  function screen.find(path)
    local t = screen.root and screen.root.transform:Find(path)
    if not t then error("the " .. name .. " screen has no '" .. path .. "'", 2) end
    return t.sceneObject
  end
  held[group] = true
  loading[screen] = true
  return screen
end

local function closeCurrent()
  local screen = current
  current = nil
  if not screen then return end
  screen.clock:close()
  if screen.module.close then
    local ok, err = pcall(screen.module.close, screen)
    if not ok then App.log("closing the " .. screen.name .. " screen failed: " .. tostring(err)) end
  end
  if screen.root then Engine.Object.Destroy(screen.root) end
  release(screen.group)
end

local function present(screen, module, args)
  loading[screen] = nil
  closeCurrent()
  screen.module = module
  current = screen
  screen.clock:guard(module.show)(screen, args)
end

-- Opens `spec.prefab` (a short asset name) from bundle group `spec.group` on the UI canvas.
function Screens.open(name, spec, module, args)
  local screen = newScreen(name, spec.group)
  App.resources:LoadPrefabAsync(spec.group, spec.prefab, screen.clock:guard(function(prefab)
    if not prefab then
      return App.fail("the " .. name .. " screen did not load from its bundle (" .. spec.prefab .. ")",
                      App.EXIT_CONTENT)
    end
    screen.root = Engine.Object.Clone(prefab, App.canvas.transform)
    screen.root.name = name
    present(screen, module, args)
  end))
end

-- Switches to the scene `spec.scene` (a short asset name, "Scenes/<Name>.scene") from group `spec.group`:
-- the scene's bundle is opened through the resource manager, then the scene manager switches to it.
function Screens.openScene(name, spec, module, args)
  local screen = newScreen(name, spec.group)
  local sceneName = spec.scene:match("([^/]+)%.scene$")
  local deadline = screen.clock:after(10, function()
    App.fail("the " .. sceneName .. " scene did not load", App.EXIT_CONTENT)
  end)
  App.resources:LoadSceneAsync(spec.group, spec.scene, screen.clock:guard(function(...)
    if select("#", ...) > 0 then
      return App.fail("the " .. sceneName .. " scene is not in its bundle (" .. spec.scene .. ")", App.EXIT_CONTENT)
    end
    App.scenes:LoadSceneAsync(sceneName, screen.clock:guard(function(scene)
      screen.clock:cancel(deadline)
      screen.scene = scene
      present(screen, module, args)
    end))
  end))
end

return Screens
