-- The demo game, "high card, best of five": log in, pick a room and a card back in the lobby, play five
-- rounds against the house at the table, and see the result. The bootstrap (Main.lua) calls Start once
-- the update check is over, with the servers it read from servers.json.
local App = require "game.app"
local Screens = require "game.screens"

local Game = {}

-- options.boot: what the update module's Boot returned; options.servers: {game = {host, port}, http = url}.
function Game.Start(options)
  options = options or {}
  local ok, err = xpcall(function()
    App.init(options)
    local rolledBack = App.boot and App.boot.rolledBack
    App.log("version " .. App.version() .. (rolledBack and " (an update was taken back)" or ""))
    App.resources:InitResources()
    Screens.open("login", { group = "login", prefab = "UI/Login/Login.prefab" }, require "game.login")
  end, debug.traceback)
  if not ok then App.fail("the game did not start: " .. tostring(err), App.EXIT_SCRIPT) end
end

return Game
