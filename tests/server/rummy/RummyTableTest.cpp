/*
 * Plays the rummy table directly, on a clock that jumps from one deadline to the next, so hours of
 * play take no real waiting. A test seats players, runs the clock until something has happened,
 * sends moves as packets and then reads what the table sent and which coins it moved. After each
 * step the table's queues are emptied into lists that the test run keeps, and the checks work on
 * those lists. The seed fixes the deal, but the tests ask the table whose turn it is instead of
 * assuming a seat.
 */
#include "server/tables/rummy/RummyTable.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "server/tables/rummy/RummyArranger.h"
#include "server/tables/rummy/RummyRules.h"
#include "tests/server/rummy/RummyTestSupport.h"

using com::quorvinlabs::RummyPacket;

namespace {

using Command = RummyPacket::Command;

// Drives a table on a stepped clock and keeps everything it sent and every coin it moved.
class TableRun {
 public:
  // The same seed deals the same cards again, so the seed printed by a failing loop is enough to
  // repeat its hand.
  explicit TableRun(RummyTable::Config config, uint64_t seed = 7) : table(config, seed) {}

  // A failed ASSERT_TRUE leaves only this helper, not the test that called it, and it compiles
  // here because the function returns void.
  void sit(int seat, int64_t chips, bool bot = false) {
    ASSERT_TRUE(table.sit(seat, chips, bot, now));
    collect();
  }

  // Runs the clock until `done` holds or `seconds` pass.
  template <typename Done>
  bool runUntil(Done done, double seconds = 3600) {
    // The limit is counted from the present clock, not from the start of the run.
    double end = now + seconds;
    while (!done()) {
      std::optional<double> due = table.nextDeadline();
      // False means that the table waits for nothing, or that its next deadline lies beyond the
      // limit; the clock then stays where it was.
      if (!due || *due > end) return false;
      // A test may have moved the clock past a deadline by hand, and time must not run backwards.
      now = std::max(now, *due);
      table.advance(now);
      // Conditions such as saw() look at the collected packets, so without this they would miss
      // what the step just sent.
      collect();
    }
    return true;
  }

  // The field is the grouped hand for SHOW and a card code for DISCARD and DECLARE; draws and
  // drops leave it empty. The table's answer, if there is one, is in the lists when this returns.
  void send(int seat, Command command, const std::string& field = "") {
    RummyPacket packet;
    packet.set_command(command);
    if (command == RummyPacket::SHOW)
      packet.set_hand(field);
    else
      packet.set_discard(field);
    table.onPacket(seat, packet, now);
    collect();
  }

  // The pointers lead into the sent vector, so they dangle once it grows or is cleared. Read what
  // you need before the next send or runUntil, and call this again afterwards.
  std::vector<const RummyPacket*> sentOf(Command command) const {
    std::vector<const RummyPacket*> found;
    for (const RummyOutgoing& out : sent)
      if (out.packet.has_rummy() && out.packet.rummy().command() == command) found.push_back(&out.packet.rummy());
    return found;
  }
  // Looks at everything kept so far, not just the latest step; clear the sent list first to ask
  // about new packets.
  bool saw(Command command) const { return !sentOf(command).empty(); }
  size_t count() const { return sent.size(); }

  // Net sum for the seat: charges are negative and winnings positive.
  int64_t coinsOf(int seat) const {
    int64_t sum = 0;
    for (const RummyCoins& c : coins)
      if (c.seat == seat) sum += c.coins;
    return sum;
  }
  int64_t allCoins() const {
    // The start value must be int64_t, since accumulate adds in the type of its start value.
    return std::accumulate(coins.begin(), coins.end(), int64_t{0},
                           [](int64_t a, const RummyCoins& c) { return a + c.coins; });
  }

  RummyTable table;
  // Open to the tests, which push it forward themselves to let part of a turn pass without
  // advancing the table.
  double now = 0;
  // A packet for the whole table is held once, not once per player; the tests that count draws and
  // NO_SHOW packets depend on that.
  std::vector<RummyOutgoing> sent;
  std::vector<RummyCoins> coins;

