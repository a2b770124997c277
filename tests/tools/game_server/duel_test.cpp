// The duel on the loopback game server, played over real sockets in Cluster frames: a whole game, the deal a
// seed makes, the errors, and connections that keep their own tables.
#include "tools/game_server/duel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/game_server/cluster_client.h"
#include "tools/game_server/game_server.h"

namespace {
namespace gs = corvane::game_server;
using corvane_test::ClusterClient;
using nlohmann::json;

// With exceptions off, bad JSON comes back as a discarded value: the failure is recorded with the
// raw content, and the test goes on.
json Parse(const corvane_test::ClusterResponse& r) {
  json j = json::parse(r.content, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << r.command << ": " << r.content;
  return j;
}

// Keeps the order of the hand, so comparing two lists also checks the order of the deal.
std::vector<std::string> Ids(const json& hand) {
  std::vector<std::string> ids;
  for (const json& card : hand) ids.push_back(card.at("id").get<std::string>());
  return ids;
}

// The same for the server's own cards, so that a hand off the wire can be compared with what
// DealFor returns.
std::vector<std::string> Ids(const std::vector<gs::duel::Card>& cards) {
  std::vector<std::string> ids;
  for (const auto& c : cards) ids.push_back(c.Id());
  return ids;
}

// Each test gets a new server, so player ids start at 1 again and the tests can expect exact ones.
// Clients are locals of the tests and close before the server goes.
class DuelTest : public ::testing::Test {
 protected:
  // The same seed is passed to DealFor wherever a test works out the expected cards.
  DuelTest() { server_.SetGame(gs::duel::Settings{7}); }

  // Takes one request id. The ASSERT leaves only this function, so a test goes on after a failed
  // login.
  void Login(ClusterClient& client, const std::string& name = "Alice") {
    ASSERT_EQ(Parse(client.Call("login", json{{"name", name}, {"device", "dev-1"}}.dump())).value("ok", false),
              true);
  }
  // Joins `room` and returns the dealt hand.
  json Join(ClusterClient& client, int room) {
    // A join brings two frames: its answer, then the deal pushed with id 0. Both must be read
    // here, or each later Call would get the frame before its own.
    const auto joined = client.Call("join", json{{"room", room}, {"back", 2}}.dump());
    EXPECT_EQ(Parse(joined), (json{{"ok", true}, {"room", room}}));
    const auto deal = client.Read();
    EXPECT_EQ(deal.command, "deal");
    EXPECT_EQ(deal.requestId, 0);
    return Parse(deal);
  }

  gs::Server server_;
};

TEST_F(DuelTest, AWholeGameFromLoginToItsResult) {
  ClusterClient client(server_.Port());
  const auto login = client.Call("login", R"({"name": "Alice", "device": "dev-1"})");
  EXPECT_EQ(login.command, "login");
  EXPECT_EQ(login.requestId, 1);
  EXPECT_EQ(Parse(login), json::parse(R"({"ok": true, "player": {"id": 1, "name": "Alice"}})"));

  // The first room is compared whole, the others by id and avatar, which both follow the position:
  // index 4 is room 5 with avatars/5.png.
  const json rooms = Parse(client.Call("rooms", "{}")).at("rooms");
  ASSERT_EQ(rooms.size(), 5u);
  EXPECT_EQ(rooms[0], json::parse(R"({"id": 1, "name": "Jade Hall", "players": 3, "avatar": "avatars/1.png"})"));
  for (std::size_t i = 0; i < rooms.size(); ++i) {
    EXPECT_EQ(rooms[i].at("id"), i + 1);
    EXPECT_EQ(rooms[i].at("avatar"), "avatars/" + std::to_string(i + 1) + ".png");
  }

  const json deal = Join(client, 3);
  EXPECT_EQ(deal.at("opponent"), 5);
  ASSERT_EQ(deal.at("hand").size(), 5u);
  for (const json& card : deal.at("hand")) {
    // A card's id is its suit followed by its rank: "S" and 4 make "S4".
    EXPECT_EQ(card.at("id"), card.at("suit").get<std::string>() + std::to_string(card.at("rank").get<int>()));
  }
  // The expected game is worked out without the socket, from the fixture's seed and the room
  // joined above.
  const gs::duel::Deal expected = gs::duel::DealFor(7, 3);
  EXPECT_EQ(Ids(deal.at("hand")), Ids(expected.player));

  // Played from the last card to the first: the opponent still plays in its dealt order.
  int you = 0, them = 0;
  // Round 1 sets hand[4] against opponent[0], and round 5 sets hand[0] against opponent[4]. A
  // server that paired cards by their place in the hand would fail here.
  for (int round = 1; round <= 5; ++round) {
    const json& mine = deal.at("hand")[static_cast<std::size_t>(5 - round)];
    const auto played = client.Call("play", json{{"card", mine.at("id")}}.dump());
    EXPECT_EQ(played.command, "play");
    const json answer = Parse(played);
    const gs::duel::Card& theirs = expected.opponent[static_cast<std::size_t>(round - 1)];
    // Only ranks decide a round. 13 against 11 gives the player a point; equal ranks give nobody
    // one, whatever the suits, and the winner reads "tie".
    const int a = mine.at("rank"), b = theirs.rank;
    you += a > b;
    them += a < b;
    // The whole object is compared, so a missing or extra field fails too. The score already
    // includes this round.
    EXPECT_EQ(answer, (json{{"ok", true},
                            {"round", round},
                            {"mine", mine},
                            {"theirs", {{"id", theirs.Id()}, {"suit", std::string(1, theirs.suit)}, {"rank", b}}},
                            {"winner", a > b ? "you" : a < b ? "them" : "tie"},
                            {"score", {you, them}}}))
        << "round " << round;
  }
  // The fifth answer is followed by a push that no request asked for, hence Read instead of Call.
  const auto result = client.Read();
  EXPECT_EQ(result.command, "result");
  EXPECT_EQ(result.requestId, 0);
  EXPECT_EQ(Parse(result), (json{{"score", {you, them}},
                                 {"winner", you > them ? "you" : you < them ? "them" : "tie"},
                                 {"share", "corvane://duel/" + expected.gameId}}));

  // Every card is spent; the table still answers, and a new join deals the same game again.
  EXPECT_EQ(Parse(client.Call("play", json{{"card", deal.at("hand")[0].at("id")}}.dump())),
            (json{{"ok", false}, {"error", "no such card"}}));
  // Joining again works on the same connection without a new login.
  EXPECT_EQ(Ids(Join(client, 3).at("hand")), Ids(expected.player));
}

TEST_F(DuelTest, TheDealFollowsTheSeedAndTheRoom) {
  // What the demo's seed deals in its first room: the screenshots' references rest on it.
  const gs::duel::Deal demo = gs::duel::DealFor(7, 1);
  // The order matters as well as the cards: S4 and S11 come first, and the script test expects
  // them to meet in round 1.
  EXPECT_EQ(Ids(demo.player), (std::vector<std::string>{"S4", "S5", "C10", "D12", "H13"}));
  EXPECT_EQ(Ids(demo.opponent), (std::vector<std::string>{"S11", "D5", "D7", "C7", "D8"}));
  EXPECT_EQ(demo.gameId, "5c633156470e169f");

  // Fifteen deals in all, seed 0 among them.
  for (uint64_t seed : {0ull, 7ull, 8ull}) {
    for (int room = 1; room <= 5; ++room) {
      const auto deal = gs::duel::DealFor(seed, room);
      std::set<std::string> distinct;
      for (const auto& c : deal.player) distinct.insert(c.Id());
      for (const auto& c : deal.opponent) distinct.insert(c.Id());
      // The set drops repeats, so ten ids mean that neither hand holds a card twice and that the
      // two share none.
      EXPECT_EQ(distinct.size(), 10u) << seed << "/" << room;
      for (const auto& c : deal.player) {
        EXPECT_NE(std::string("SHDC").find(c.suit), std::string::npos);
        EXPECT_TRUE(c.rank >= 2 && c.rank <= 14);
      }
    }
  }
  // One seed, two rooms: the room number has to change the deal too.
  EXPECT_NE(Ids(gs::duel::DealFor(7, 2).player), Ids(demo.player));

  // Over the wire: two servers of one seed deal the same hand; another seed deals another.
  auto handFrom = [&](uint64_t seed) {
    // Each call has its own server, so equal hands come from the seed and not from state kept
    // between games. The client is declared later and so closes first.
    gs::Server server;
    server.SetGame(gs::duel::Settings{seed});
    ClusterClient client(server.Port());
    Login(client);
    return Ids(Join(client, 1).at("hand"));
  };
  EXPECT_EQ(handFrom(7), Ids(demo.player));
  EXPECT_EQ(handFrom(7), handFrom(7));
  EXPECT_NE(handFrom(8), handFrom(7));
}

// Each row names how far the connection has got, the request to send and the error expected. The
// rows also fix the order of the checks: "rooms" with broken JSON before a login answers "not
// logged in", not "bad request".
TEST_F(DuelTest, ErrorsAnswerAndKeepTheConnection) {
  // The order counts: each stage includes the ones before it, and the loop compares them with >=.
  enum Before { kNothing, kLogin, kJoin };
  struct Case {
    Before before;
    const char* command;
    const char* content;
    const char* error;
  } cases[] = {
      {kNothing, "rooms", "{}", "not logged in"},
      {kNothing, "join", R"({"room": 1, "back": 2})", "not logged in"},
      {kNothing, "play", R"({"card": "H10"})", "not logged in"},
      {kNothing, "chat", R"({"text": "hi"})", "not logged in"},
      {kNothing, "rooms", "not json", "not logged in"},
      {kNothing, "login", "not json", "bad request"},
      {kNothing, "login", "", "bad request"},
      {kNothing, "login", R"(["Alice"])", "bad request"},
      {kNothing, "login", R"({"device": "d"})", "bad request"},
      {kNothing, "login", R"({"name": "Alice"})", "bad request"},
      {kNothing, "login", R"({"name": 5, "device": "d"})", "bad request"},
      {kNothing, "login", R"({"name": "", "device": "d"})", "bad name"},
      {kNothing, "login", R"({"name": "ABCDEFGHIJKLMNOPQ", "device": "d"})", "bad name"},
      {kNothing, "login", "{\"name\": \"\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9\xe5\xae\xb6"
                          "\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9"
                          "\xe5\xae\xb6\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9\", \"device\": \"d\"}",
       "bad name"},  // seventeen characters of three bytes each
      {kLogin, "rooms", "", "bad request"},
      {kLogin, "join", R"({"room": 6, "back": 2})", "no such room"},
      {kLogin, "join", R"({"room": 0, "back": 2})", "no such room"},
      {kLogin, "join", R"({"room": "1", "back": 2})", "bad request"},
      {kLogin, "join", R"({"room": 1})", "bad request"},
      {kLogin, "join", R"({"room": 1.5, "back": 2})", "bad request"},
      {kLogin, "play", R"({"card": "H10"})", "not in a game"},
      {kJoin, "play", R"({"card": "X99"})", "no such card"},
      {kJoin, "play", R"({"card": 10})", "bad request"},
      {kJoin, "play", "{}", "bad request"},
      {kLogin, "chat", "{}", "bad request"},
      {kLogin, "chat", R"({"text": 1})", "bad request"},
      {kLogin, "chat", "{\"text\": \"\xff\"}", "bad request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.content);
    // A new connection for each row, so no login or table carries over from the row before.
    ClusterClient client(server_.Port());
    // Filled only for kJoin rows, the only ones that read it below.
    json hand;
    if (c.before >= kLogin) Login(client);
    if (c.before >= kJoin) hand = Join(client, 1).at("hand");
    const auto answer = client.Call(c.command, c.content);
    EXPECT_EQ(answer.command, c.command);
    // Login takes id 1 and join id 2, so the tested request is 1, 2 or 3. The pushed deal uses up
    // no id.
    EXPECT_EQ(answer.requestId, c.before == kNothing ? 1 : c.before == kLogin ? 2 : 3);
    EXPECT_EQ(Parse(answer), (json{{"ok", false}, {"error", c.error}}));
    // The connection goes on as before the error.
    if (c.before == kJoin) {
      // Still round 1: the refused play used up neither a round nor a card.
      EXPECT_EQ(Parse(client.Call("play", json{{"card", hand[0].at("id")}}.dump())).at("round"), 1);
    } else if (c.before == kLogin) {
      EXPECT_EQ(Parse(client.Call("rooms", "{}")).at("rooms").size(), 5u);
    } else {
      // A refused login leaves the connection logged out, and a proper one is still accepted
      // afterwards.
      EXPECT_EQ(Parse(client.Call("rooms", "{}")), (json{{"ok", false}, {"error", "not logged in"}}));
      Login(client);
    }
  }
}

TEST_F(DuelTest, ACardPlaysOnceAndNamesFitSixteenCharacters) {
  ClusterClient client(server_.Port());
  // Sixteen characters, and sixteen of three bytes: both are names.
  Login(client, "ABCDEFGHIJKLMNOP");
  // 48 bytes but 16 characters, so a limit counted in bytes would refuse it.
  const std::string wide = "\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9"
                           "\xe5\xae\xb6\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9\xe5\xae\xb6\xe7\x8e\xa9\xe5\xae\xb6"
                           "\xe7\x8e\xa9\xe5\xae\xb6";
  // A second login renames the player and keeps the id.
  EXPECT_EQ(Parse(client.Call("login", json{{"name", wide}, {"device", "d"}}.dump())),
            (json{{"ok", true}, {"player", {{"id", 1}, {"name", wide}}}}));
  // The second card goes first, to show that the hand can be played in any order. The refused
  // repeat does not count as a round: the next card plays round 2.
  const json hand = Join(client, 2).at("hand");
  const std::string card = json{{"card", hand[1].at("id")}}.dump();
  EXPECT_EQ(Parse(client.Call("play", card)).at("round"), 1);
  EXPECT_EQ(Parse(client.Call("play", card)), (json{{"ok", false}, {"error", "no such card"}}));
  EXPECT_EQ(Parse(client.Call("play", json{{"card", hand[0].at("id")}}.dump())).at("round"), 2);
}

// Login, table and round belong to the connection, while player ids are counted across the server.
TEST_F(DuelTest, ConnectionsKeepTheirOwnState) {
  ClusterClient alice(server_.Port()), bob(server_.Port());
  Login(alice, "Alice");
  // Alice is logged in by now, which must not let Bob in.
  EXPECT_EQ(Parse(bob.Call("rooms", "{}")), (json{{"ok", false}, {"error", "not logged in"}}));
  EXPECT_EQ(Parse(bob.Call("login", R"({"name": "Bob", "device": "d2"})")).at("player"),
            (json{{"id", 2}, {"name", "Bob"}}));

  const json aliceHand = Join(alice, 1).at("hand");
  // The card is a real one from Alice's hand, so the refusal comes from Bob having no table of his
  // own.
  EXPECT_EQ(Parse(bob.Call("play", json{{"card", aliceHand[0].at("id")}}.dump())),
            (json{{"ok", false}, {"error", "not in a game"}}));
  // Bob's attempt did not spend the card on Alice's table.
  EXPECT_EQ(Parse(alice.Call("play", json{{"card", aliceHand[0].at("id")}}.dump())).at("round"), 1);

  const json bobHand = Join(bob, 1).at("hand");
  EXPECT_EQ(bobHand, aliceHand);  // the same room deals the same game
  const json bobFirst = Parse(bob.Call("play", json{{"card", bobHand[0].at("id")}}.dump()));
  // Alice has already played this card, yet Bob's table starts at round 1, and his play leaves
  // hers to go on to round 2.
  EXPECT_EQ(bobFirst.at("round"), 1);
  EXPECT_EQ(Parse(alice.Call("play", json{{"card", aliceHand[1].at("id")}}.dump())).at("round"), 2);
}

TEST_F(DuelTest, ChatEchoesItsContentAndOtherCommandsKeepTheirRules) {
  // Set after the fixture's SetGame: a rule for another command has to work beside the game.
  server_.SetRule("bye", {gs::Rule::Kind::kReply, "byeRes", "later", 1});
  ClusterClient client(server_.Port());
  Login(client);
  // The two spaces after the colon would be lost if the server parsed the text and wrote it out
  // again. The four-byte character and the escaped quotes must come back untouched as well.
  const std::string text = "{\"text\":  \"gg \xf0\x9f\x98\x80 [smile] <a href=\\\"x\\\">\"}";
  const auto echo = client.Call("chat", text);
  EXPECT_EQ(echo.command, "chat");
  EXPECT_EQ(echo.requestId, 2);
  EXPECT_EQ(echo.content, text);  // byte for byte, spacing kept

  // Not JSON, yet it is no "bad request": a command outside the game comes back as it was sent.
  const auto other = client.Call("ping", "anything");
  EXPECT_EQ(other.command, "ping");
  EXPECT_EQ(other.content, "anything");
  // The rule replaces the echo, and the answer carries the rule's command instead of the
  // request's.
  const auto ruled = client.Call("bye", "");
  EXPECT_EQ(ruled.command, "byeRes");
  EXPECT_EQ(ruled.content, "later");
}

}  // namespace
