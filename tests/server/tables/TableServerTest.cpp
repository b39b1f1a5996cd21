/*
 * Drives a running server over real HTTP and table sockets, with the high card game as its one
 * game. A guest account searches for a table, gets an address with a ticket in it, and joins
 * there; the tests then look at the packets each client receives. The base fixture sets the round
 * clock far off, so that seating, reconnecting and refusals can be watched without a deal. The
 * derived fixture starts rounds at once and follows one to the ledger, the revealed seed and the
 * external verifier.
 */
#include "HighCardGame.h"

#include "server/base/Crypto.h"
#include "server/core/TableSocketSession.h"
#include "tests/support/TableHarness.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace quorvin::server::tables::testing {
namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::TeenpattiPacket;

// Taken from the session class, so the oversized message below stays oversized if the cap changes.
constexpr size_t kMessageCap = TableSocketSession::kMaxMessageBytes;

bool isControl(const MessagePacket& p, ControlPacket::Command command) {
  return p.has_control() && p.control().command() == command;
}

// Accepts both SEAT and NEW_PLAYER, because a player can be announced by either. The id is turned
// into text once and captured by value, so the predicate can outlive the call that made it.
auto seatOf(int64_t userId) {
  return [id = std::to_string(userId)](const MessagePacket& p) {
    return (isControl(p, ControlPacket::SEAT) || isControl(p, ControlPacket::NEW_PLAYER)) && p.control().player().id() == id;
  };
}

MessagePacket chat(const std::string& line) {
  MessagePacket packet;
  packet.mutable_control()->set_command(ControlPacket::CHAT);
  packet.mutable_control()->set_message(line);
  return packet;
}

// With QUORVIN_RECORD_TABLE_SEEDS=<folder>, what a client sent is written there as one input of
// fuzz/table_packets (client 0's messages, in order).
void recordFuzzSeed(const std::string& name, const std::vector<std::string>& messages) {
  const char* folder = std::getenv("QUORVIN_RECORD_TABLE_SEEDS");
  if (!folder) return;
  std::string input;
  for (const std::string& bytes : messages) {
    // Each message is a zero byte for the client, its length in two bytes with the low one first,
    // then its bytes. A message of 300 bytes gets the length bytes 0x2C 0x01. Two bytes hold
    // lengths up to 65535.
    input.push_back('\0');
    input.push_back(static_cast<char>(bytes.size() & 0xFF));
    input.push_back(static_cast<char>(bytes.size() >> 8));
    input += bytes;
  }
  std::ofstream(std::string(folder) + "/" + name, std::ios::binary) << input;
}

class TableServerTest : public ::testing::Test {
 protected:
  static TableSettings settings() {
    TableSettings s;
    s.roundStartDelay = 1e6;  // seating alone; the round test sets its own
    s.botThinkTime = 0;
    s.botFill = 0;
    return s;
  }
  static GameCatalog games() {
    GameCatalog catalog;
    catalog.add(highCardGame());
    return catalog;
  }

  // The settings come in as an argument because harness_ is built here, before the body of a
  // derived fixture's constructor could change anything.
  explicit TableServerTest(TableSettings s = settings()) : harness_(games(), s, QUORVIN_TEST_SERVER_ASSETS) {}

  TableHarness harness_;
};

