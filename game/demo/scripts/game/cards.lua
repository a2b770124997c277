-- Names and looks of the cards the server deals: {"id": "H10", "suit": "H", "rank": 10}.
local Cards = {}

local SUITS = {
  S = { symbol = "♠", name = "Spades", red = false },
  H = { symbol = "♥", name = "Hearts", red = true },
  D = { symbol = "♦", name = "Diamonds", red = true },
  C = { symbol = "♣", name = "Clubs", red = false },
}
local RANK_LETTERS = { [11] = "J", [12] = "Q", [13] = "K", [14] = "A" }
local RANK_NAMES = { [11] = "Jack", [12] = "Queen", [13] = "King", [14] = "Ace" }

local RED = Engine.Color(0.78, 0.12, 0.14, 1)
local BLACK = Engine.Color(0.1, 0.1, 0.12, 1)

local function suitOf(card)
  return SUITS[card.suit] or { symbol = "?", name = tostring(card.suit), red = false }
end

function Cards.rank(card)
  return RANK_LETTERS[card.rank] or tostring(card.rank)
end

function Cards.symbol(card)
  return suitOf(card).symbol
end

-- "K♠"
function Cards.short(card)
  return Cards.rank(card) .. Cards.symbol(card)
end

-- "King of Spades"
function Cards.long(card)
  return (RANK_NAMES[card.rank] or tostring(card.rank)) .. " of " .. suitOf(card).name
end

function Cards.color(card)
  return suitOf(card).red and RED or BLACK
end

-- A well-formed card of the protocol, so a bad deal is refused before anything is drawn.
function Cards.valid(card)
  return type(card) == "table" and type(card.id) == "string" and SUITS[card.suit] ~= nil and
         type(card.rank) == "number" and card.rank >= 2 and card.rank <= 14
end

return Cards
