/*
 * Plays whole rounds at a roulette table through TableDriver, which stands in for the clients and
 * the clock. Players join, send bets as packets and receive the dealer's packets in
 * RecordingPeers, while advance() moves the time through betting, grace, spin and results. The
 * tests compare what the players were sent with the table's chips, the journaled stakes and the
 * finished rounds. The winning number is random, so expected results are worked out from the
 * number the dealer announced.
 */
#include "server/tables/roulette/RouletteDealer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "server/base/ServerLog.h"
#include "tests/support/TableDriver.h"

namespace quorvin::server::roulette {
namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::RoulettePacket;
using tables::testing::RecordingPeer;
using tables::testing::TableDriver;
using ::roulette::SpotTable;

constexpr int kEuropean = com::quorvinlabs::ROULETTE_EUROPEAN;
constexpr int kAmerican = com::quorvinlabs::ROULETTE_AMERICAN;
// Seconds of betting, grace, spin and results. Betting closes at 20, the ball spins from 21, the
// results go out at 31 and the round ends at 35, unless everyone is done sooner.
const RouletteTiming kTiming{20, 1, 10, 4};

// Without bots the seats, markers and results come from the joined players alone, so they can be
// counted exactly.
tables::TableSettings humansOnly() {
  tables::TableSettings settings = TableDriver::instantSettings();
  settings.botFill = 0;
  return settings;
}

// Puts all bets into one packet in the order given. The order matters when a spot appears twice,
// since the later amount replaces the earlier one.
MessagePacket bets(std::initializer_list<std::pair<int, uint64_t>> list) {
  MessagePacket packet;
  packet.mutable_roulette()->set_command(RoulettePacket::BET);
  for (const auto& [spot, amount] : list) {
    RoulettePacket::SpotBet* bet = packet.mutable_roulette()->add_bet();
    bet->set_spot(spot);
    bet->set_amount(amount);
  }
  return packet;
}

MessagePacket command(RoulettePacket::Command command) {
  MessagePacket packet;
  packet.mutable_roulette()->set_command(command);
  return packet;
}

// The roulette packets of a command a peer received, in order.
std::vector<RoulettePacket> received(const RecordingPeer& peer, RoulettePacket::Command command) {
  std::vector<RoulettePacket> packets;
  for (const MessagePacket& packet : peer.received) {
    if (packet.has_roulette() && packet.roulette().command() == command) packets.push_back(packet.roulette());
  }
  return packets;
}

// The pointer leads into the given packet, so it is valid only as long as that packet lives. Null
// means the seat has no result.
const RoulettePacket::Result* resultOf(const RoulettePacket& results, int seat) {
  for (const auto& result : results.result()) {
    if (result.seat() == seat) return &result;
  }
  return nullptr;
}

// Collects the server's log lines during a test, because a refused bet shows up there. The sink
// captures this, so the destructor must take it out before log_ is gone.
class RouletteDealerTest : public ::testing::Test {
 protected:
  RouletteDealerTest() {
    setServerLogSink([this](std::string_view line) { log_.emplace_back(line); });
  }
  ~RouletteDealerTest() override { setServerLogSink({}); }

