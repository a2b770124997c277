-- The result: who won the duel and by how much, the five rounds, a QR code of the link to share the
-- duel, and a picture of the panel saved to the persistent folder. Then the game ends.
local App = require "game.app"
local Cards = require "game.cards"

local F = CorvaneFramework
local UI = Engine.UI

local Result = {}

local QR_SIZE = 256
-- Long enough for a look at the result (and for the run's last screenshot) before the game quits.
local LINGER_SECONDS = 1.5
local CAPTURE_SECONDS = 3

local TITLES = { you = "You win the duel!", them = "The house wins", tie = "A draw" }
local WINNERS = { you = "you", them = "house", tie = "tie" }

local function roundsText(rounds)
  local lines = {}
  for i, r in ipairs(rounds) do
    lines[#lines + 1] = string.format("%d.  %s  vs  %s   %s", i, Cards.short(r.mine), Cards.short(r.theirs),
                                      WINNERS[r.winner] or "?")
  end
  return table.concat(lines, "\n")
end

local function showQr(screen, link)
  local ok, err = pcall(function()
    local colours = F.QrCodeGenerate.Encode256(link)
    screen.find("Panel/QrFrame/QR"):GetComponent(UI.TextureImage).texture = F.QrCodeGenerate.ToTexture(colours, QR_SIZE)
  end)
  -- A link the code cannot hold leaves the frame empty; the result is still worth showing.
  if not ok then F.Log.warn("demo: no QR code for '" .. link .. "': " .. tostring(err)) end
end

function Result.show(screen, args)
  local result, rounds = args.result or {}, args.rounds or {}
  local score = type(result.score) == "table" and result.score or { 0, 0 }
  screen.find("Panel/Title"):GetComponent(UI.Text).text = TITLES[result.winner] or "The duel is over"
  screen.find("Panel/Score"):GetComponent(UI.Text).text = tostring(score[1]) .. " : " .. tostring(score[2])
  screen.find("Panel/Rounds"):GetComponent(UI.Text).text = roundsText(rounds)
  local link = type(result.share) == "string" and result.share or ""
  screen.find("Panel/Link"):GetComponent(UI.Text).text = link
  if link ~= "" then showQr(screen, link) end
  App.log("duel over: " .. tostring(score[1]) .. " to " .. tostring(score[2]) .. ", winner " ..
          tostring(result.winner) .. ", share " .. link)

  -- The title settles, then the panel is captured as the player sees it.
  local title = screen.find("Panel/Title")
  Engine.Tween.Punch(title.transform, "scale", Engine.Vector3(0.15, 0.15, 0), 0.4):OnComplete(screen.clock:guard(function()
    local capture = F.LuaHelper.AddCaptureImage(screen.root)
    local panel = screen.find("Panel"):GetComponent(UI.LayoutRect)
    local finished = false
    local function finish(caption)
      if finished then return end
      finished = true
      screen.find("Panel/Saved"):GetComponent(UI.Text).text = caption
      -- One frame for the caption to be drawn, then the screen is complete.
      screen.clock:after(0, function()
        App.shown("result")
        App.summary()
        screen.clock:after(LINGER_SECONDS, function() App.quit(0) end)
      end)
    end
    -- The picture is not what the player came for: without it the result still ends the game.
    screen.clock:after(CAPTURE_SECONDS, function()
      if finished then return end
      F.Log.warn("demo: the result's capture did not finish")
      finish("")
    end)
    capture:CaptureScreenWithView(nil, panel, nil, screen.clock:guard(function(path)
      App.log("result captured to " .. tostring(path))
      finish("a picture of this result was saved as saveImg.png")
    end))
  end))
end

return Result