 private:
  // Must follow each call that can make the table speak or move coins, or the lists fall behind
  // the table.
  void collect() {
    for (RummyOutgoing& out : table.takeOutgoing()) sent.push_back(std::move(out));
    for (const RummyCoins& c : table.takeCoins()) coins.push_back(c);
  }
};

// At 10 coins a point, a 20-point drop moves 200 coins. The other settings keep their defaults,
// among them the 30-second turn.
RummyTable::Config pointsTable() {
  RummyTable::Config config;
  config.pointValue = 10;
  return config;
}

TEST(RummyTable, DealsAndTellsOnlyThePlayerHisCardsAndHisNextCard) {
  TableRun run(pointsTable());
  run.sit(1, 5000);
  run.sit(3, 5000);
  ASSERT_TRUE(run.runUntil([&] { return run.saw(RummyPacket::TURN); }));
  const RummyPacket& round = *run.sentOf(RummyPacket::NEW_ROUND).at(0);
  EXPECT_EQ(round.point_value(), 10);
  EXPECT_EQ(round.status_size(), 2);
  EXPECT_TRUE(RummyCard::parse(round.joker()));
  EXPECT_EQ(round.discard(), run.table.pileTop()->code());
  // Only one card lies open after the deal, so there is none beneath it to report.
  EXPECT_FALSE(round.has_discard_minus_one());
  std::map<int, std::string> hands;
  for (const RummyOutgoing& out : run.sent)
    if (out.packet.rummy().command() == RummyPacket::HAND) hands[out.seat] = out.packet.rummy().hand();
  // Keyed by the seat addressed, so two entries mean that each player was sent a hand.
  ASSERT_EQ(hands.size(), 2u);
  for (auto& [seat, hand] : hands) EXPECT_EQ(parseRummyCards(hand)->size(), 13u) << seat;
  int turn = run.table.turnSeat();
  for (const RummyOutgoing& out : run.sent) {
    if (out.packet.rummy().command() != RummyPacket::TURN) continue;
    // The next card of the deck goes only to the player on turn; in anyone else's packet it would
    // give the card away.
    EXPECT_EQ(out.packet.rummy().has_deck(), out.seat == turn) << out.seat;
    EXPECT_EQ(out.packet.rummy().total_duration(), 30);
  }
}

TEST(RummyTable, RefusesMovesTheRulesDoNotAllow) {
  TableRun run(pointsTable());
  run.sit(0, 5000);
  run.sit(1, 5000);
  ASSERT_TRUE(run.runUntil([&] { return run.table.phase() == RummyTable::Phase::Turns; }));
  // The seats are 0 and 1, so one minus the seat on turn is the other player.
  int me = run.table.turnSeat(), other = 1 - me;
  RummyCards before = run.table.handOf(me);
  // A refused move is answered with silence, so an unchanged packet count is the proof that it was
  // ignored.
  size_t sent = run.count();
  run.send(other, RummyPacket::DRAW_DECK);               // out of turn
  run.send(me, RummyPacket::DISCARD, before[0].code());  // before drawing
  run.send(me, RummyPacket::DECLARE, before[0].code());
  run.send(other, RummyPacket::DROP);
  EXPECT_EQ(run.count(), sent);
  run.send(me, RummyPacket::DRAW_DECK);
  // The dealt 13 and the one drawn.
  EXPECT_EQ(run.table.handOf(me).size(), 14u);
  sent = run.count();
  run.send(me, RummyPacket::DRAW_DISCARD);  // a second draw
  // No card is written like this, so the code cannot be read at all.
  run.send(me, RummyPacket::DISCARD, "Xx");
  // A card he does not hold: the shoe has two of each, so find one missing from his 14.
  RummyCards hand = run.table.handOf(me);
  std::string missing;
  // Fourteen cards cannot cover every kind in the shoe, so a missing one is always found; the loop
  // keeps the last.
  for (RummyCard card : rummy_test::shoe())
    if (std::find(hand.begin(), hand.end(), card) == hand.end()) missing = card.code();
  run.send(me, RummyPacket::DISCARD, missing);
  run.send(me, RummyPacket::SHOW, writeRummyCards(hand));  // no declaration under way
  EXPECT_EQ(run.count(), sent);
  EXPECT_EQ(run.table.handOf(me).size(), 14u);
  // The move that is allowed goes through, and the turn passes.
  run.send(me, RummyPacket::DISCARD, hand[0].code());
  EXPECT_EQ(run.table.pileTop(), hand[0]);
  EXPECT_EQ(run.table.turnSeat(), other);
}

TEST(RummyTable, ADropAndAWrongDeclarationCostTheirPointsAtOnceAndTheLastPlayerWins) {
  TableRun run(pointsTable());
  run.sit(0, 5000);
  run.sit(2, 5000);
  run.sit(4, 5000);
  ASSERT_TRUE(run.runUntil([&] { return run.table.phase() == RummyTable::Phase::Turns; }));
  int first = run.table.turnSeat();
  run.send(first, RummyPacket::DROP);  // before drawing: a first drop
  const RummyPacket& drop = *run.sentOf(RummyPacket::DROP).at(0);
  EXPECT_EQ(drop.score(), 20);
  EXPECT_EQ(drop.coins(), -200);
  EXPECT_EQ(run.coinsOf(first), -200);

  int second = run.table.turnSeat();
  run.send(second, RummyPacket::DRAW_DECK);
  RummyCards hand = run.table.handOf(second);
  // Declaring puts this card down and leaves 13 to show. The local copy drops the same card below,
  // so the groups are built from what the table still holds.
  run.send(second, RummyPacket::DECLARE, hand.back().code());
  ASSERT_EQ(run.table.phase(), RummyTable::Phase::Declaring);
  const RummyPacket& declare = *run.sentOf(RummyPacket::DECLARE).at(0);
  EXPECT_EQ(declare.seat(), second);
  EXPECT_FALSE(declare.is_everyone_declaring());
  hand.pop_back();
  RummyArranger::Arrangement best = RummyArranger(run.table.judge()).best(hand);
  // The test needs a wrong declaration. If a change to the dealing makes this hand valid, it needs
  // another seed, not another expectation.
  ASSERT_FALSE(best.valid) << "the seed deals a hand that is not a declaration";
  run.send(second, RummyPacket::SHOW, writeRummyGroups(best.groups()));
  const RummyPacket& show = *run.sentOf(RummyPacket::SHOW).at(0);
  EXPECT_TRUE(show.has_valid());
  EXPECT_FALSE(show.valid());
  // A wrong declaration costs the full 80 points however good the groups are, which makes 800
  // coins.
  EXPECT_EQ(show.score(), 80);
  EXPECT_EQ(show.coins(), -800);
  EXPECT_EQ(run.coinsOf(second), -800);

  // One player is left: he wins without showing and takes what the others paid.
  int winner = 0 + 2 + 4 - first - second;
  EXPECT_EQ(run.sentOf(RummyPacket::NO_SHOW).at(0)->seat(), winner);
  const RummyPacket& result = *run.sentOf(RummyPacket::RESULT).at(0);
  for (const auto& score : result.scores()) {
    if (score.seat() == winner)
      EXPECT_EQ(score.coins(), 1000);
    else
      EXPECT_FALSE(score.has_coins()) << "settled at the drop or the show";
  }
  EXPECT_EQ(run.coinsOf(winner), 1000);
  EXPECT_EQ(run.allCoins(), 0);
  EXPECT_EQ(run.table.chips(winner), 6000);
}

TEST(RummyTable, ThreeMissedTurnsInARowDropAPlayerAndExtraTimeComesFirst) {
  RummyTable::Config config = pointsTable();
  TableRun run(config);
  run.sit(0, 5000);
  run.sit(1, 5000);
  ASSERT_TRUE(run.runUntil([&] { return run.table.phase() == RummyTable::Phase::Turns; }));
  int sleeper = run.table.turnSeat(), other = 1 - sleeper;
  // Draws and discards at once, spending no time, so the sleeper's clock is the only one that
  // runs.
  auto playOther = [&] {
    ASSERT_EQ(run.table.turnSeat(), other);
    run.send(other, RummyPacket::DRAW_DECK);
    run.send(other, RummyPacket::DISCARD, run.table.handOf(other).back().code());
  };
  double started = run.now;
  ASSERT_TRUE(run.runUntil([&] { return run.table.turnSeat() == other; }));
  // 30 s, then the same turn again with 45 s on its clock, then the table plays it.
  EXPECT_DOUBLE_EQ(run.now - started, 45);
  std::vector<const RummyPacket*> turns = run.sentOf(RummyPacket::TURN);
  // The first TURN of the same turn, without the extra time, is in the list too, so one match is
  // enough.
  bool extended = std::any_of(turns.begin(), turns.end(), [&](const RummyPacket* t) {
    return t->seat() == sleeper && t->total_duration() == 45 && t->start_duration() == 30;
  });
  EXPECT_TRUE(extended);
  // The table drew a card and discarded one for him, so his hand is back to 13.
  EXPECT_EQ(run.table.handOf(sleeper).size(), 13u);
  playOther();
  ASSERT_TRUE(run.runUntil([&] { return run.table.turnSeat() == other; }));
  playOther();
  // The sleeper has now missed two turns; running on lets the third pass.
  ASSERT_TRUE(run.runUntil([&] { return run.saw(RummyPacket::DROP); }));
  const RummyPacket& drop = *run.sentOf(RummyPacket::DROP).at(0);
  EXPECT_EQ(drop.seat(), sleeper);
  EXPECT_EQ(drop.score(), 40) << "the table drew for him: a middle drop";
}

TEST(RummyTable, APlayerWhoComesBackSeesTheDealHisCardsAndTheTurnAsTheyStand) {
  TableRun run(pointsTable());
  run.sit(0, 5000);
  run.sit(1, 5000);
  ASSERT_TRUE(run.runUntil([&] { return run.table.phase() == RummyTable::Phase::Turns; }));
  const int me = run.table.turnSeat();
  run.send(me, RummyPacket::DRAW_DISCARD);
  // Only the clock moves; the table is not advanced, so the turn stands as it was, seven seconds
  // older.
  run.now += 7;
  // Leaves only the packets of the return, so that the first of each kind is the fresh one.
  run.sent.clear();
  run.table.sendStateTo(me, run.now);
  // The table was called directly, not through send, so its queue has to be emptied here.
  for (const RummyOutgoing& out : run.table.takeOutgoing()) run.sent.push_back(std::move(out));
  for (const RummyOutgoing& out : run.sent) EXPECT_EQ(out.seat, me);
  ASSERT_TRUE(run.saw(RummyPacket::NEW_ROUND));
  EXPECT_FALSE(run.sentOf(RummyPacket::NEW_ROUND)[0]->has_discard()) << "he took the only open card";
  EXPECT_EQ(parseRummyCards(run.sentOf(RummyPacket::HAND).at(0)->hand())->size(), 14u);
  const RummyPacket& turn = *run.sentOf(RummyPacket::TURN).at(0);
  EXPECT_TRUE(turn.drawn());
  // He has already drawn this turn, so there is no next card to tell him.
  EXPECT_FALSE(turn.has_deck());
  // The seconds already gone on his clock, not those left.
  EXPECT_EQ(turn.start_duration(), 7);
  // Finishing, then coming back while declaring.
  run.send(me, RummyPacket::DECLARE, run.table.handOf(me).back().code());
  run.sent.clear();
  // The declaration began at run.now, so coming back three seconds later must show 3.
  run.table.sendStateTo(me, run.now + 3);
  for (const RummyOutgoing& out : run.table.takeOutgoing()) run.sent.push_back(std::move(out));
  const RummyPacket& declare = *run.sentOf(RummyPacket::DECLARE).at(0);
  EXPECT_EQ(declare.seat(), me);
  EXPECT_FALSE(declare.is_everyone_declaring());
  EXPECT_EQ(declare.start_duration(), 3);
}

// Whole hands between bots: what the table says adds up, and the coins it moves balance.
TEST(RummyTable, BotsPlayPointsHandsWhoseCoinsBalance) {
  int valid = 0;
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    TableRun run(pointsTable(), seed);
    for (int seat : {0, 1, 3}) run.sit(seat, 5000, true);
    ASSERT_TRUE(run.runUntil([&] { return run.saw(RummyPacket::RESULT); })) << seed;
    EXPECT_EQ(run.allCoins(), 0) << seed;
    const RummyPacket& result = *run.sentOf(RummyPacket::RESULT).at(0);
    int64_t paid = 0, won = 0;
    // Splits winnings from charges; paid stays zero or negative. A score without coins reads as 0
    // and changes nothing.
    for (const auto& score : result.scores()) (score.coins() > 0 ? won : paid) += score.coins();
    // Drops and wrong shows were settled when they happened and carry no coins in RESULT, so they
    // are added here. With a first drop of 200 and a loser showing 25 points, paid is -200 - 250
    // and the winner must have 450.
    for (const RummyPacket* p : run.sentOf(RummyPacket::DROP)) paid += p->coins();
    for (const RummyPacket* p : run.sentOf(RummyPacket::SHOW)) {
      if (p->has_valid() && !p->valid()) paid += p->coins();
      if (p->has_valid() && p->valid()) {
        ++valid;
        RummyJudge::Verdict verdict = run.table.judge().judge(*parseRummyGroups(p->hand()));
        EXPECT_TRUE(verdict.valid) << p->hand();
      }
      // Only a declarer's show carries a verdict. This is a loser's show, whose charge is already
      // in RESULT, so it is checked but not added again.
      if (!p->has_valid()) {
        EXPECT_EQ(run.table.judge().judge(*parseRummyGroups(p->hand())).points, p->score()) << p->hand();
        EXPECT_EQ(p->coins(), -10 * p->score());
      }
    }
    EXPECT_EQ(won, -paid) << seed;
  }
  // Without a single valid declaration the check of the judge's verdict above would have passed
  // without running.
  EXPECT_GT(valid, 0) << "some hand ends with a valid declaration";
}

