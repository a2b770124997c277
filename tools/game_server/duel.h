// The demo's card game on the game server: "high card, best of five" against the server, one table per
// connection. Every content is a JSON text; a response carries the request's command and request id, a push
// carries request id 0.
//
//   login {"name": "Alice", "device": "<id>"}  -> {"ok": true, "player": {"id": 1, "name": "Alice"}}
//         an empty name or one of more than 16 characters (code points) -> {"ok": false, "error": "bad name"}
//         (ids count up across the server from 1; a second login on a connection keeps its id)
//   rooms {}                -> {"rooms": [{"id": 1, "name": "Jade Hall", "players": 3, "avatar": "avatars/1.png"},
//                               ... five fixed rooms]}
//   join  {"room": 1, "back": 2}  -> {"ok": true, "room": 1}, then the push
//         deal {"hand": [{"id": "H10", "suit": "H", "rank": 10}, ... five], "opponent": 5}
//         A join deals a new game, also in the middle of one. A room that is not listed ->
//         {"ok": false, "error": "no such room"}.
//   play  {"card": "H10"}  -> {"ok": true, "round": 1, "mine": {card}, "theirs": {card},
//                              "winner": "you" | "them" | "tie", "score": [you, them]}
//         The opponent plays its cards in dealt order; the higher rank wins the round, equal ranks tie (a tie
//         scores for neither). A card not in the hand, or already played -> {"ok": false, "error": "no such
//         card"}; before a join -> {"ok": false, "error": "not in a game"}. After the fifth round the push
//         result {"score": [a, b], "winner": "you" | "them" | "tie", "share": "corvane://duel/<game id>"}.
//   chat  {"text": "..."}  -> the same content back
//
// Before a successful login every command but login answers {"ok": false, "error": "not logged in"}. A
// content that is not a JSON object, or lacks a field above or has it of another type, answers
// {"ok": false, "error": "bad request"}; the connection stays as it was.
//
// Cards: suits S H D C, ranks 2..14 (11 J, 12 Q, 13 K, 14 A); a card's id is its suit and its rank number
// ("S14" is the ace of spades). The deal is a Fisher-Yates shuffle of the 52 cards (in the order S2..S14,
// H2.., D2.., C2..) driven by a splitmix64 generator seeded from the server's seed and the room id: the first
// five cards are the player's, the next five the opponent's. The generator and the shuffle are written out
// here rather than taken from the standard library, whose distributions differ between implementations, so
// that a seed deals the same game on every machine. The game id is the generator's next output, in hex.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane::game_server::duel {

struct Settings {
  uint64_t seed = 0;
};

struct Card {
  char suit = 'S';
  int rank = 2;
  std::string Id() const;
};

struct Deal {
  std::vector<Card> player;    // five
  std::vector<Card> opponent;  // five, in the order they are played
  std::string gameId;
};

// The game `seed` deals in `room`.
Deal DealFor(uint64_t seed, int room);

// True for the commands the duel answers; the server answers the others as before.
bool Handles(const std::string& command);

struct Message {
  std::string command;
  bool push = false;  // request id 0 instead of the request's
  std::string content;
};

// One connection's side of the game. Lives on the server's thread; `nextPlayerId` is the server's counter.
class Session {
 public:
  Session(Settings settings, int& nextPlayerId) : settings_(settings), nextPlayerId_(nextPlayerId) {}

  // The messages that answer one request, in the order they are sent.
  std::vector<Message> Handle(const std::string& command, const std::string& content);

 private:
  struct Game {
    int room = 0;
    Deal deal;
    std::vector<bool> played;  // of the player's five
    int round = 0;
    int you = 0, them = 0;
  };

  Settings settings_;
  int& nextPlayerId_;
  int playerId_ = 0;  // 0: not logged in
  std::string name_;
  std::optional<Game> game_;
};

}  // namespace corvane::game_server::duel