TEST_F(TableServerTest, TheTableSearchSeatsOnlyTheAccountItsSecretProves) {
  ASSERT_GT(harness_.port(), 0);
  auto ann = harness_.guest();
  ASSERT_GT(ann.userId, 0);
  // A query that is complete except for the secret; the cases add to it, so each one differs from
  // a good request in a known way.
  const std::string base = "/master/findtable?game=teenpatti&version=10&uid=" + std::to_string(ann.userId);
  struct Case {
    std::string query;
    int status;
  };
  // A missing and a wrong secret both give 401, an unknown user or game 404. The last case and the
  // one with variant 8 carry the right secret, so their 400 comes from the value alone: the game
  // has 8 variants, numbered from 0, and a stake of 0 is not accepted.
  const Case cases[] = {{base, 401},
                        {base + "&secret=" + std::string(64, '0'), 401},
                        {"/master/findtable?game=teenpatti&version=10&uid=999999&secret=abc", 404},
                        {base + "&secret=" + ann.secret + "&variant=8", 400},
                        {"/master/findtable?game=slots&version=10&uid=" + std::to_string(ann.userId) + "&secret=" + ann.secret, 404},
                        {base + "&secret=" + ann.secret + "&boot=0", 400}};
  for (const Case& c : cases) EXPECT_EQ(c.status, harness_.get(c.query).status) << c.query;

  const std::string url = harness_.findTable(ann, "teenpatti", "boot=100&variant=4");
  const std::string prefix = "ws://127.0.0.1:" + std::to_string(harness_.port()) + "/tables/teenpatti/";
  // A search from the end limited to position 0 matches just at the start, so this asks whether
  // the url begins with the prefix.
  ASSERT_EQ(0u, url.rfind(prefix, 0)) << url;
  const std::string rest = url.substr(prefix.size());  // <table>/<ticket>
  const size_t slash = rest.find('/');
  ASSERT_NE(std::string::npos, slash) << url;
  // The slash must not come first, or the table number would be empty and the digit check would
  // pass on nothing.
  EXPECT_TRUE(slash > 0 && rest.substr(0, slash).find_first_not_of("0123456789") == std::string::npos) << url;
  const std::string ticket = rest.substr(slash + 1);
  EXPECT_TRUE(ticket.size() == 64 && ticket.find_first_not_of("0123456789abcdef") == std::string::npos) << url;
  // The same stake finds the same table; another stake opens another.
  auto bob = harness_.guest();
  // Drops the last path part, the ticket. Tickets belong to one user, so whole addresses would
  // differ even at the same table.
  const auto table = [](const std::string& u) { return u.substr(0, u.rfind('/')); };
  EXPECT_EQ(table(url), table(harness_.findTable(bob, "teenpatti", "boot=100&variant=4")));
  EXPECT_NE(table(url), table(harness_.findTable(bob, "teenpatti", "boot=500&variant=4")));
}

TEST_F(TableServerTest, ResetComesFirstAndASecondPlayerIsSeenByTheFirstAndAReconnectKeepsTheSeat) {
  auto ann = harness_.guest();
  auto bob = harness_.guest();
  const std::string annUrl = harness_.findTable(ann, "teenpatti", "boot=100&variant=2");
  auto annClient = harness_.join(annUrl, ann, "Ann & Co");
  ASSERT_TRUE(annClient);
  auto first = annClient->next();
  ASSERT_TRUE(first);
  ASSERT_TRUE(isControl(*first, ControlPacket::RESET));
  EXPECT_EQ(2, first->control().teenpatti_game_type());
  auto annSeat = annClient->waitFor(seatOf(ann.userId));
  ASSERT_TRUE(annSeat);
  EXPECT_EQ("Ann & Co", annSeat->control().player().name());
  EXPECT_EQ(10000u, annSeat->control().player().chips()) << "the account's confirmed coins, read at seating";

  auto bobClient = harness_.join(harness_.findTable(bob, "teenpatti", "boot=100&variant=2"), bob, "Bob");
  ASSERT_TRUE(bobClient);
  // The RESET is read before waiting for seats, which also proves that it is the first packet for
  // a player who joins an occupied table.
  ASSERT_TRUE(isControl(*bobClient->next(), ControlPacket::RESET));
  auto annSeenByBob = bobClient->waitFor(seatOf(ann.userId));
  ASSERT_TRUE(annSeenByBob);
  // Both clients must agree on Ann's seat number, since later packets name players by seat.
  EXPECT_EQ(annSeat->control().seat(), annSeenByBob->control().seat());
  auto bobSeenByAnn = annClient->waitFor(seatOf(bob.userId));
  ASSERT_TRUE(bobSeenByAnn);
  EXPECT_NE(annSeat->control().seat(), bobSeenByAnn->control().seat());

  // Ann's connection drops; on the same address she comes back to her seat, and nobody saw her go.
  annClient->drop();
  // The old client is gone before the new one joins, so what follows is read from the new
  // connection alone.
  annClient.reset();
  auto again = harness_.join(annUrl, ann, "Ann & Co");
  ASSERT_TRUE(again);
  ASSERT_TRUE(isControl(*again->next(), ControlPacket::RESET));
  auto back = again->waitFor(seatOf(ann.userId));
  ASSERT_TRUE(back);
  // The same seat number shows that the drop did not free the seat and the join did not take
  // another.
  EXPECT_EQ(annSeat->control().seat(), back->control().seat());
  // Searching again while she holds the seat (a restarted app) finds the same table.
  const std::string searchedAgain = harness_.findTable(ann, "teenpatti", "boot=100&variant=2");
  // Compared without the ticket: the table is what must be the same here.
  EXPECT_EQ(annUrl.substr(0, annUrl.rfind('/')), searchedAgain.substr(0, searchedAgain.rfind('/')));
  // A chat line, sent as a text frame, reaches Bob, and nothing about Ann leaving came before it.
  again->send(chat("back"), false);
  // Stops at the first CHAT or LEAVE. Had the drop been announced as a departure, LEAVE would be
  // found before the line and the check for CHAT would fail.
  auto line = bobClient->waitFor([](const MessagePacket& p) {
    return isControl(p, ControlPacket::CHAT) || isControl(p, ControlPacket::LEAVE);
  });
  ASSERT_TRUE(line);
  EXPECT_TRUE(isControl(*line, ControlPacket::CHAT));
  EXPECT_EQ("back", line->control().message());
}

