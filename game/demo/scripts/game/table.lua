-- The table: a scene of its own (felt, the house's hand, the two slots, the score), the player's five
-- dealt cards turned face up one by one, a tap on a card plays it and the server answers with the
-- house's card and the round's winner, a long press shows what a card is, and each round's outcome is
-- revealed letter by letter. After the fifth round the server's result leads to the result screen.
local App = require "game.app"
local Cards = require "game.cards"
local Screens = require "game.screens"

local F = CorvaneFramework
local UI = Engine.UI
local V2, V3 = Engine.Vector2, Engine.Vector3

local Table = {}

local HAND = 5
local CARD_STEP = 140
local FLIP_HALF = 0.12
local DEAL_GAP = 0.15
local MOVE_SECONDS = 0.25
local REVEAL_STEP = 0.015
local DETAILS_LINGER = 0.6
local GLOW_FRAMES = 4
-- The result follows the fifth round at once; past this the server is taken to have gone quiet.
local RESULT_SECONDS = 10
local GOLD = "#F5C64D"

local function child(obj, path)
  local t = obj.transform:Find(path)
  if not t then error("'" .. obj.name .. "' has no '" .. path .. "'", 2) end
  return t.sceneObject
end

local function rectOf(obj)
  return obj:GetComponent(UI.LayoutRect)
end

-- Turns a card over: it narrows to an edge, `atEdge()` swaps what it shows, and it widens again.
local function flip(obj, atEdge, done)
  local t = obj.transform
  local function width(v) t.localScale = V3(v, 1, 1) end
  Engine.Tween.Float(1, width, 0, FLIP_HALF, obj):SetEase("InQuad"):OnComplete(function()
    atEdge()
    Engine.Tween.Float(0, width, 1, FLIP_HALF, obj):SetEase("OutQuad"):OnComplete(done or function() end)
  end)
end

local function fillCard(obj, card)
  local color = Cards.color(card)
  for path, value in pairs({ Rank = Cards.rank(card), Corner = Cards.symbol(card), Suit = Cards.symbol(card) }) do
    local text = child(obj, path):GetComponent(UI.Text)
    text.text = value
    text.color = color
  end
end

-- The glow's frames play once over `where` (an anchored position on the table canvas).
local function glowAt(screen, where, done)
  local glow = screen.glow
  rectOf(glow.sceneObject).anchoredPosition = where
  glow.sceneObject:SetActive(true)
  glow:OnComplete(screen.clock:guard(function()
    glow.sceneObject:SetActive(false)
    if done then done() end
  end))
  glow:Rewind()
  glow:Play()
end

local function reveal(screen, text, done)
  screen.roundText:DOText(text, REVEAL_STEP, screen.clock:guard(done))
end

local function setUpGlow(screen)
  local obj = child(screen.root, "Glow")
  local glow = obj:GetComponent(F.SpriteAnimation) or obj:AddComponent(F.SpriteAnimation)
  local frames = {}
  for i = 1, GLOW_FRAMES do
    frames[i] = App.resources:LoadSprite(screen.group, "UI/Table/Glow/glow_" .. i .. ".png")
  end
  glow.SpriteFrames = frames
  glow.FPS = 16
  glow.Loop = false
  glow.AutoPlay = false
  screen.glow = glow
end

local function showDetails(screen, card, played)
  local details = child(screen.root, "Details")
  child(details, "Text"):GetComponent(UI.Text).text =
    Cards.long(card) .. "\nrank " .. card.rank .. (played and ", already played" or ", in your hand")
  details:SetActive(true)
  if screen.hideDetails then screen.clock:cancel(screen.hideDetails) end
  screen.hideDetails = nil
end

local function hideDetailsSoon(screen)
  screen.hideDetails = screen.clock:after(DETAILS_LINGER, function()
    child(screen.root, "Details"):SetActive(false)
  end)
end

local function scoreText(score)
  return tostring(score[1] or 0) .. " : " .. tostring(score[2] or 0)
end

local function outcome(reply)
  local mine, theirs = Cards.short(reply.mine), Cards.short(reply.theirs)
  if reply.winner == "you" then return mine .. " beats " .. theirs .. ": your round" end
  if reply.winner == "them" then return theirs .. " beats " .. mine .. ": the house's round" end
  return mine .. " ties " .. theirs .. ": nobody's round"
end

local function finishIfOver(screen)
  if screen.round == HAND and not screen.busy and not screen.result and not screen.resultDeadline then
    screen.resultDeadline = screen.clock:after(RESULT_SECONDS, function()
      App.fail("the game server sent no result after the last round", App.EXIT_NETWORK)
    end)
  end
  if not (screen.result and screen.round == HAND and not screen.busy) or screen.finishing then return end
  screen.clock:cancel(screen.resultDeadline)
  screen.finishing = true
  Screens.open("result", { group = "result", prefab = "UI/Result/Result.prefab" }, require "game.result",
               { result = screen.result, rounds = screen.rounds })
end

local function clearSlots(screen)
  for _, obj in ipairs(screen.onSlots or {}) do Engine.Object.Destroy(obj) end
  screen.onSlots = {}
end

local function onPlayed(screen, seat, reply)
  if reply.ok ~= true or not Cards.valid(reply.mine) or not Cards.valid(reply.theirs) then
    return App.fail("the game server refused the card " .. seat.card.id .. ": " .. tostring(reply.error),
                    App.EXIT_REFUSED)
  end
  screen.round = tonumber(reply.round) or (screen.round + 1)
  screen.rounds[#screen.rounds + 1] = reply
  clearSlots(screen)
  -- The player's card slides to its slot...
  local mine = seat.obj
  mine.transform:SetParent(child(screen.root, "MySlot").transform, true)
  screen.onSlots[#screen.onSlots + 1] = mine
  Engine.Tween.AnchoredMove(rectOf(mine), V2(0, 0), MOVE_SECONDS):SetEase("OutCubic")
  -- ...the house's card leaves its hand face down and turns over in the other slot...
  local houseBack = screen.houseBacks[screen.round]
  if houseBack then houseBack:SetActive(false) end
  local theirs = Engine.Object.Clone(screen.cardPrefab, child(screen.root, "TheirSlot").transform)
  theirs.name = "HouseCard" .. screen.round
  rectOf(theirs).anchoredPosition = V2(0, 0)
  theirs:GetComponent(UI.Image).pickable = false
  fillCard(theirs, reply.theirs)
  screen.onSlots[#screen.onSlots + 1] = theirs
  screen.clock:after(MOVE_SECONDS, function()
    flip(theirs, function() child(theirs, "Back"):SetActive(false) end, screen.clock:guard(function()
      glowAt(screen, rectOf(child(screen.root, "TheirSlot")).anchoredPosition, function()
        -- ...and the round's outcome is written out.
        child(screen.root, "ScoreBox/Score"):GetComponent(UI.Text).text = scoreText(reply.score or {})
        local next = math.min(screen.round + 1, HAND)
        child(screen.root, "ScoreBox/Round"):GetComponent(UI.Text).text =
          screen.round < HAND and ("round " .. next .. " of " .. HAND) or "last round played"
        local winner = reply.winner == "you" and mine or (reply.winner == "them" and theirs or nil)
        if winner then Engine.Tween.Punch(winner.transform, "scale", V3(0.1, 0.1, 0), 0.3) end
        reveal(screen, "<color=" .. GOLD .. ">Round " .. screen.round .. "</color>\n" .. outcome(reply), function()
          screen.busy = false
          if screen.round == HAND then App.tableDone() end
          App.log("round " .. screen.round .. " played")
          finishIfOver(screen)
        end)
      end)
    end))
  end)
end

local function play(screen, seat)
  if not screen.dealt or screen.busy or seat.played or screen.round >= HAND then return end
  screen.busy = true
  seat.played = true
  child(screen.root, "Details"):SetActive(false)
  App.log("playing " .. Cards.short(seat.card))
  App.session:request("play", { card = seat.card.id }, function(reply) onPlayed(screen, seat, reply) end)
end

local function deal(screen, hand)
  local handRoot = child(screen.root, "MyHand")
  local flipped = 0
  for i, card in ipairs(hand) do
    local obj = Engine.Object.Clone(screen.cardPrefab, handRoot.transform)
    obj.name = "Card" .. i
    rectOf(obj).anchoredPosition = V2((i - 3) * CARD_STEP, 0)
    fillCard(obj, card)
    child(obj, "Back"):GetComponent(UI.Image).sprite = screen.backSprite
    local seat = { card = card, obj = obj }
    local press = obj:GetComponent(F.LongPressButton) or obj:AddComponent(F.LongPressButton)
    press:AddCallback(obj,
      screen.clock:guard(function() play(screen, seat) end),
      screen.clock:guard(function() showDetails(screen, card, seat.played) end),
      screen.clock:guard(function() hideDetailsSoon(screen) end),
      nil)
    screen.clock:after(0.2 + DEAL_GAP * (i - 1), function()
      flip(obj, function() child(obj, "Back"):SetActive(false) end, screen.clock:guard(function()
        flipped = flipped + 1
        if flipped < #hand then return end
        glowAt(screen, V2(0, -235), function()
          screen.dealt = true
          App.shown("table")
        end)
      end))
    end)
  end
end

function Table.show(screen, args)
  local hand = args.deal and args.deal.hand
  if type(hand) ~= "table" or #hand ~= HAND then
    return App.fail("the game server dealt no hand of five", App.EXIT_REFUSED)
  end
  for _, card in ipairs(hand) do
    if not Cards.valid(card) then return App.fail("the game server dealt a card it cannot name", App.EXIT_REFUSED) end
  end
  screen.root = Engine.SceneObject.Find("TableCanvas")
  if not screen.root then return App.fail("the table scene has no TableCanvas", App.EXIT_CONTENT) end
  screen.round, screen.rounds, screen.onSlots = 0, {}, {}
  screen.roundText = child(screen.root, "RoundText"):GetComponent(LinkImageText)
  screen.roundText.resGroup = screen.group
  screen.roundText:UpdateText("<color=" .. GOLD .. ">" .. tostring(args.room.name) .. "</color>\nyour five cards")
  App.session:on("result", function(result)
    screen.result = result
    finishIfOver(screen)
  end)

  screen.backSprite = App.resources:LoadSprite(screen.group, "UI/Common/Backs/back_" .. args.back .. ".png")
  screen.houseBacks = {}
  for i = 1, HAND do
    local back = child(screen.root, "OpponentHand/Back" .. i)
    back:GetComponent(UI.Image).sprite = screen.backSprite
    screen.houseBacks[i] = back
  end
  setUpGlow(screen)
  App.resources:LoadPrefabAsync(screen.group, "UI/Table/Card.prefab", screen.clock:guard(function(prefab)
    if not prefab then return App.fail("the card template did not load", App.EXIT_CONTENT) end
    screen.cardPrefab = prefab
    deal(screen, hand)
  end))
end

return Table