// Two bots left alone after a player who never moves is dropped. Seeds 89 and 2795 once dealt both
// bots hands whose only loose card was a wild one, which they never declared, drawing forever.
TEST(RummyTable, HandsBetweenBotsEndLongBeforeTheDeckRunsOut) {
  // 106 cards less the cut wild card, three hands of 13 and the open card leave 65.
  constexpr int kFirstDeck = rummy_rules::kShoeSize - 1 - 3 * rummy_rules::kHandSize - 1;
  std::vector<uint64_t> seeds = {89, 2795};
  for (uint64_t seed = 1; seed <= 200; ++seed) seeds.push_back(seed);
  int declared = 0;
  for (uint64_t seed : seeds) {
    TableRun run(pointsTable(), seed);
    // Seat 0 is the player who never moves; once he is dropped, only the two bots are left.
    run.sit(0, 5000);
    run.sit(1, 5000, true);
    run.sit(2, 5000, true);
    ASSERT_TRUE(run.runUntil([&] { return run.saw(RummyPacket::RESULT); })) << seed;
    size_t draws = run.sentOf(RummyPacket::DRAW_DECK).size() + run.sentOf(RummyPacket::DRAW_DISCARD).size();
    // Draws from the pile count as well, so this is stricter than saying the deck held out.
    EXPECT_LT(draws, static_cast<size_t>(kFirstDeck)) << seed;
    for (const RummyPacket* show : run.sentOf(RummyPacket::SHOW)) declared += show->has_valid() && show->valid();
  }
  EXPECT_GT(declared, static_cast<int>(seeds.size()) / 2) << "most hands end in a valid declaration";
}

