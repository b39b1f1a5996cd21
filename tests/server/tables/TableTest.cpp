/*
 * Plays whole tables of the high card game through a TableDriver and checks what their
 * RecordingPeers were sent, who sits where and what the finished rounds recorded. Joins, packets,
 * disconnects and the passing of time go in through the driver; a test that needs a running round
 * joins its players first and then advances, by 0 if nothing has to be waited for. The helpers at
 * the top build packets, derive settings and replay a peer's list of received packets, so that an
 * expectation can set what a client was told beside what the table holds. Since that list keeps
 * growing, clearing it or reading a count at the right moment is part of several tests.
 */
#include "HighCardGame.h"

#include "server/base/Crypto.h"
#include "tests/support/TableDriver.h"

#include <gtest/gtest.h>

#include <set>

namespace quorvin::server::tables::testing {
namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::TeenpattiPacket;
using Command = ControlPacket::Command;

// Calling mutable_control is what makes has_control true for the receiver. An empty message leaves
// its field unset, so PING and LEAVE carry the command alone.
MessagePacket control(Command command, const std::string& message = {}) {
  MessagePacket packet;
  packet.mutable_control()->set_command(command);
  if (!message.empty()) packet.mutable_control()->set_message(message);
  return packet;
}

// Names neither a seat nor an amount: the table has to know the sender by the peer it came from,
// and a BET built here relies on the game's own stake.
MessagePacket game(TeenpattiPacket::Command command) {
  MessagePacket packet;
  packet.mutable_teenpatti()->set_command(command);
  return packet;
}

// Seats announced to a peer (SEAT or NEW_PLAYER), by seat, with the player's id.
std::map<int, std::string> seating(const RecordingPeer& peer) {
  // Replays the packets in the order they arrived: a later announcement overwrites the seat's
  // earlier player and a LEAVE takes the seat out again, so the map ends as the client's present
  // view. After a clear() on the peer only seats announced since then would show.
  std::map<int, std::string> seats;
  for (const auto& packet : peer.received) {
    if (!packet.has_control()) continue;
    const auto& c = packet.control();
    if (c.command() == ControlPacket::SEAT || c.command() == ControlPacket::NEW_PLAYER) seats[c.seat()] = c.player().id();
    if (c.command() == ControlPacket::LEAVE) seats.erase(c.seat());
  }
  return seats;
}

// Counts over everything recorded so far, not just the current round, so a result above 0 means
// the seat has been asked at some time, not that it is being asked now.
int turns(const RecordingPeer& peer, int seat) {
  int count = 0;
  for (const auto& p : peer.received) {
    if (p.has_teenpatti() && p.teenpatti().command() == TeenpattiPacket::TURN && p.teenpatti().seat() == seat) ++count;
  }
  return count;
}

TableSettings noBots() {
  TableSettings settings = TableDriver::instantSettings();
  settings.botFill = 0;
  return settings;
}

// Seating alone: no bots, and no round starts.
TableSettings noRounds() {
  TableSettings settings = noBots();
  // Far beyond what these tests let pass: the reconnect test, the longest of them, advances 59 +
  // 10 + 60 = 129 seconds, so the start never comes due.
  settings.roundStartDelay = 1e6;
  return settings;
}

TEST(TableSeating, ResetComesFirstThenEveryOccupantAndTheNewcomerReachesEveryone) {
  // The 4 given here is the game type that has to come back in the RESET below.
  TableDriver driver(highCardGame(), TableDriver::instantSettings(), 4);
  auto ann = driver.join(11, "Ann");
  ASSERT_TRUE(ann);
  ASSERT_FALSE(ann->received.empty());
  // A reference into Ann's list of received packets, so it is read before Bob's arrival adds to
  // that list.
  const auto& reset = ann->received.front().control();
  EXPECT_EQ(ControlPacket::RESET, reset.command());
  EXPECT_EQ(4, reset.teenpatti_game_type());
  // One human: bots fill the table to three players, as seated players.
  auto seats = seating(*ann);
  ASSERT_EQ(3u, seats.size());
  // The size was asserted first because operator[] adds an empty entry for a seat that is missing,
  // which would change the count and the search below.
  EXPECT_EQ("11", seats[driver.seatOf(11)]);
  EXPECT_EQ(1, std::count_if(seats.begin(), seats.end(), [](auto& s) { return s.second == "11"; }));
  // Walks the table itself rather than the packets; seat(s) can be null for a free seat, hence the
  // test before bot is read.
  for (int s = 0; s < kSeats; ++s) {
    if (const SeatInfo* seat = driver.table().seat(s); seat && seat->bot) {
      EXPECT_FALSE(seat->name.empty());
    }
  }

  // Bots stand in only while humans are few: three players were Ann and two bots, and with Bob the
  // table is down to the two humans. Ann must learn of it from LEAVE packets, since her map is
  // replayed from the start, while Bob's is built from what he got on joining.
  auto bob = driver.join(12, "Bob");
  ASSERT_TRUE(bob);
  EXPECT_EQ(ControlPacket::RESET, bob->received.front().control().command());
  EXPECT_EQ(seating(*ann), seating(*bob)) << "both see the same table";
  EXPECT_EQ("12", seating(*ann)[driver.seatOf(12)]);
  // No round has been started yet, as nothing advanced the driver, so Bob is announced with SEAT
  // and not with NEW_PLAYER. lastControl gives null when there was no such packet, hence the
  // ASSERT before it is read.
  const auto* bobSeat = ann->lastControl(ControlPacket::SEAT);
  ASSERT_TRUE(bobSeat);
  EXPECT_EQ("Bob", bobSeat->control().player().name());
  EXPECT_EQ("guy_1.jpg", bobSeat->control().player().avatar());
  // Two humans: the bots go between rounds.
  EXPECT_EQ(2u, seating(*ann).size());
}

TEST(TableSeating, ANewcomerDuringARoundWaitsAsANewPlayer) {
  TableDriver driver(highCardGame(), noBots());
  auto ann = driver.join(11, "Ann");
  auto bob = driver.join(12, "Bob");
  // The start is due at once under these settings but still needs an advance to happen, so this
  // must come before Cid joins, or he would be seated as an ordinary player.
  driver.advance(0);
  ASSERT_TRUE(driver.table().roundRunning());
  auto cid = driver.join(13, "Cid");
  const auto* arrival = ann->lastControl(ControlPacket::NEW_PLAYER);
  ASSERT_TRUE(arrival);
  EXPECT_EQ(driver.seatOf(13), arrival->control().seat());
  EXPECT_EQ(ControlPacket::NEW_PLAYER, cid->lastControl(ControlPacket::NEW_PLAYER)->control().command());
  // He holds a seat but no part in the running round, which was started without him.
  EXPECT_FALSE(driver.table().seat(driver.seatOf(13))->inRound);
}

TEST(TableSeating, AFullTableRefusesASixthHumanButABotMakesRoom) {
  TableSettings settings = TableDriver::instantSettings();
  // Fills all five seats: P1 and four bots. Each of P2 to P5 then takes a bot's place, and P6
  // finds five humans and no bot left to give way, so join returns null.
  settings.botFill = 5;
  TableDriver driver(highCardGame(), settings);
  auto first = driver.join(1, "P1");
  ASSERT_EQ(5u, seating(*first).size());  // one human and four bots
  for (int64_t id = 2; id <= 5; ++id) EXPECT_TRUE(driver.join(id, "P" + std::to_string(id))) << id;
  EXPECT_EQ(nullptr, driver.join(6, "P6"));
  EXPECT_EQ(5, driver.table().humanSeats());
}

TEST(TableReconnect, AReconnectKeepsTheSeatAndTheGraceEndFreesIt) {
  TableDriver driver(highCardGame(), noRounds());
  auto ann = driver.join(11, "Ann");
  auto bob = driver.join(12, "Bob");
  const int seat = driver.seatOf(11);
  driver.disconnect(ann);
  // One second short of the 60 second grace. The rejoin has to cancel that timer: with the 10
  // seconds advanced further down, 69 have passed since the disconnect, and a timer left running
  // would have freed the seat at 60.
  driver.advance(59);
  auto again = driver.join(11, "Ann");
  ASSERT_TRUE(again);
  EXPECT_EQ(seat, driver.seatOf(11));
  EXPECT_EQ(ControlPacket::RESET, again->received.front().control().command());
  EXPECT_EQ("11", seating(*again)[seat]);
  // The others at the table are told nothing of a dropped connection as long as the player is back
  // within the grace.
  EXPECT_EQ(nullptr, bob->lastControl(ControlPacket::LEAVE));
  driver.advance(10);  // the first grace timer was cancelled
  EXPECT_EQ(seat, driver.seatOf(11));

  // A second connection replaces a live first one.
  auto third = driver.join(11, "Ann");
  // The table closes the older peer itself. The seat belongs to the account, so the newest
  // connection takes it over where it is.
  EXPECT_TRUE(again->closed);
  EXPECT_EQ(seat, driver.seatOf(11));

  // Only the latest connection counts now, so it is the one dropped here. A full 60 seconds is
  // enough to end the grace; the seat need not wait any longer than that.
  driver.disconnect(third);
  driver.advance(60);
  EXPECT_EQ(-1, driver.seatOf(11));
  ASSERT_TRUE(bob->lastControl(ControlPacket::LEAVE));
  EXPECT_EQ(seat, bob->lastControl(ControlPacket::LEAVE)->control().seat());
  // Exactly one entry, although the account lost its connection more than once: the seat is
  // reported freed when it is really given up, not at each disconnect.
  EXPECT_EQ(std::vector<int64_t>{11}, driver.freedSeats());
}

TEST(TableRound, BotsAndHumansPlayThroughTheSameInterfaceAndTheLedgerAddsUp) {
  TableSettings settings = TableDriver::instantSettings();
  // A second between rounds keeps the next one from starting inside the advance(0) calls below, so
  // the table can be seen at rest with a single record after the first round.
  settings.roundStartDelay = 1;
  TableDriver driver(highCardGame(), settings);
  auto ann = driver.join(11, "Ann", 5000);
  driver.advance(1);  // the round clock
  ASSERT_TRUE(driver.table().roundRunning());
  // Bots answer their turns at once; the human's turn waits for him (a bet out of turn is ignored).
  const int seat = driver.seatOf(11);
  // Each pass offers Ann's bet and lets the bots that are due move. Ten passes are plenty for
  // three players with one turn each, and the limit turns a round that stalls into a failed check
  // instead of an endless loop.
  for (int i = 0; i < 10 && driver.rounds().empty(); ++i) {
    driver.send(ann, game(TeenpattiPacket::BET));
    driver.advance(0);
  }
  // One turn only, although BET was sent on every pass: the early ones did not count as moves, and
  // the round is over once each player has bet.
  EXPECT_EQ(1, turns(*ann, seat));
  ASSERT_FALSE(driver.table().roundRunning());
  ASSERT_EQ(1u, driver.rounds().size());
  const RoundRecord& round = driver.rounds()[0];
  EXPECT_EQ(ControlPacket::ROUND_OVER, ann->controls().back());
  ASSERT_EQ(3u, round.entries.size());
  // Three players at 100 each make a pot of 300, so the wins must add up to 300 as well.
  int64_t bets = 0, wins = 0;
  for (const auto& entry : round.entries) {
    EXPECT_EQ(100, entry.bet);
    bets += entry.bet;
    wins += entry.win;
  }
  EXPECT_EQ(bets, wins) << "the pot goes to the winner, nothing is lost";
  const auto human = std::find_if(round.entries.begin(), round.entries.end(), [](auto& e) { return e.userId == 11; });
  ASSERT_NE(round.entries.end(), human);
  // The stake leaves the chips and the win comes back on top: 5000 - 100 + 300 = 5200 if Ann takes
  // the pot, 4900 if a bot does.
  EXPECT_EQ(5000 - 100 + human->win, driver.table().seat(seat)->chips);
}

// The scale multiplies the think time where the framework schedules a bot's move: a mean of 1 s
// at 0.1 makes every move land 0.05 to 0.15 s after the bot was asked.
TEST(TableRound, TheThinkTimeScaleShortensEveryBotsMove) {
  TableSettings settings = TableDriver::instantSettings();
  settings.botThinkTime = 1;
  settings.botThinkScale = 0.1;
  TableDriver driver(highCardGame(), settings);
  auto ann = driver.join(11, "Ann");
  // Counts every BET and FOLD shown to Ann, whoever made it, so only the difference between two
  // readings says anything about a bot.
  const auto moves = [&] {
    int count = 0;
    for (const auto& p : ann->received) {
      if (p.has_teenpatti() &&
          (p.teenpatti().command() == TeenpattiPacket::BET || p.teenpatti().command() == TeenpattiPacket::FOLD)) {
        ++count;
      }
    }
    return count;
  };
  driver.advance(0);
  ASSERT_TRUE(driver.table().roundRunning());
  // Ends on the latest TURN sent to Ann. The pointer goes into her list of received packets, so it
  // is used only before the send below can add to that list.
  const MessagePacket* turn = nullptr;
  for (const auto& p : ann->received) {
    if (p.has_teenpatti() && p.teenpatti().command() == TeenpattiPacket::TURN) turn = &p;
  }
  ASSERT_TRUE(turn);
  // The wait has to be measured from the moment a bot is asked. If a bot opens the round, that was
  // the advance(0) above; if Ann does, her bet passes the turn on, and the second advance(0)
  // starts the bot's clock without using any time.
  if (turn->teenpatti().seat() == driver.seatOf(11)) {
    driver.send(ann, game(TeenpattiPacket::BET));  // the next turn is a bot's, from now
    driver.advance(0);
  }
  // Read after Ann's own bet, which would otherwise pass for the bot's move.
  const int before = moves();
  // The mean is 1 * 0.1 = 0.1 s, so the earliest move is at 0.05 s and the latest at 0.15 s. 0.049
  // stops just short of the first, and 0.049 + 0.102 = 0.151 is just past the second.
  driver.advance(0.049);
  EXPECT_EQ(before, moves()) << "a bot thinks at least half the scaled mean";
  driver.advance(0.102);
  EXPECT_EQ(before + 1, moves()) << "and at most one and a half times it";
}

// The id is shown before anyone plays and the seed comes out with the record. As the id can be
// computed from the seed, a player can check afterwards that the deal was settled when the round
// began.
TEST(TableRound, TheRoundIdCommitsToASeedThatRecomputesTheDeal) {
  TableDriver driver(highCardGame());
  auto ann = driver.join(11, "Ann");
  driver.advance(0);
  std::string shownId;
  for (const auto& p : ann->received) {
    if (p.has_teenpatti() && p.teenpatti().command() == TeenpattiPacket::NEW_ROUND) shownId = p.teenpatti().round_id();
  }
  driver.send(ann, game(TeenpattiPacket::FOLD));  // out of turn or in turn, the round plays out
  // Waits out whatever turns are left, up to 50 seconds in steps of 10, and stops at the end of
  // the round so that the first record is the one whose id was shown.
  for (int i = 0; i < 5 && driver.table().roundRunning(); ++i) driver.advance(10);
  ASSERT_FALSE(driver.rounds().empty());
  const RoundRecord& round = driver.rounds()[0];
  EXPECT_EQ(shownId, round.roundId);
  ASSERT_EQ(64u, round.seedHex.size());
  RoundRandom::Seed seed;
  // Two hex digits make a byte: byte 0 comes from digits 0 and 1, byte 1 from digits 2 and 3, and
  // so on through the 64 digits.
  for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(std::stoi(round.seedHex.substr(i * 2, 2), nullptr, 16));
  RoundRandom again(seed);
  EXPECT_EQ(round.roundId, again.id());
  // The shuffle gives the same order only when it begins with the same unshuffled deck and a
  // generator that has drawn nothing yet, so again must not be used for anything before it.
  auto deck = highCardDeck();
  again.shuffle(deck);
  EXPECT_EQ(round.draws, again.draws());
  // The deal names the first cards of the recomputed deck, in seat order.
  std::string expected;
  // Moves on only for seats that were dealt in; an empty seat takes no card. With seats 0 and 2
  // playing, seat 0 gets deck[0] and seat 2 gets deck[1].
  size_t next = 0;
  for (int s = 0; s < kSeats; ++s) {
    if (round.deal.find(std::to_string(s) + ":") == std::string::npos) continue;
    if (!expected.empty()) expected += " ";
    expected += std::to_string(s) + ":" + deck[next++];
  }
  EXPECT_EQ(expected, round.deal);
}

TEST(TableRound, MissedTurnsInARowAndABalanceBelowTheStakeAreKicked) {
  TableDriver driver(highCardGame(), noBots());
  auto ann = driver.join(11, "Ann");
  auto bob = driver.join(12, "Bob");
  auto poor = driver.join(13, "Cid", 50);  // the stake is 100
  driver.advance(0);
  // Cid's 50 chips do not cover the stake, so he is removed when the round is about to start and
  // not when he sits down. KICK is the last control packet he gets before his peer is closed.
  EXPECT_EQ(ControlPacket::KICK, poor->controls().back());
  EXPECT_TRUE(poor->closed);
  EXPECT_EQ(-1, driver.seatOf(13));
  // Ann never acts; Bob always does. Three expired turns in a row are a KICK.
  const int annSeat = driver.seatOf(11);
  const int bobSeat = driver.seatOf(12);
  int rounds = 0;
  while (driver.seatOf(11) >= 0 && rounds < 10) {
    // True from Bob's first turn on, so he may well bet when it is not his turn; such a bet is
    // ignored. Each advance of 10 seconds then lets a waiting turn of Ann's run out.
    if (driver.table().roundRunning() && turns(*bob, bobSeat) > 0) driver.send(bob, game(TeenpattiPacket::BET));
    driver.advance(10);
    rounds = static_cast<int>(driver.rounds().size());
  }
  EXPECT_EQ(-1, driver.seatOf(11));
  // The kick falls on the expiry of the third turn itself: Ann is never asked a fourth time.
  EXPECT_EQ(3, turns(*ann, annSeat));
  EXPECT_EQ(ControlPacket::KICK, ann->lastControl(ControlPacket::KICK)->control().command());
}

TEST(TableMessages, ChatIsCleanedAndRelayedAndNoiseChangesNothing) {
  TableSettings settings = noRounds();
  settings.maxChatBytes = 9;
  TableDriver driver(highCardGame(), settings);
  auto ann = driver.join(11, "Ann");
  auto bob = driver.join(12, "Bob");
  bob->clear();
  // Without the two control bytes the text is 10 bytes long, one over the limit of 9. Cutting at 9
  // would leave half of the last two-byte letter, so the cut goes back to 8.
  driver.send(ann, control(ControlPacket::CHAT, "hi\x01\n th\xC3\xA9r\xC3\xA9"));
  const auto* chat = bob->lastControl(ControlPacket::CHAT);
  ASSERT_TRUE(chat);
  EXPECT_EQ(driver.seatOf(11), chat->control().seat());
  EXPECT_EQ("hi th\xC3\xA9r", chat->control().message()) << "no control bytes, cut before a split letter";
  // From here on Bob must receive nothing at all, so each of the sends below is covered by the one
  // check that his list is still empty.
  bob->clear();
  driver.send(ann, control(ControlPacket::CHAT, "\x02\x03"));  // nothing left to say
  driver.send(ann, control(ControlPacket::PING));
  // Every byte has its high bit set, so the first number of the packet never ends and it cannot be
  // parsed. The next send is one byte over the size limit.
  driver.sendBytes(ann, std::string("\xff\xff\xff", 3));
  driver.sendBytes(ann, std::string(Table::kMaxPacketBytes + 1, '\0'));
  MessagePacket foreign;
  // A well-formed packet, but for another game than the one played at this table.
  foreign.mutable_rummy()->set_command(com::quorvinlabs::RummyPacket::DROP);
  driver.send(ann, foreign);
  auto stranger = std::make_shared<RecordingPeer>();
  // The chat itself is valid; all that keeps it from being relayed is that this peer never joined.
  driver.sendBytes(stranger, control(ControlPacket::CHAT, "not seated").SerializeAsString());
  EXPECT_TRUE(bob->received.empty());
  EXPECT_EQ(2, driver.table().humanSeats());
}

TEST(TableMessages, LeaveFreesTheSeatForEveryone) {
  TableDriver driver(highCardGame(), noRounds());
  auto ann = driver.join(11, "Ann");
  auto bob = driver.join(12, "Bob");
  const int seat = driver.seatOf(11);
  // Unlike a lost connection, LEAVE has no grace: the seat is free and reported with no advance in
  // between.
  driver.send(ann, control(ControlPacket::LEAVE));
  EXPECT_EQ(-1, driver.seatOf(11));
  ASSERT_TRUE(bob->lastControl(ControlPacket::LEAVE));
  EXPECT_EQ(seat, bob->lastControl(ControlPacket::LEAVE)->control().seat());
  EXPECT_EQ(std::vector<int64_t>{11}, driver.freedSeats());
}

// Fixes the id and the numbers that come from a known seed. A change to the way the stream is made
// would keep recorded seeds from giving their deals again, so these values should fail before that
// happens.
TEST(RoundRandomTest, TheStreamIsTheDocumentedOne) {
  RoundRandom::Seed seed;
  for (size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<uint8_t>(i);
  RoundRandom random(seed);
  EXPECT_EQ("630dcd2966c4336691125448bbb25b4ff412a49c732db2c8abc1b8581bd710dd", random.id());
  // Recomputed independently with SHA-256 in counter mode.
  std::vector<uint64_t> drawn;
  // Each number is below its own bound, 33 of 52, 28 of 51, 5 of 50, and all of them come from one
  // stream, so the order of the calls matters as much as the bounds.
  for (uint64_t n : {52, 51, 50, 38, 2}) drawn.push_back(random.below(n));
  EXPECT_EQ((std::vector<uint64_t>{33, 28, 5, 0, 0}), drawn);
  EXPECT_EQ(5u, random.draws().size());
  auto a = RoundRandom::fresh();
  auto b = RoundRandom::fresh();
  // fresh() can come back empty, so both results are checked before their seeds are compared.
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->seedHex(), b->seedHex());
}

}  // namespace
}  // namespace quorvin::server::tables::testing