// A table socket keeps its place among the server's connections (and so within the caps on them)
// for as long as it is open, not only while it was an HTTP request.
TEST_F(TableServerTest, AnOpenTableSocketCountsAsAConnection) {
  auto ann = harness_.guest();
  auto client = harness_.join(harness_.findTable(ann, "teenpatti", "boot=100"), ann, "Ann");
  ASSERT_TRUE(client);
  ASSERT_TRUE(client->next());
  // The HTTP connections of the login and the table search close on their own time.
  auto settlesAt = [&](size_t count) {
    // Polls up to 200 times, 10 ms apart, so about two seconds at most, and returns the last count
    // either way. A count that never settles then shows up as a failed comparison with its real
    // value.
    for (int attempt = 0; attempt < 200 && harness_.server().openConnections() != count; ++attempt) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return harness_.server().openConnections();
  };
  // What remains is the table socket itself. A count of 0 here would mean it was dropped from the
  // count after the upgrade.
  EXPECT_EQ(settlesAt(1), 1u);
  client->close();
  EXPECT_TRUE(client->waitClosed());
  EXPECT_EQ(settlesAt(0), 0u);
}

TEST_F(TableServerTest, ForgedForeignAndMalformedAddressesAreRefused) {
  auto ann = harness_.guest();
  auto bob = harness_.guest();
  const std::string annUrl = harness_.findTable(ann, "teenpatti", "boot=100");
  // Keeps the closing slash, so that a different ticket can be appended directly.
  const std::string prefix = annUrl.substr(0, annUrl.rfind('/') + 1);
  struct Case {
    std::string url;
    int status;
  };
  // Each address breaks one thing. A ticket of the right form that does not fit the user gives
  // 403, a ticket of the wrong form or a name of 65 characters gives 400, and a table number that
  // was never opened gives 404.
  const Case cases[] = {
      {TableHarness::joinUrl(prefix + std::string(64, 'a'), ann.userId, "Ann"), 403},   // forged ticket
      {TableHarness::joinUrl(annUrl, bob.userId, "Bob"), 403},                          // another user's ticket
      {TableHarness::joinUrl(annUrl, ann.userId, std::string(65, 'n')), 400},           // name too long
      {TableHarness::joinUrl(prefix + "zz", ann.userId, "Ann"), 400},                   // not a ticket
      {"ws://127.0.0.1:" + std::to_string(harness_.port()) + "/tables/teenpatti/999/" + std::string(64, 'a') + "/1", 404},
  };
  for (const Case& c : cases) {
    // A fresh client for each case, so that no refused connection carries over into the next.
    TableClient client(harness_.io());
    EXPECT_EQ(c.status, client.connect(c.url)) << c.url;
  }
  // The real owner still gets in.
  EXPECT_TRUE(harness_.join(annUrl, ann, "Ann"));
}