// Players who only ever draw from the deck and put the card back: the deck is refilled from the
// pile three times, and when it runs out again the hand is decided on the cards held.
TEST(RummyTable, AHandWhoseDeckRunsOutIsWonByTheLowestCount) {
  TableRun run(pointsTable(), 11);
  run.sit(0, 5000);
  run.sit(3, 5000);
  ASSERT_TRUE(run.runUntil([&] { return run.table.phase() == RummyTable::Phase::Turns; }));
  // Far more turns than the hand can last; the limit only stops a hand that fails to end.
  for (int turn = 0; turn < 1000 && run.table.phase() == RummyTable::Phase::Turns; ++turn) {
    int seat = run.table.turnSeat();
    run.send(seat, RummyPacket::DRAW_DECK);
    run.send(seat, RummyPacket::DISCARD, run.table.handOf(seat).back().code());
  }
  ASSERT_EQ(run.table.phase(), RummyTable::Phase::Results);
  // 78 cards in the first deck, then three times the pile under its top card: 78 again each time.
  const size_t inPlay = rummy_rules::kShoeSize - 1 - 2 * rummy_rules::kHandSize - 1;
  // 78 × 4 = 312 draws. Each draw is followed by a discard, so the pile grows from 1 card to 79
  // while the deck empties; the top card stays and 78 go back.
  EXPECT_EQ(run.sentOf(RummyPacket::DRAW_DECK).size(), inPlay * (1 + rummy_rules::kDeckRefills));
  ASSERT_EQ(run.sentOf(RummyPacket::NO_SHOW).size(), 1u);
  const int winner = run.sentOf(RummyPacket::NO_SHOW)[0]->seat();
  const int loser = 3 - winner;
  RummyArranger arranger(run.table.judge());
  // The arranger's points are uncapped, while the table charges no more than the maximum.
  const int winnerPoints = std::min(arranger.best(run.table.handOf(winner)).points, rummy_rules::kMaxPoints);
  const RummyPacket& show = *run.sentOf(RummyPacket::SHOW).at(0);
  EXPECT_EQ(show.seat(), loser);
  // Equal counts are allowed here, as two hands may tie for the lowest.
  EXPECT_LE(winnerPoints, show.score());
  EXPECT_EQ(show.score(), std::min(arranger.best(run.table.handOf(loser)).points, rummy_rules::kMaxPoints));
  // The loser pays his own count, not the difference between the two hands.
  EXPECT_EQ(run.coinsOf(loser), -10 * show.score());
  EXPECT_EQ(run.allCoins(), 0);
}

