/*
 * Runs one table's rounds as a chain of timed phases. startRound clears the book, draws the number
 * and opens Bets; from there a one-second timer leads through Closing, Spinning and Results to
 * Idle, where endRound hands control back to the table. Bets also closes early once the round's
 * seats are all done. Until the spin a seat's stakes are only passed to table_.hold; spin then
 * books them with table_.bet, and settle pays the winners. Players' packets come in through
 * playerAction, and phase_ decides whether bets are still taken.
 */
#include "server/tables/roulette/RouletteDealer.h"

#include <algorithm>
#include <string>

#include "server/base/ServerLog.h"
#include "server/tables/roulette/RouletteBot.h"
#include "server/tables/roulette/RouletteGame.h"

namespace quorvin::server::roulette {

using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::RoulettePacket;
using tables::kSeats;

// variant() reads table_, so table_ must stay declared ahead of book_ in the class.
RouletteDealer::RouletteDealer(tables::DealerContext& table, const RouletteTiming& timing)
    : table_(table), timing_(timing), book_(variant()) {}

::roulette::Variant RouletteDealer::variant() const {
  return table_.table().variant == com::quorvinlabs::ROULETTE_AMERICAN ? ::roulette::Variant::American
                                                                        : ::roulette::Variant::European;
}

int64_t RouletteDealer::minBet() const {
  return std::max<int64_t>(table_.table().stake, 1);
}

void RouletteDealer::enter(Phase phase, int seconds) {
  phase_ = phase;
  secondsLeft_ = std::max(seconds, 0);
  table_.schedule(kSecondTimer, secondsLeft_ > 0 ? 1 : 0);
}

void RouletteDealer::timer(int tag) {
  if (tag != kSecondTimer || phase_ == Phase::Idle) return;
  // With 20 seconds set, the first 19 ticks each schedule the next, and the 20th brings the count
  // to 0 and ends the phase. A phase set to 0 seconds ends on its first tick, at -1.
  if (--secondsLeft_ > 0) {
    table_.schedule(kSecondTimer, 1);
    return;
  }
  phaseOver();
}

void RouletteDealer::phaseOver() {
  switch (phase_) {
    case Phase::Bets:
      closeBetting();
      break;
    case Phase::Closing:
      spin();
      break;
    case Phase::Spinning:
      settle();
      break;
    case Phase::Results:
      // Idle is set before endRound, so whatever that call sets off finds this round over, and
      // timer ignores a tick still to come.
      phase_ = Phase::Idle;
      table_.endRound("spin " + std::to_string(number_));
      break;
    case Phase::Idle:
      break;
  }
}

// Empty seats are skipped, so an entry's position says nothing about its seat; the seat field
// does.
void RouletteDealer::addStatus(RoulettePacket& packet) const {
  for (int seat = 0; seat < kSeats; ++seat) {
    if (const tables::SeatInfo* info = table_.seat(seat)) {
      RoulettePacket::PlayerStatus* status = packet.add_status();
      status->set_seat(seat);
      status->set_chips(info->chips);
    }
  }
}

void RouletteDealer::startRound() {
  book_.clearAll();
  done_.fill(false);
  settled_.fill(0);
  staked_.fill(false);
  // The number is fixed by the round's seed before the first bet.
  number_ = static_cast<int>(table_.random().below(static_cast<uint64_t>(::roulette::pocketCount(variant()))));
  lastResults_.Clear();
  // Must come before the packets go out: newRoundFor takes the state and the seconds left from
  // what enter sets.
  enter(Phase::Bets, timing_.betting);
  for (int seat = 0; seat < kSeats; ++seat) {
    if (table_.seat(seat)) table_.sendTo(seat, newRoundFor(seat));
  }
}

MessagePacket RouletteDealer::newRoundFor(int) const {
  MessagePacket packet;
  RoulettePacket* round = packet.mutable_roulette();
  round->set_command(RoulettePacket::NEW_ROUND);
  round->set_min_bet(static_cast<uint64_t>(minBet()));
  addStatus(*round);
  switch (phase_) {
    case Phase::Bets:
      round->set_state(RoulettePacket::STATE_BETS);
      round->set_duration(secondsLeft_);
      break;
    case Phase::Closing:
      round->set_state(RoulettePacket::STATE_WAIT_FOR_SPIN);
      round->set_spin(number_);
      // The wheel starts after the grace, so the wait spans both: with 1 second of grace left and
      // a spin of 10, the packet says 11.
      round->set_duration(secondsLeft_ + timing_.spin);
      break;
    case Phase::Spinning:
      round->set_state(RoulettePacket::STATE_WAIT_FOR_SPIN);
      round->set_spin(number_);
      round->set_duration(std::max(1, secondsLeft_));
      break;
    case Phase::Results:
      round->set_state(RoulettePacket::STATE_SPIN);
      round->set_spin(number_);
      // The settlement's own results are copied, so somebody who joins now sees what the seats
      // already there were sent.
      for (const RoulettePacket::Result& result : lastResults_.roulette().result()) *round->add_result() = result;
      break;
    case Phase::Idle:
      round->set_state(RoulettePacket::STATE_RESULTS);
      break;
  }
  return packet;
}

void RouletteDealer::playerAction(int seat, const MessagePacket& packet) {
  if (!packet.has_roulette() || seat < 0 || seat >= kSeats) return;
  const RoulettePacket& roulette = packet.roulette();
  switch (roulette.command()) {
    case RoulettePacket::BET:
      placeBets(seat, roulette);
      break;
    case RoulettePacket::CLEAR_BET:
      clearBets(seat);
      break;
    case RoulettePacket::BET_DONE:
      markDone(seat);
      break;
    case RoulettePacket::RESULTS:
      checkClaim(seat, roulette);
      break;
    default:
      break;  // CHIPS_UPDATE: the client's own wallet; the table keeps the balance it seated
  }
}

void RouletteDealer::placeBets(int seat, const RoulettePacket& packet) {
  const tables::SeatInfo* info = table_.seat(seat);
  if (!info) return;
  if (phase_ != Phase::Bets && phase_ != Phase::Closing) {
    serverLog("roulette: seat %d bet after betting closed, refused", seat);
    return;
  }
  std::vector<int> changed;
  for (const RoulettePacket::SpotBet& bet : packet.bet()) {
    const BetVerdict verdict = book_.place(seat, bet.spot(), bet.amount(), info->chips, minBet());
    if (verdict == BetVerdict::Accepted) {
      // A packet may name a spot twice; the last accepted amount stands, and one marker entry is
      // enough.
      if (std::find(changed.begin(), changed.end(), bet.spot()) == changed.end()) changed.push_back(bet.spot());
    } else {
      serverLog("roulette: seat %d bet %llu on spot %d refused: %s", seat,
                static_cast<unsigned long long>(bet.amount()), bet.spot(), verdictText(verdict));
    }
  }
  // The hold gets the seat's new total, not the difference, so it matches the book even when some
  // of the packet's bets were refused.
  table_.hold(seat, static_cast<int64_t>(book_.total(seat)));
  relayMarkers(seat, changed);
  if (info->bot && phase_ == Phase::Bets) markDone(seat);
}

void RouletteDealer::clearBets(int seat) {
  if (phase_ != Phase::Bets && phase_ != Phase::Closing) return;
  const std::vector<int> spots = book_.spotsOf(seat);
  book_.clear(seat);
  table_.hold(seat, 0);
  relayMarkers(seat, spots);
}

void RouletteDealer::relayMarkers(int seat, const std::vector<int>& spots) {
  if (spots.empty()) return;
  for (int other = 0; other < kSeats; ++other) {
    if (other == seat || !table_.seat(other)) continue;
    MessagePacket packet;
    RoulettePacket* bets = packet.mutable_roulette();
    bets->set_command(RoulettePacket::BET);
    for (int spot : spots) {
      RoulettePacket::SpotBet* bet = bets->add_bet();
      bet->set_spot(spot);
      // The receiver's own stake is left out, so the amounts differ: with 100, 200 and 300 from
      // seats 0, 1 and 2, a change by seat 2 sends 500 to seat 0 and 400 to seat 1. An amount of 0
      // means no other seat is left on the spot.
      bet->set_amount(book_.othersOn(other, spot));
    }
    table_.sendTo(other, packet);
  }
}

// A negative seat marks nobody and just asks again whether the round's seats are all done;
// playerLeft uses that.
void RouletteDealer::markDone(int seat) {
  if (phase_ != Phase::Bets) return;
  if (seat >= 0) done_[static_cast<size_t>(seat)] = true;
  const std::vector<int> playing = table_.roundSeats();
  const bool everyone = std::all_of(playing.begin(), playing.end(), [this](int s) { return done_[static_cast<size_t>(s)]; });
  // all_of is true for an empty list, so without the first test a round with no seats left would
  // close its betting here.
  if (!playing.empty() && everyone) closeBetting();
}

void RouletteDealer::closeBetting() {
  // Both the timer and markDone lead here; the test keeps a second call from starting the grace
  // again.
  if (phase_ != Phase::Bets) return;
  enter(Phase::Closing, timing_.grace);
  MessagePacket packet;
  packet.mutable_roulette()->set_command(RoulettePacket::BET_DONE);
  table_.sendToAll(packet);
}

void RouletteDealer::spin() {
  // Once the phase is Spinning, placeBets and clearBets refuse, so a stake booked below stays as
  // it is until settle, unless its player leaves.
  enter(Phase::Spinning, timing_.spin);
  for (int seat = 0; seat < kSeats; ++seat) {
    const uint64_t total = book_.total(seat);
    if (total == 0 || !table_.seat(seat)) continue;
    table_.bet(seat, static_cast<int64_t>(total));
    // settle pays only seats marked here, so a stake that was not booked wins nothing.
    staked_[static_cast<size_t>(seat)] = true;
  }
  MessagePacket packet;
  RoulettePacket* spin = packet.mutable_roulette();
  spin->set_command(RoulettePacket::SPIN);
  spin->set_spin(number_);
  spin->set_duration(timing_.spin);
  table_.sendToAll(packet);
}

void RouletteDealer::settle() {
  enter(Phase::Results, timing_.results);
  lastResults_.Clear();
  RoulettePacket* results = lastResults_.mutable_roulette();
  results->set_command(RoulettePacket::RESULTS);
  for (int seat = 0; seat < kSeats; ++seat) {
    const tables::SeatInfo* info = table_.seat(seat);
    if (!info) continue;
    const int64_t won = staked_[static_cast<size_t>(seat)] ? book_.winnings(seat, number_) : 0;
    settled_[static_cast<size_t>(seat)] = won;
    if (won > 0) table_.win(seat, won);
    RoulettePacket::Result* result = results->add_result();
    result->set_seat(seat);
    result->set_result(won);
    // The seat is looked up again so that its chips are read after the win call. A negative
    // balance is sent as 0, since the unsigned cast would turn it into a huge number.
    result->set_total(static_cast<uint64_t>(std::max<int64_t>(table_.seat(seat)->chips, 0)));
  }
  table_.settle();
  table_.sendToAll(lastResults_);
  recent_.push_back(number_);
  while (recent_.size() > kRecentNumbers) recent_.pop_front();
}

void RouletteDealer::checkClaim(int seat, const RoulettePacket& packet) const {
  for (const RoulettePacket::Result& claim : packet.result()) {
    const int64_t settled = book_.winnings(seat, number_);
    if (claim.seat() != seat || claim.result() != settled) {
      serverLog("roulette: seat %d claimed %lld for seat %d; the spin of %d pays it %lld, which stands", seat,
                static_cast<long long>(claim.result()), claim.seat(), number_, static_cast<long long>(settled));
    }
  }
}

// Nothing to do: everyone bets during the same phase, and the phases end on kSecondTimer.
void RouletteDealer::turnExpired(int) {}

void RouletteDealer::playerJoined(int seat, bool) {
  MessagePacket numbers;
  RoulettePacket* recent = numbers.mutable_roulette();
  recent->set_command(RoulettePacket::NUMBERS);
  for (int n : recent_) recent->add_number(n);
  table_.sendTo(seat, numbers);
  if (phase_ != Phase::Idle) table_.sendTo(seat, newRoundFor(seat));
  // The markers of the bets already on the table.
  if (phase_ == Phase::Bets || phase_ == Phase::Closing) {
    // relayMarkers sends only the spots that change, so a newcomer needs the whole layout once.
    std::vector<int> spots;
    for (int spot = 0; spot < book_.spots().size(); ++spot) {
      if (book_.othersOn(seat, spot) > 0) spots.push_back(spot);
    }
    if (!spots.empty()) {
      MessagePacket packet;
      RoulettePacket* bets = packet.mutable_roulette();
      bets->set_command(RoulettePacket::BET);
      for (int spot : spots) {
        RoulettePacket::SpotBet* bet = bets->add_bet();
        bet->set_spot(spot);
        bet->set_amount(book_.othersOn(seat, spot));
      }
      table_.sendTo(seat, packet);
    }
  }
}

// A seat that goes before the spin takes its bets with it. After the spin its bets are in the
// round's ledger and the seat is gone, so there is nobody at the table to pay.
void RouletteDealer::playerLeft(int seat) {
  if (seat < 0 || seat >= kSeats) return;
  // Read before clear, which would leave no spots to relay.
  const std::vector<int> spots = book_.spotsOf(seat);
  book_.clear(seat);
  staked_[static_cast<size_t>(seat)] = false;
  // Cleared so that the next player to take the seat does not count as done already.
  done_[static_cast<size_t>(seat)] = false;
  if (phase_ == Phase::Bets || phase_ == Phase::Closing) relayMarkers(seat, spots);
  // The player who left may have been the last one the others were waiting for.
  if (phase_ == Phase::Bets) markDone(-1);
}

}  // namespace quorvin::server::roulette

namespace quorvin::server::roulette {

tables::GameRules RouletteDealer::rules(const RouletteTiming& timing) {
  tables::GameRules rules;
  rules.name = "roulette";
  rules.variants = 2;
  rules.variantField = tables::VariantField::Roulette;
  rules.defaultStake = 100;
  rules.minimumBalance = [](int64_t stake) { return stake; };
  // timing is captured by value, because a dealer may be made after the object passed to rules is
  // gone.
  rules.makeDealer = [timing](tables::DealerContext& table) {
    return std::make_unique<RouletteDealer>(table, timing);
  };
  rules.makeBot = [] { return std::make_unique<RouletteBot>(); };
  return rules;
}

}  // namespace quorvin::server::roulette

namespace quorvin::server::tables {

GameRules rouletteGame() {
  // The default times give a round of 20 + 1 + 10 + 4 = 35 seconds, less when betting closes
  // early.
  return roulette::RouletteDealer::rules({});
}

}  // namespace quorvin::server::tables