TEST_F(TableServerTest, AMessageOverTheCapEndsTheConnectionAndTheSeatWaitsForTheReconnect) {
  auto ann = harness_.guest();
  auto bob = harness_.guest();
  const std::string annUrl = harness_.findTable(ann, "teenpatti", "boot=100");
  auto annClient = harness_.join(annUrl, ann, "Ann");
  auto bobClient = harness_.join(harness_.findTable(bob, "teenpatti", "boot=100"), bob, "Bob");
  ASSERT_TRUE(annClient && bobClient);
  auto seat = annClient->waitFor(seatOf(ann.userId));
  ASSERT_TRUE(seat);
  // The line alone is one byte over the cap, and the packet around it adds a few more, so the
  // message is too long whatever the encoding costs.
  annClient->send(chat(std::string(kMessageCap + 1, 'x')));
  EXPECT_TRUE(annClient->waitClosed());
  auto again = harness_.join(annUrl, ann, "Ann");
  ASSERT_TRUE(again);
  auto back = again->waitFor(seatOf(ann.userId));
  ASSERT_TRUE(back);
  EXPECT_EQ(seat->control().seat(), back->control().seat());
  // Nothing should arrive, so the wait is kept to 200 ms: it always runs to its end when the test
  // passes.
  auto heard = bobClient->waitFor([](const MessagePacket& p) {
    return isControl(p, ControlPacket::CHAT) || isControl(p, ControlPacket::LEAVE);
  }, std::chrono::milliseconds(200));
  EXPECT_FALSE(heard) << "nothing of the oversized line reached the table, and Ann never left it";
}

class TableRoundServerTest : public TableServerTest {
 protected:
  // Starts from the base settings and changes just the clock and the bots, so that one guest is
  // enough for a round.
  static TableSettings roundSettings() {
    TableSettings s = settings();
    s.roundStartDelay = 0;
    s.botFill = 3;
    return s;
  }
  TableRoundServerTest() : TableServerTest(roundSettings()) {}
};

