-- The game the bootstrap starts once the update check is over: the demo's login screen from its bundles,
-- then a timed quit. (A placeholder until the card game lands.)
local util = require "game.util"
local version = require "game.version"
local Update = require "corvane.update"

local Log = CorvaneFramework.Log
local QUIT_AFTER_SECONDS = 1

local Game = {}

function Game.Start(args)
  Log.info(util.greeting(Engine.Application.platform))
  Log.info("demo: version " .. version .. (args.boot and args.boot.rolledBack and " (an update was taken back)" or ""))
  Log.info("demo scores add up to " .. util.sum({ 3, 4, 5 }))

  -- The managers live on the persistent host object; the timer one is registered under "TimeManager" but
  -- scripts reach the component by its class.
  local host = Engine.SceneObject.Find("GameManager")
  local timer = host and host:GetComponent(CorvaneFramework.TimerManager)
  if not timer then
    Log.error("demo: no timer manager on the host object")
    Engine.Application.Quit(1)
    return
  end

  -- The login screen from its bundle, when the bundles were packed beside the scripts.
  local resources = host:GetComponent(CorvaneFramework.ResourceManager)
  if CorvaneFramework.FileUtils.GetFilePath("StreamingAssets.xml") then
    resources:InitResources()
    local welcome = resources:LoadTextAsset("login", "UI/Login/welcome.txt")
    local prefab = resources:LoadPrefab("login", "UI/Login/Login.prefab")
    local logo = resources:LoadTexture("login", "UI/Common/logo.png")
    if welcome and prefab and logo then
      local screen = Engine.Object.Clone(prefab)
      Log.info("demo: login screen shown with " .. screen.transform.childCount .. " widgets and a " .. logo.width ..
        "x" .. logo.height .. " logo: " .. welcome.text)
    else
      Log.error("demo: the login screen did not load")
    end
  else
    Log.info("demo: no bundles packed, no login screen")
  end
  -- The game got as far as it goes: the version in use is kept.
  Update.MarkGood()

  Log.info("demo: quitting in " .. util.describeDelay(QUIT_AFTER_SECONDS))
  timer:AddTask(function()
    Log.info("demo: timer fired after " .. Engine.Time.frame .. " frames")
    Engine.Application.Quit(0)
  end, QUIT_AFTER_SECONDS)
end

return Game
