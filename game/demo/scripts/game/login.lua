-- The login screen: a name typed into the field, the button connects to the game server and logs in
-- with that name and the device's id; the lobby follows.
local App = require "game.app"
local Net = require "game.net"
local Screens = require "game.screens"

local UI = Engine.UI
local Login = {}

local function trim(s)
  return (s or ""):match("^%s*(.-)%s*$")
end

-- The id the host activity reports on Android; other platforms have none and say so.
local function deviceId()
  local id = App.native and App.native.DeviceId
  if type(id) ~= "string" or id == "" then return "unknown-device" end
  return id
end

local function connectAndLogIn(screen, name, status)
  local game = App.servers.game
  if type(game) ~= "table" or type(game.host) ~= "string" or type(game.port) ~= "number" then
    return App.fail("no game server was configured (servers.json has no \"game\" host and port)", App.EXIT_NETWORK)
  end
  status.text = "connecting to the game server..."
  local session
  session = Net.open(game.host, game.port, {
    onFailure = function(reason) App.fail(reason, App.EXIT_NETWORK) end,
    onConnected = function()
      session:request("login", { name = name, device = deviceId() }, function(reply)
        if reply.ok ~= true or type(reply.player) ~= "table" then
          return App.fail("the game server refused the login: " .. tostring(reply.error or "no reason given"),
                          App.EXIT_REFUSED)
        end
        App.player = reply.player
        App.log("logged in as " .. tostring(reply.player.name) .. " (player " .. tostring(reply.player.id) .. ")")
        Screens.open("lobby", { group = "lobby", prefab = "UI/Lobby/Lobby.prefab" }, require "game.lobby")
      end)
    end,
  })
  App.session = session
  App.onExit(function() session:close() end)
end

function Login.show(screen)
  local field = screen.find("NameField"):GetComponent(UI.TextField)
  local hint = screen.find("NameField/Hint")
  local status = screen.find("Status"):GetComponent(UI.Text)
  local button = screen.find("LoginButton"):GetComponent(UI.Button)
  local logo = screen.find("Logo")

  field.changed:AddListener(function(text) hint:SetActive(text == "") end)
  button.clicked:AddListener(screen.clock:guard(function()
    if App.session then return end
    local name = trim(field.text)
    if name == "" then
      status.text = "type a name first"
      return
    end
    field.interactable = false
    button.interactable = false
    connectAndLogIn(screen, name, status)
  end))

  -- The greeting comes from the screen's own bundle; the screen counts as shown once it is there and
  -- the logo's little bounce is over.
  local pending = 2
  local function oneDone()
    pending = pending - 1
    if pending == 0 then App.shown("login") end
  end
  App.resources:LoadTextAssetAsync(screen.group, "UI/Login/welcome.txt", screen.clock:guard(function(asset)
    screen.find("Welcome"):GetComponent(UI.Text).text = asset and trim(asset.text) or ""
    oneDone()
  end))
  Engine.Tween.Punch(logo.transform, "scale", Engine.Vector3(0.12, 0.12, 0), 0.5):OnComplete(screen.clock:guard(oneDone))
end

return Login