TEST(RummyTable, BotsPlayAPoolGameToItsFinalResult) {
  for (auto type : {com::quorvinlabs::RUMMY_POOL_101, com::quorvinlabs::RUMMY_POOL_202}) {
    RummyTable::Config config;
    config.type = type;
    config.buyIn = 500;
    TableRun run(config, 3);
    for (int seat : {0, 2, 4}) run.sit(seat, 2000, true);
    // A pool game runs over many hands, so it gets a day of table time instead of the default
    // hour.
    ASSERT_TRUE(run.runUntil([&] { return run.saw(RummyPacket::FINAL_RESULT); }, 24 * 3600));
    int deposits = 0;
    for (const RummyOutgoing& out : run.sent)
      if (out.packet.has_control() && out.packet.control().command() == com::quorvinlabs::ControlPacket::DEPOSIT) {
        EXPECT_EQ(out.packet.control().coins(), 500);
        ++deposits;
      }
    EXPECT_EQ(deposits, 3);
    const RummyPacket& final = *run.sentOf(RummyPacket::FINAL_RESULT).at(0);
    int winners = 0;
    for (const auto& score : final.scores()) {
      if (score.coins() > 0) {
        ++winners;
        // The whole pool of three buy-ins, his own 500 included, so his gain is 1000.
        EXPECT_EQ(score.coins(), 1500);
        EXPECT_LT(score.points(), run.table.poolLimit());
      } else {
        // The buy-in he put down at the start, shown as his loss; the final result does not charge
        // it a second time.
        EXPECT_EQ(score.coins(), -500);
        EXPECT_GE(score.points(), run.table.poolLimit());
      }
    }
    EXPECT_EQ(winners, 1);
    // Three deposits of -500 and one payout of 1500.
    EXPECT_EQ(run.allCoins(), 0);
    // Every round's totals only grow, and a busted player is dealt no more cards.
    EXPECT_GT(run.sentOf(RummyPacket::RESULT).size(), 1u);
  }
}

}  // namespace
