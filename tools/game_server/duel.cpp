/*
 * Answers the commands of a small card duel with JSON messages. Session::Handle checks that the
 * player has logged in, parses the content, then branches on the command. Joining a room builds a
 * deal from the configured seed and the room number, and each play then compares one of the
 * player's cards with the opponent's next one. The session carries the state between calls, so the
 * order is login, join, then play; joining again replaces the current game.
 */
#include "tools/game_server/duel.h"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <utility>

namespace corvane::game_server::duel {

namespace {

using nlohmann::json;

struct Room {
  int id;
  const char* name;
  int players;
};
// Ids must run from 1 without gaps, because join checks a room number against the size of this
// table rather than searching it.
constexpr std::array<Room, 5> kRooms = {{
    {1, "Jade Hall", 3},
    {2, "Amber Court", 5},
    {3, "Coral Lounge", 2},
    {4, "Onyx Parlour", 8},
    {5, "Pearl Terrace", 1},
}};

// Cards per hand and also rounds per game. DealFor takes two hands off the deck, so twice this
// value must fit in 52 cards.
constexpr std::size_t kHand = 5;
constexpr std::size_t kMaxName = 16;

// splitmix64: small, fast, and fully specified, so every machine draws the same numbers.
class Generator {
 public:
  explicit Generator(uint64_t state) : state_(state) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