TEST_F(TableRoundServerTest, ARoundWithBotsEndsAndItsSeedIsRevealed) {
  auto ann = harness_.guest();
  auto client = harness_.join(harness_.findTable(ann, "teenpatti", "boot=100"), ann, "Ann");
  ASSERT_TRUE(client);
  auto seat = client->waitFor(seatOf(ann.userId));
  ASSERT_TRUE(seat);
  auto news = client->waitFor([](const MessagePacket& p) {
    return p.has_teenpatti() && p.teenpatti().command() == TeenpattiPacket::NEW_ROUND;
  });
  ASSERT_TRUE(news);
  const std::string roundId = news->teenpatti().round_id();
  // Asked while the round still waits for Ann, whose turn lasts ten seconds, so it cannot have
  // ended on the bots' moves alone.
  EXPECT_EQ(404, harness_.get("/rounds/" + roundId).status) << "not revealed during the round";
  // Waits for her own seat's turn, because the dealer ignores a BET from anyone not on turn.
  auto turn = client->waitFor([&](const MessagePacket& p) {
    return p.has_teenpatti() && p.teenpatti().command() == TeenpattiPacket::TURN && p.teenpatti().seat() == seat->control().seat();
  });
  ASSERT_TRUE(turn);
  MessagePacket stay;
  stay.mutable_teenpatti()->set_command(TeenpattiPacket::BET);
  // Sent as a text frame ahead of the bet, so the recorded messages hold both a chat line and a
  // move.
  client->send(chat("good luck"), false);
  client->send(stay);
  // The ledger and the reveal are read after this packet, as both depend on the round being over.
  ASSERT_TRUE(client->waitFor([](const MessagePacket& p) { return isControl(p, ControlPacket::ROUND_OVER); }));
  // The ledger has her ante; whatever she won is there too.
  const auto totals = harness_.server().tableLedger().totals(ann.userId);
  EXPECT_EQ(1, totals.rounds);
  EXPECT_EQ(100, totals.bets);
  // Nobody folds, so the winner takes the full pot: 300 is three antes of 100, her own included. A
  // loss leaves 0.
  EXPECT_TRUE(totals.wins == 0 || totals.wins == 300) << totals.wins;
  MessagePacket ping;
  ping.mutable_control()->set_command(ControlPacket::PING);
  client->send(ping);
  MessagePacket leave;
  leave.mutable_control()->set_command(ControlPacket::LEAVE);
  client->send(leave);
  EXPECT_TRUE(client->waitClosed()) << "the table lets her go";
  // Recorded after the socket has closed, so the seed holds the whole conversation from the chat
  // line to LEAVE.
  recordFuzzSeed("real_round", client->sent());
  auto reveal = harness_.get("/rounds/" + roundId);
  ASSERT_EQ(200, reveal.status);
  rapidjson::Document json;
  json.Parse(reveal.body.c_str());
  ASSERT_TRUE(json.IsObject());
  EXPECT_EQ(roundId, json["round_id"].GetString());
  std::string seed;
  const std::string hex = json["seed"].GetString();
  // Two hex digits make one byte, so "0a" becomes 10. The digest has to be taken over these raw
  // bytes, not over their text.
  for (size_t i = 0; i + 1 < hex.size(); i += 2) seed.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  const std::string digest = crypto::sha256(seed);
  std::string digestHex;
  // Read as unsigned: a negative char shifted right would give a negative index into the digits.
  for (unsigned char c : digest) {
    static constexpr char kDigits[] = "0123456789abcdef";
    digestHex += kDigits[c >> 4];
    digestHex += kDigits[c & 15];
  }
  // The id sent at the start of the round is the SHA-256 of the seed, so the seed shown now must
  // be the one fixed before the cards were dealt.
  EXPECT_EQ(roundId, digestHex);
  // Shuffling 52 cards takes 51 draws, since the last card left has no choice of place.
  EXPECT_EQ(51u, json["draws"].Size()) << "one shuffle of the deck";

  // The verifier recomputes the draws, and with the deck's order the cards dealt.
  const auto dir = std::filesystem::temp_directory_path() / ("verify-round-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "reveal.json") << reveal.body;
  std::string deck;
  // The order before the shuffle has to be the dealer's own, or the same draws would give other
  // cards.
  for (const auto& card : highCardDeck()) deck += card + " ";
  const std::string verify = std::string(QUORVIN_VERIFY_ROUND) + " " + (dir / "reveal.json").string();
  // The deck is quoted because it holds spaces and must reach the verifier as one argument.
  EXPECT_EQ(0, std::system((verify + " --shuffle '" + deck + "' > " + (dir / "out").string()).c_str()));
  std::ifstream out(dir / "out");
  std::string shuffled;
  std::getline(out, shuffled);
  const std::string deal = json["deal"].GetString();  // "seat:card ..." in seat order, from the top
  std::istringstream dealt(deal);
  std::istringstream order(shuffled.substr(std::string("shuffled: ").size()));
  // Walks both lists together and stops at the shorter, the deal. For "0:As 2:Td" the shuffled
  // deck must begin with As Td, since seats get cards from the top in seat order.
  for (std::string entry, card; dealt >> entry && order >> card;) EXPECT_EQ(card, entry.substr(entry.find(':') + 1));
  // A draw changed after the fact is found.
  std::string tampered = reveal.body;
  // Points at the first digit after the first draw's 52. Turning a 1 into 2 and anything else into
  // 1 is sure to change the number and keeps it below 52, so the reveal still reads as well
  // formed.
  const size_t draw = tampered.find("\"draws\":[[52,") + std::string("\"draws\":[[52,").size();
  tampered[draw] = tampered[draw] == '1' ? '2' : '1';
  std::ofstream(dir / "tampered.json") << tampered;
  // Run without a deck: the changed draw has to be noticed from the reveal alone, giving a nonzero
  // exit.
  EXPECT_NE(0, std::system((std::string(QUORVIN_VERIFY_ROUND) + " " + (dir / "tampered.json").string() + " > /dev/null").c_str()));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace quorvin::server::tables::testing
