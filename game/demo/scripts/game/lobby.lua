-- The lobby: the rooms the server lists (a TableView whose rows show each room's avatar from the HTTP
-- server), the card backs to choose from (a PageViewEnhance), the announcement (RichText, fetched over
-- HTTP) and the chat line (LinkImageText, the server's echo of what the player said). The screen counts
-- as shown once all of those are there; then the update that runs is marked good. A tap on a room joins
-- it with the chosen back, and the table follows with the server's deal.
local App = require "game.app"
local Screens = require "game.screens"
local Update = require "corvane.update"

local F = CorvaneFramework
local UI = Engine.UI
local Lobby = {}

local BACKS = 3
local ROW_SPACING = 6
-- Avatars that have not come within this time are left as placeholders: the lobby is usable without them.
local AVATAR_SECONDS = 10
-- The deal follows the seat at once; a server that seats and never deals must not leave the lobby waiting.
local DEAL_SECONDS = 10
local CHAT_TEXT = "%s: good luck, house! <quad name=UI/Common/Emoji_smile.png size=30 width=1 frameCount=4 " ..
                  "col=2 row=2 /> read <a href=rules>the rules</a>"
local RULES = "the rules: the higher card takes the round, five rounds"

-- Calls done() once every part named in `parts` has been marked with ready(part).
local function readiness(parts, done)
  local waiting = {}
  for _, part in ipairs(parts) do waiting[part] = true end
  return function(part)
    if not waiting[part] then return end
    waiting[part] = nil
    if next(waiting) == nil then done() end
  end
end

local function showRooms(screen, rooms, ready)
  local list = screen.find("RoomsPanel/List")
  local template = screen.find("RoomsPanel/RowTemplate")
  local http = App.httpBase()
  local avatars = {} -- row index (0-based) -> the row's avatar image, until it shows a picture
  local view = list:AddComponent(F.TableView)
  view.cellHeightSpace = ROW_SPACING
  view:InitTableView(template, #rooms, screen.clock:guard(function(cell, index)
    local room = rooms[index + 1]
    cell.transform:Find("Name").sceneObject:GetComponent(UI.Text).text = tostring(room.name)
    local players = tonumber(room.players) or 0
    cell.transform:Find("Players").sceneObject:GetComponent(UI.Text).text =
      players == 1 and "1 player" or (players .. " players")
    local button = cell:GetComponent(UI.Button)
    button.clicked:RemoveAllListeners()
    button.clicked:AddListener(screen.clock:guard(function() Lobby.join(screen, room) end))
    local avatar = cell.transform:Find("Avatar").sceneObject
    if http and type(room.avatar) == "string" then
      local web = cell:GetComponent(F.WebImage) or cell:AddComponent(F.WebImage)
      web:SetWebTextureByUrl(http .. "/" .. room.avatar, avatar, false)
      avatars[index] = avatar:GetComponent(UI.Image)
    end
  end))
  -- Rows are made one per frame; the list is complete when every room has a row with its picture.
  local giveUpAt = Engine.Time.now + AVATAR_SECONDS
  screen.clock:every(function()
    local shown = 0
    for _, image in pairs(avatars) do
      if image.sprite ~= nil then shown = shown + 1 end
    end
    if shown == #rooms or (not http and list.transform:Find("Viewport/Content").childCount >= #rooms) then
      ready("rooms")
      return true
    end
    if Engine.Time.now >= giveUpAt then
      F.Log.warn("demo: " .. (#rooms - shown) .. " room avatars did not arrive; placeholders stay")
      ready("rooms")
      return true
    end
  end)
end

local function showBacks(screen, ready)
  local pages = screen.find("BacksPanel/Pages")
  local template = screen.find("BacksPanel/PageTemplate")
  local chosen = screen.find("BacksPanel/Chosen"):GetComponent(UI.Text)
  local sprites = {}
  for i = 1, BACKS do
    sprites[i] = App.resources:LoadSprite(screen.group, "UI/Common/Backs/back_" .. i .. ".png")
  end
  local function choose(index)
    screen.back = index + 1
    chosen.text = "back " .. screen.back .. " of " .. BACKS
  end
  local view = pages:AddComponent(F.PageViewEnhance)
  view:InitPage(template, BACKS, 1, screen.clock:guard(function(event, page, index)
    if event == "PageCreate" and page then
      page:GetComponent(UI.Image).sprite = sprites[index + 1]
    elseif event == "PageTurn" then
      choose(index)
    elseif event == "DragEnd" then
      App.log("card back " .. tostring(screen.back) .. " chosen")
    end
  end))
  choose(0)
  ready("backs")
end

local function showNews(screen, ready)
  local body = screen.find("NewsPanel/Body")
  local rich = body:GetComponent(F.RichText) or body:AddComponent(F.RichText)
  local http = App.httpBase()
  local function show(text)
    local first = true
    for line in (text .. "\n"):gmatch("(.-)\r?\n") do
      if not first then rich:AppendLine() end
      first = false
      if line ~= "" then rich:AppendText(line) end
    end
    ready("news")
  end
  if not http then return show("<color=#A0B8B0>no news server configured</color>") end
  local request = App.network:CreateHTTPRequest(http .. "/announcement.txt", "GET", screen.clock:guard(function(r)
    if r.StatusCode == 200 then
      show(r:GetResponseText())
    else
      F.Log.warn("demo: the announcement did not come (" .. tostring(r.StatusCode) .. " " .. tostring(r.Error) .. ")")
      show("<color=#FF9E85>the news could not be fetched</color>")
    end
  end), 5000)
  request:Start()
end

local function showChat(screen, ready)
  local line = screen.find("ChatPanel/Line"):GetComponent(LinkImageText)
  local hint = screen.find("Hint"):GetComponent(UI.Text)
  line.resGroup = screen.group
  line.onHrefClick = screen.clock:guard(function(name)
    App.log("link '" .. tostring(name) .. "' tapped")
    if name == "rules" then hint.text = RULES end
  end)
  local said = string.format(CHAT_TEXT, tostring(App.player.name))
  App.session:request("chat", { text = said }, function(echo)
    -- The reveal runs the markup one step at a time; the line is complete when it ends.
    line:DOText(tostring(echo.text or ""), 0.01, screen.clock:guard(function() ready("chat") end))
  end)
end

function Lobby.show(screen)
  screen.find("Header/Welcome"):GetComponent(UI.Text).text = "Welcome, " .. tostring(App.player.name)
  screen.find("Header/Version"):GetComponent(UI.Text).text = "version " .. App.version()
  local ready = readiness({ "rooms", "backs", "news", "chat" }, function()
    screen.shown = true
    App.shown("lobby")
    -- The lobby is where an update proves itself: the boot counter resets.
    Update.MarkGood()
  end)
  App.session:request("rooms", {}, function(reply)
    if type(reply.rooms) ~= "table" or #reply.rooms == 0 then
      return App.fail("the game server listed no rooms", App.EXIT_REFUSED)
    end
    showRooms(screen, reply.rooms, ready)
  end)
  showBacks(screen, ready)
  showNews(screen, ready)
  showChat(screen, ready)
end

function Lobby.join(screen, room)
  if not screen.shown or screen.joining then return end
  screen.joining = true
  App.log("joining " .. tostring(room.name) .. " with card back " .. screen.back)
  local gotDeal = false
  local deadline = screen.clock:after(DEAL_SECONDS, function()
    App.fail("the game server seated the player in " .. tostring(room.name) .. " but dealt no cards",
             App.EXIT_NETWORK)
  end)
  App.session:on("deal", function(deal)
    if gotDeal then return end
    gotDeal = true
    screen.clock:cancel(deadline)
    Screens.openScene("table", { group = "table", scene = "Scenes/Table.scene" }, require "game.table",
                      { room = room, back = screen.back, deal = deal })
  end)
  App.session:request("join", { room = room.id, back = screen.back }, function(reply)
    if reply.ok ~= true then
      App.fail("the game server refused a seat in " .. tostring(room.name) .. ": " .. tostring(reply.error),
               App.EXIT_REFUSED)
    end
  end)
end

return Lobby