 private:
  uint64_t state_;
};

json CardJson(const Card& c) {
  return {{"id", c.Id()}, {"suit", std::string(1, c.suit)}, {"rank", c.rank}};
}

json Error(const char* error) {
  return {{"ok", false}, {"error", error}};
}

std::size_t CodePoints(const std::string& text) {
  std::size_t n = 0;
  // Continuation bytes have the form 10xxxxxx and are skipped: "é" is the bytes C3 A9, and only C3
  // counts, giving 1.
  for (unsigned char ch : text) n += (ch & 0xC0) != 0x80;  // the parser has already checked it is UTF-8
  return n;
}

// Serves both a single round, given ranks, and the whole game, given scores. Suits play no part,
// so equal ranks tie.
const char* Winner(int you, int them) {
  return you > them ? "you" : you < them ? "them" : "tie";
}

}  // namespace

std::string Card::Id() const {
  return std::string(1, suit) + std::to_string(rank);
}

// The result depends on nothing but seed and room, so the same pair gives the same hands and game
// id every time. Changing the deck order or the number of draws changes every deal.
Deal DealFor(uint64_t seed, int room) {
  std::vector<Card> deck;
  for (char suit : {'S', 'H', 'D', 'C'}) {
    for (int rank = 2; rank <= 14; ++rank) deck.push_back({suit, rank});
  }
  // The room is mixed in through its own generator step, so that nearby seeds and rooms do not overlap.
  Generator mix(static_cast<uint64_t>(room));
  Generator g(seed ^ mix.Next());
  // Fisher-Yates shuffle: i runs from 51 down to 1, and each card swaps with one at position 0 to
  // i, itself included, for 51 draws in all.
  for (std::size_t i = deck.size() - 1; i > 0; --i) {
    std::swap(deck[i], deck[static_cast<std::size_t>(g.Next() % (i + 1))]);
  }
  Deal deal;
  deal.player.assign(deck.begin(), deck.begin() + kHand);
  deal.opponent.assign(deck.begin() + kHand, deck.begin() + 2 * kHand);
  // Sixteen hex digits and the terminating null. The id is drawn after the shuffle, so it has no
  // effect on the cards.
  char id[17];
  std::snprintf(id, sizeof id, "%016llx", static_cast<unsigned long long>(g.Next()));
  deal.gameId = id;
  return deal;
}

bool Handles(const std::string& command) {
  return command == "login" || command == "rooms" || command == "join" || command == "play" || command == "chat";
}

std::vector<Message> Session::Handle(const std::string& command, const std::string& content) {
  auto reply = [&](const json& body) { return std::vector<Message>{{command, false, body.dump()}}; };
  if (command != "login" && playerId_ == 0) return reply(Error("not logged in"));
  // With exceptions turned off, malformed input yields a discarded value, which the next check
  // turns into an error reply.
  const json request = json::parse(content, nullptr, false);
  if (request.is_discarded() || !request.is_object()) return reply(Error("bad request"));
  // Null covers both a missing key and a value of another type. The pointer refers into request,
  // so it must not outlive this call.
  auto text = [&](const char* key) -> const std::string* {
    auto it = request.find(key);
    return it != request.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
  };
  auto integer = [&](const char* key) -> std::optional<int64_t> {
    auto it = request.find(key);
    if (it == request.end() || !it->is_number_integer()) return std::nullopt;
    return it->get<int64_t>();
  };

  if (command == "login") {
    const std::string* name = text("name");
    if (name == nullptr || text("device") == nullptr) return reply(Error("bad request"));
    if (name->empty() || CodePoints(*name) > kMaxName) return reply(Error("bad name"));
    // Id 0 means not logged in. A repeated login keeps the id and changes only the name.
    if (playerId_ == 0) playerId_ = nextPlayerId_++;
    name_ = *name;
    return reply({{"ok", true}, {"player", {{"id", playerId_}, {"name", name_}}}});
  }

  if (command == "rooms") {
    json rooms = json::array();
    for (const Room& r : kRooms) {
      rooms.push_back({{"id", r.id},
                       {"name", r.name},
                       {"players", r.players},
                       {"avatar", "avatars/" + std::to_string(r.id) + ".png"}});
    }
    return reply({{"rooms", rooms}});
  }

  if (command == "join") {
    const auto room = integer("room");
    if (!room || !integer("back")) return reply(Error("bad request"));
    if (*room < 1 || *room > static_cast<int64_t>(kRooms.size())) return reply(Error("no such room"));
    // Built apart and moved in at the end, so a refused join leaves the current game as it was.
    Game game;
    game.room = static_cast<int>(*room);
    game.deal = DealFor(settings_.seed, game.room);
    game.played.assign(kHand, false);
    json hand = json::array();
    for (const Card& c : game.deal.player) hand.push_back(CardJson(c));
    game_ = std::move(game);
    auto out = reply({{"ok", true}, {"room", *room}});
    // Only the size of the opponent's hand is sent; those cards come out one by one in the play
    // replies.
    out.push_back({"deal", true, json{{"hand", hand}, {"opponent", kHand}}.dump()});
    return out;
  }

  if (command == "play") {
    const std::string* card = text("card");
    if (card == nullptr) return reply(Error("bad request"));
    if (!game_) return reply(Error("not in a game"));
    Game& game = *game_;
    // kHand, one past the last index, stands for "not found". Played cards are skipped, so after
    // the fifth round nothing matches and the opponent's hand is not read past its end.
    std::size_t index = kHand;
    for (std::size_t i = 0; i < kHand; ++i) {
      if (!game.played[i] && game.deal.player[i].Id() == *card) index = i;
    }
    if (index == kHand) return reply(Error("no such card"));
    game.played[index] = true;
    const Card& mine = game.deal.player[index];
    // Read before the increment: the opponent plays its hand in dealt order from index 0, while
    // the reply reports rounds from 1.
    const Card& theirs = game.deal.opponent[static_cast<std::size_t>(game.round)];
    ++game.round;
    // Each comparison adds 0 or 1: 12 against 9 gives you a point, and a tie gives neither side
    // one.
    game.you += mine.rank > theirs.rank;
    game.them += mine.rank < theirs.rank;
    auto out = reply({{"ok", true},
                      {"round", game.round},
                      {"mine", CardJson(mine)},
                      {"theirs", CardJson(theirs)},
                      {"winner", Winner(mine.rank, theirs.rank)},
                      {"score", {game.you, game.them}}});
    if (game.round == static_cast<int>(kHand)) {
      out.push_back({"result", true,
                     json{{"score", {game.you, game.them}},
                          {"winner", Winner(game.you, game.them)},
                          {"share", "corvane://duel/" + game.deal.gameId}}
                         .dump()});
    }
    return out;
  }

  // chat: the text must be there; the content goes back as it came.
  if (text("text") == nullptr) return reply(Error("bad request"));
  // Echoes the original string instead of dumping the parsed JSON, which keeps its spacing and key
  // order.
  return {{command, false, content}};
}

}  // namespace corvane::game_server::duel