  bool logged(const std::string& text) const {
    for (const std::string& line : log_) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  std::vector<std::string> log_;
};

// Two players, a whole round: betting, the close, the spin, the croupier's own settlement, the
// ledger, the round's end.
TEST_F(RouletteDealerTest, AWholeRoundSettledFromTheAcceptedBets) {
  TableDriver driver(RouletteDealer::rules(kTiming), humansOnly(), kAmerican, 100);
  auto ann = driver.join(11, "Ann", 5'000);
  auto bob = driver.join(12, "Bob", 2'000);
  // Runs what is due without moving the clock: the first round opens with both players seated.
  driver.advance(0);
  const int annSeat = driver.seatOf(11), bobSeat = driver.seatOf(12);
  ASSERT_EQ(received(*ann, RoulettePacket::NEW_ROUND).size(), 1u);
  const RoulettePacket round = received(*ann, RoulettePacket::NEW_ROUND)[0];
  EXPECT_EQ(round.state(), RoulettePacket::STATE_BETS);
  EXPECT_EQ(round.duration(), 20);
  EXPECT_EQ(round.min_bet(), 100u);
  EXPECT_EQ(round.status_size(), 2);

  driver.send(ann, bets({{17, 100}, {SpotTable::kBlack, 300}, {17, 200}}));  // 17 ends at 200
  driver.send(ann, bets({{SpotTable::kFirstDozen + 1, 400}}));
  driver.send(bob, bets({{38, 100}, {SpotTable::kRed, 500}}));
  driver.advance(19);
  EXPECT_TRUE(received(*ann, RoulettePacket::BET_DONE).empty());
  driver.advance(1);
  ASSERT_EQ(received(*ann, RoulettePacket::BET_DONE).size(), 1u);
  // The close has been announced but the ball is not yet spinning, so this bet counts in Bob's
  // total of 700.
  driver.send(bob, bets({{SpotTable::kLow, 100}}));  // in the grace second: still taken
  driver.advance(1);
  const auto spins = received(*bob, RoulettePacket::SPIN);
  ASSERT_EQ(spins.size(), 1u);
  const int number = spins[0].spin();
  EXPECT_EQ(spins[0].duration(), 10);
  EXPECT_GE(number, 0);
  EXPECT_LE(number, 37);
  driver.send(bob, bets({{0, 100}}));  // after the spin: refused
  EXPECT_TRUE(logged("bet after betting closed"));

  driver.advance(10);
  const auto results = received(*ann, RoulettePacket::RESULTS);
  ASSERT_EQ(results.size(), 1u);
  const SpotTable& spots = SpotTable::of(::roulette::Variant::American);
  // The stakes are written out by hand as the dealer should have accepted them, one entry per
  // spot, and SpotTable then gives the expected winnings for the announced number.
  std::vector<uint64_t> annStakes(SpotTable::kMaxSpots), bobStakes(SpotTable::kMaxSpots);
  annStakes[17] = 200;
  annStakes[SpotTable::kBlack] = 300;
  annStakes[SpotTable::kFirstDozen + 1] = 400;
  bobStakes[38] = 100;
  bobStakes[SpotTable::kRed] = 500;
  bobStakes[SpotTable::kLow] = 100;
  const int64_t annWin = spots.winnings(annStakes, number), bobWin = spots.winnings(bobStakes, number);
  ASSERT_NE(resultOf(results[0], annSeat), nullptr);
  EXPECT_EQ(resultOf(results[0], annSeat)->result(), annWin);
  // For example, on 37 (00) Ann's bets all lose and she is left with 4,100, while Bob's 100 on
  // spot 38 brings 1,200 and leaves him 2,500.
  EXPECT_EQ(resultOf(results[0], annSeat)->total(), static_cast<uint64_t>(5'000 - 900 + annWin));
  EXPECT_EQ(resultOf(results[0], bobSeat)->result(), bobWin);
  EXPECT_EQ(resultOf(results[0], bobSeat)->total(), static_cast<uint64_t>(2'000 - 700 + bobWin));
  EXPECT_EQ(driver.table().seat(annSeat)->chips, 5'000 - 900 + annWin);

  driver.advance(4);
  ASSERT_EQ(driver.rounds().size(), 1u);
  const auto& record = driver.rounds()[0];
  EXPECT_EQ(record.deal, "spin " + std::to_string(number));
  ASSERT_EQ(record.draws.size(), 1u);
  // The draw is recorded with its range: one of the 38 pockets of the American wheel, 0 to 37.
  EXPECT_EQ(record.draws[0], (std::pair<uint64_t, uint64_t>{38, static_cast<uint64_t>(number)}));
  for (const auto& entry : record.entries) {
    EXPECT_EQ(entry.bet, entry.userId == 11 ? 900 : 700);
    EXPECT_EQ(entry.win, entry.userId == 11 ? annWin : bobWin);
  }
  EXPECT_NE(ann->lastControl(ControlPacket::ROUND_OVER), nullptr);
}

// What a player has on the board is kept as his stake from the first chip, so that a round cut
// short gives it back; the spin takes it; the results settle the round before it ends.
TEST_F(RouletteDealerTest, TheBoardIsJournaledAsTheStakeUntilTheResultsSettleIt) {
  TableDriver driver(RouletteDealer::rules(kTiming), humansOnly(), kEuropean, 100);
  auto ann = driver.join(11, "Ann", 5'000);
  auto bob = driver.join(12, "Bob", 2'000);
  driver.advance(0);
  // Answers -1 for a user without an entry, so that a stake of 0 can be told from no record at
  // all.
  const auto staked = [&](int64_t user) { return driver.stakes().count(user) ? driver.stakes().at(user).bet : -1; };
  driver.send(ann, bets({{17, 100}, {SpotTable::kBlack, 300}}));
  EXPECT_EQ(staked(11), 400);
  driver.send(ann, command(RoulettePacket::CLEAR_BET));
  EXPECT_EQ(staked(11), 0);
  // The stake follows the bets that were accepted, not the packet: red is held although the other
  // bet in it is refused.
  driver.send(ann, bets({{SpotTable::kRed, 200}, {17, 5'000'000}}));  // the refused bet holds nothing
  EXPECT_EQ(staked(11), 200);
  driver.send(bob, bets({{SpotTable::kRed, 300}}));
  EXPECT_EQ(staked(12), 300);
  // Losing the connection is not leaving: the seat and the stake stay. Carl, who sends LEAVE
  // further down, gets his stake back.
  driver.disconnect(bob);
  driver.advance(0);
  EXPECT_EQ(staked(12), 300) << "his seat and his chips wait for him";
  auto carl = driver.join(13, "Carl", 1'000);
  driver.send(carl, bets({{SpotTable::kRed, 100}}));
  MessagePacket leave;
  leave.mutable_control()->set_command(ControlPacket::LEAVE);
  driver.send(carl, leave);
  EXPECT_EQ(staked(13), 0) << "chips taken away from the table are nobody's stake";
  driver.advance(kTiming.betting + kTiming.grace);  // the spin: the board is bet
  EXPECT_EQ(staked(11), 200);
  // The spin takes the 200 from the chips, while the journal goes on holding them as a stake until
  // the results are settled.
  EXPECT_EQ(driver.table().seat(driver.seatOf(11))->chips, 4'800);
  EXPECT_TRUE(driver.settledRounds().empty());
  driver.advance(kTiming.spin);
  ASSERT_EQ(driver.settledRounds().size(), 1u) << "settled as the results go out";
  EXPECT_TRUE(driver.rounds().empty()) << "the round itself is still on";
  const auto results = received(*ann, RoulettePacket::RESULTS);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(driver.stakes().at(11).win, resultOf(results[0], driver.seatOf(11))->result());
}

TEST_F(RouletteDealerTest, RefusedBetsChangeNothingAndOthersSeeMarkers) {
  TableDriver driver(RouletteDealer::rules(kTiming), humansOnly(), kEuropean, 100);
  auto ann = driver.join(11, "Ann", 1'000);
  auto bob = driver.join(12, "Bob", 1'000);
  driver.advance(0);
  const int annSeat = driver.seatOf(11);
  // Only the 600 on spot 5 stands. The last bet fails on the balance, because 600 + 500 is more
  // than 1,000.
  driver.send(ann, bets({{5, 600}, {6, 99}, {157, 100}, {158, 100}, {-3, 100}, {7, 500}}));
  for (const char* reason : {"below the minimum", "the remove spot", "unknown spot", "over the balance"}) {
    EXPECT_TRUE(logged(reason)) << reason;
  }
  auto markers = received(*bob, RoulettePacket::BET);
  // The whole packet leads to a single marker packet for Bob, holding the accepted bet alone.
  ASSERT_EQ(markers.size(), 1u);
  ASSERT_EQ(markers[0].bet_size(), 1);
  EXPECT_EQ(markers[0].bet(0).spot(), 5);
  EXPECT_EQ(markers[0].bet(0).amount(), 600u);
  EXPECT_TRUE(received(*ann, RoulettePacket::BET).empty());  // nobody is told of his own bets

  driver.send(bob, bets({{5, 100}}));
  driver.send(ann, command(RoulettePacket::CLEAR_BET));
  markers = received(*bob, RoulettePacket::BET);
  ASSERT_EQ(markers.size(), 2u);
  // A marker carries what others have on the spot, so Bob's own 100 there is not part of the 0 he
  // is sent.
  EXPECT_EQ(markers[1].bet(0).amount(), 0u);  // Ann's marker goes
  const auto annMarkers = received(*ann, RoulettePacket::BET);
  ASSERT_EQ(annMarkers.size(), 1u);
  EXPECT_EQ(annMarkers[0].bet(0).amount(), 100u);  // Bob's stays for Ann

  // A client's claim of a win is only logged.
  driver.send(ann, bets({{SpotTable::kEven, 100}, {SpotTable::kOdd, 100}}));
  driver.send(ann, command(RoulettePacket::BET_DONE));
  driver.send(bob, command(RoulettePacket::BET_DONE));  // everyone is done: betting closes early
  ASSERT_EQ(received(*ann, RoulettePacket::BET_DONE).size(), 1u);
  // Closing early skips the rest of the betting time but not the grace second.
  driver.advance(1);
  const int number = received(*ann, RoulettePacket::SPIN).at(0).spin();
  MessagePacket claim = command(RoulettePacket::RESULTS);
  auto* mine = claim.mutable_roulette()->add_result();
  mine->set_seat(annSeat);
  mine->set_result(1'000'000);
  mine->set_total(2'000'000);
  driver.send(ann, claim);
  EXPECT_TRUE(logged("claimed 1000000"));
  driver.advance(10);
  const auto results = received(*ann, RoulettePacket::RESULTS);
  ASSERT_EQ(results.size(), 1u);
  const int64_t expected = (number != 0) ? 200 : 0;  // even or odd pays 2 on every number but 0
  // The figures come from the accepted bets; the claimed million leaves both the result and the
  // chips untouched.
  EXPECT_EQ(resultOf(results[0], annSeat)->result(), expected);
  EXPECT_EQ(driver.table().seat(annSeat)->chips, 1'000 - 200 + expected);
}

TEST_F(RouletteDealerTest, NewcomersAreToldWhereTheRoundIs) {
  TableDriver driver(RouletteDealer::rules(kTiming), humansOnly(), kEuropean, 50);
  auto ann = driver.join(11, "Ann");
  auto bob = driver.join(12, "Bob");
  driver.advance(0);
  driver.send(bob, bets({{9, 50}}));
  driver.advance(5);
  auto carl = driver.join(13, "Carl");
  const auto numbers = received(*carl, RoulettePacket::NUMBERS);
  ASSERT_EQ(numbers.size(), 1u);
  // No round has finished yet, so the list of recent numbers is empty.
  EXPECT_EQ(numbers[0].number_size(), 0);
  auto rounds = received(*carl, RoulettePacket::NEW_ROUND);
  ASSERT_EQ(rounds.size(), 1u);
  EXPECT_EQ(rounds[0].state(), RoulettePacket::STATE_BETS);
  // The duration is what remains for the newcomer: 20 seconds of betting less the 5 that have
  // passed.
  EXPECT_EQ(rounds[0].duration(), 15);
  EXPECT_EQ(rounds[0].min_bet(), 50u);
  const auto markers = received(*carl, RoulettePacket::BET);
  ASSERT_EQ(markers.size(), 1u);
  EXPECT_EQ(markers[0].bet(0).spot(), 9);

  // From second 5 this leads to second 24. The spin began at 21, so 7 of its 10 seconds are left,
  // and Dave is told the number along with them.
  driver.advance(15 + 1 + 3);  // 3 s into the spin
  auto dave = driver.join(14, "Dave");
  rounds = received(*dave, RoulettePacket::NEW_ROUND);
  ASSERT_EQ(rounds.size(), 1u);
  EXPECT_EQ(rounds[0].state(), RoulettePacket::STATE_WAIT_FOR_SPIN);
  const int number = received(*ann, RoulettePacket::SPIN).at(0).spin();
  EXPECT_EQ(rounds[0].spin(), number);
  EXPECT_EQ(rounds[0].duration(), 7);

  // Seven seconds finish the spin and one more falls within the results, which is where Eve comes
  // in.
  driver.advance(7 + 1);
  driver.disconnect(dave);
  auto eve = driver.join(15, "Eve");
  rounds = received(*eve, RoulettePacket::NEW_ROUND);
  ASSERT_EQ(rounds.size(), 1u);
  EXPECT_EQ(rounds[0].state(), RoulettePacket::STATE_SPIN);
  EXPECT_EQ(rounds[0].spin(), number);
  // Ann, Bob, Carl and Dave are in the results, Dave although he joined during the spin and has
  // since disconnected. Eve came too late for them.
  EXPECT_EQ(rounds[0].result_size(), 4);  // every seated player of the results

  driver.advance(3);  // the round is over
  dave = driver.join(14, "Dave");  // back at his seat
  ASSERT_NE(dave, nullptr);
  // The last NUMBERS packet is the one that counts, since the number joins the list once the round
  // has ended.
  const auto recent = received(*dave, RoulettePacket::NUMBERS).back();
  ASSERT_EQ(recent.number_size(), 1);
  EXPECT_EQ(recent.number(0), number);
}

TEST_F(RouletteDealerTest, APlayerWhoLeavesBeforeTheSpinTakesHisBets) {
  TableDriver driver(RouletteDealer::rules(kTiming), humansOnly(), kEuropean, 100);
  auto ann = driver.join(11, "Ann", 1'000);
  auto bob = driver.join(12, "Bob", 1'000);
  auto carl = driver.join(13, "Carl", 1'000);
  driver.advance(0);
  driver.send(bob, bets({{20, 300}}));
  // With Ann and Carl done, the table waits for Bob alone, so that his leaving is what closes the
  // betting.
  driver.send(ann, command(RoulettePacket::BET_DONE));
  driver.send(carl, command(RoulettePacket::BET_DONE));
  // Counted before Bob leaves, so that the one marker taking his 300 off the board can be told
  // from the earlier ones.
  const size_t markers = received(*ann, RoulettePacket::BET).size();
  MessagePacket leave;
  leave.mutable_control()->set_command(ControlPacket::LEAVE);
  driver.send(bob, leave);
  // Bob was the last one betting: with him gone betting closes.
  EXPECT_EQ(received(*ann, RoulettePacket::BET_DONE).size(), 1u);
  // Grace, spin and results play out in full after the early close, which brings the round into
  // rounds().
  driver.advance(1 + 10 + 4);
  EXPECT_EQ(received(*ann, RoulettePacket::BET).size(), markers + 1);
  EXPECT_EQ(received(*ann, RoulettePacket::BET).back().bet(0).amount(), 0u);
  ASSERT_FALSE(driver.rounds().empty());
  // Bob's 300 went with him, so no entry of the round may show a bet.
  for (const auto& entry : driver.rounds()[0].entries) EXPECT_EQ(entry.bet, 0) << entry.userId;
}

// One player and the bots that fill the table: the bots bet at once, varied and within their
// chips, and the croupier settles them like anyone.
TEST_F(RouletteDealerTest, BotsBetAndAreSettled) {
  // These settings keep the bot filling on: two bots sit down with the one player.
  TableDriver driver(RouletteDealer::rules(kTiming), TableDriver::instantSettings(), kAmerican, 100);
  auto ann = driver.join(11, "Ann", 10'000);
  driver.advance(0);
  int bots = 0;
  for (int seat = 0; seat < tables::kSeats; ++seat) {
    // An empty seat gives a null pointer.
    const tables::SeatInfo* info = driver.table().seat(seat);
    if (info && info->bot) ++bots;
  }
  ASSERT_EQ(bots, 2);
  const auto markers = received(*ann, RoulettePacket::BET);
  EXPECT_FALSE(markers.empty());
  driver.send(ann, command(RoulettePacket::BET_DONE));
  ASSERT_EQ(received(*ann, RoulettePacket::BET_DONE).size(), 1u);  // the bots were done already
  driver.advance(1 + 10);
  const auto results = received(*ann, RoulettePacket::RESULTS);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].result_size(), 3);
  driver.advance(4);
  ASSERT_EQ(driver.rounds().size(), 1u);
  for (const auto& entry : driver.rounds()[0].entries) {
    // Bots have negative user ids, which sets their ledger entries apart from Ann's.
    if (entry.userId >= 0) continue;
    EXPECT_GT(entry.bet, 0);
    // The bound is 2,000, a fifth of 10,000 chips, in line with the share of its balance a bot may
    // stake in a round.
    EXPECT_LE(entry.bet, 100 * 100 / 5);
    EXPECT_EQ(entry.bet % 100, 0);
  }
}

}  // namespace
}  // namespace quorvin::server::roulette
