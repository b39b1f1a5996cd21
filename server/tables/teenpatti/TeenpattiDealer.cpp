/*
 * Drives a Round from the table's events and carries its effects back to the table. Once a round
 * has started, each event hands the Round an outbox and ends in flush, which sends the packets,
 * books new stakes, and then either finishes the round or lines the timers up with its deadline.
 * The clock now_ moves only when a timer fires, so timers are armed with differences, deadline
 * minus now_, never with absolute times.
 */
#include "server/tables/teenpatti/TeenpattiDealer.h"

#include <cmath>
#include <string>
#include <utility>

#include "server/base/ServerLog.h"

namespace quorvin::server::teenpatti {

using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::TeenpattiPacket;

// Takes the first listed seat above the last dealer, else wraps to the front: with seats 0, 1, 4,
// dealer 1 is followed by 4, and 4 by 0. The list must not be empty, which startRound checks
// first.
int TeenpattiDealer::nextDealer(const std::vector<int>& seats) const {
  for (int seat : seats)
    if (seat > dealer_) return seat;
  return seats.front();
}

void TeenpattiDealer::startRound() {
  const std::vector<int> seats = table_.roundSeats();
  if (seats.empty()) return;
  const tables::TableInfo& info = table_.table();
  Round::Rules rules;
  rules.variant = isVariant(info.variant) ? static_cast<Variant>(info.variant) : Variant::Classic;
  // A boot of at least 1 also matters below: seats not dealt in enter with 0 chips, which must be
  // less than the boot for them to sit out.
  rules.boot = static_cast<uint64_t>(std::max<int64_t>(info.stake, 1));
  rules.potLimit = static_cast<uint64_t>(kPotLimitBoots) * rules.boot;
  rules.turnSeconds = kTurnSeconds;
  rules.betUsingSlider = info.stake >= kSliderBoot;

  // Everyone seated has a status; those the table did not deal in sit the round out.
  std::vector<Round::Entrant> seated;
  for (int seat = 0; seat < tables::kSeats; ++seat) {
    const tables::SeatInfo* occupant = table_.seat(seat);
    if (!occupant) continue;
    const bool dealt = std::find(seats.begin(), seats.end(), seat) != seats.end();
    seated.push_back({seat, dealt ? static_cast<uint64_t>(std::max<int64_t>(occupant->chips, 0)) : 0});
  }
  dealer_ = nextDealer(seats);
  // Stakes and timer records belong to one round; left over, they would make flush book wrong
  // differences and syncTimers skip arming a timer.
  booked_.fill(0);
  turnSeat_ = -1;
  timerDeadline_ = std::numeric_limits<double>::infinity();
  round_.emplace(rules, seated, dealer_);

  std::vector<Card> cards = Deck::cardsOf(rules.variant);
  table_.random().shuffle(cards);
  Round::Outbox out;
  // On failure nothing was sent or booked, so the table's round is closed at once with an empty
  // deal.
  if (!round_->start(Deck::stacked(std::move(cards)), now_, out)) {
    serverLog("teenpatti: table %lld cannot deal this round", static_cast<long long>(info.tableId));
    round_.reset();
    table_.endRound("");
    return;
  }
  flush(out);
}

void TeenpattiDealer::playerAction(int seat, const MessagePacket& packet) {
  if (!round_ || !packet.has_teenpatti()) return;
  Round::Outbox out;
  // A refusal is logged but the outbox is still flushed, because the round may repeat the turn to
  // the player who got it wrong.
  if (const auto refusal = round_->act(seat, packet.teenpatti(), now_, out)) {
    serverLog("teenpatti: table %lld refused %s from seat %d: %s", static_cast<long long>(table_.table().tableId),
              TeenpattiPacket::Command_Name(packet.teenpatti().command()).c_str(), seat, refusal->c_str());
  }
  flush(out);
}

void TeenpattiDealer::timer(int tag) {
  // Acts only while no round is held; the exchange leaves dealt_ empty for the next round.
  if (tag == kResultTimer && !round_) return table_.endRound(std::exchange(dealt_, {}));
  if (tag != kRoundTimer || !round_) return;
  // The clock jumps to the deadline that fired. The record is then cleared, so that syncTimers
  // sees the timer as spent and arms any finite deadline that follows.
  now_ = timerDeadline_;
  timerDeadline_ = std::numeric_limits<double>::infinity();
  Round::Outbox out;
  round_->expire(now_, out);
  flush(out);
}

void TeenpattiDealer::turnExpired(int seat) {
  // An expiry for a seat that no longer has the turn is ignored.
  if (!round_ || round_->turnSeat() != seat) return;
  now_ = turnDeadline_;
  // Forgotten before the flush, so syncTimers and finish don't end a turn whose timer has already
  // run out.
  turnSeat_ = -1;
  Round::Outbox out;
  round_->expire(now_, out);
  flush(out);
}

void TeenpattiDealer::playerJoined(int seat, bool) {
  if (!round_) return;
  Round::Outbox out;
  round_->describe(seat, now_, out);
  flush(out);
}

void TeenpattiDealer::playerLeft(int seat) {
  if (!round_) return;
  Round::Outbox out;
  round_->leave(seat, now_, out);
  flush(out);
}

void TeenpattiDealer::flush(Round::Outbox& out) {
  for (Round::Outgoing& o : out) {
    MessagePacket packet;
    *packet.mutable_teenpatti() = std::move(o.packet);
    if (packet.teenpatti().command() == TeenpattiPacket::NEW_ROUND)
      packet.mutable_teenpatti()->set_round_id(table_.random().id());
    if (o.seat == Round::kEveryone) {
      table_.sendToAll(packet);
    } else {
      table_.sendTo(o.seat, packet);
    }
  }
  out.clear();
  if (!round_) return;
  // Settlements carry running totals, so only the growth is booked: with 100 booked and 300 now
  // staked, the table is charged 200. This comes before finish, so the last stakes are in the
  // ledger ahead of the winnings.
  for (const Round::Settlement& s : round_->settlements()) {
    uint64_t& booked = booked_[static_cast<size_t>(s.seat)];
    if (s.staked > booked) table_.bet(s.seat, static_cast<int64_t>(s.staked - booked));
    booked = s.staked;
  }
  if (round_->over()) return finish();
  syncTimers();
}

void TeenpattiDealer::syncTimers() {
  const double deadline = round_->deadline();
  const int seat = round_->turnSeat();
  if (seat >= 0) {
    // The same seat with the same deadline keeps its running timer, so a mere look at the cards or
    // a refused packet doesn't grant more time. Both are compared because now_ stands still
    // between timers, and two successive turns can share one deadline.
    if (seat != turnSeat_ || deadline != turnDeadline_) {
      if (turnSeat_ >= 0 && turnSeat_ != seat) table_.endTurn(turnSeat_);
      table_.startTurn(seat, deadline - now_);
      turnSeat_ = seat;
      turnDeadline_ = deadline;
    }
    table_.cancel(kRoundTimer);
    timerDeadline_ = std::numeric_limits<double>::infinity();
    return;
  }
  // With no seat on turn, the wait moves to the round timer; an infinite deadline means nothing to
  // wait for.
  if (turnSeat_ >= 0) table_.endTurn(turnSeat_);
  turnSeat_ = -1;
  if (!std::isfinite(deadline)) {
    table_.cancel(kRoundTimer);
  } else if (deadline != timerDeadline_) {
    table_.schedule(kRoundTimer, deadline - now_);
  }
  timerDeadline_ = deadline;
}

void TeenpattiDealer::finish() {
  if (turnSeat_ >= 0) table_.endTurn(turnSeat_);
  turnSeat_ = -1;
  table_.cancel(kRoundTimer);
  // What the chance dealt, for the verifier: the Hukam card, then each player's cards.
  std::string deal;
  if (round_->hukam()) deal = "hukam:" + round_->hukam()->text();
  // Builds text such as "hukam:" and its card, then "0:" and "2:" with their hands, separated by
  // spaces.
  for (const Round::Settlement& s : round_->settlements()) {
    if (s.won > 0) table_.win(s.seat, static_cast<int64_t>(s.won));
    if (!deal.empty()) deal += " ";
    deal += std::to_string(s.seat) + ":" + handText(*round_->hand(s.seat));
  }
  // Released once the deal text is complete; from here the result timer may end the table's round,
  // and player events during the pause are ignored.
  round_.reset();
  // The RESULT is on the table; ROUND_OVER, which clears it, comes after the players have seen it.
  if (table_.resultPause() <= 0) return table_.endRound(deal);
  dealt_ = std::move(deal);
  table_.schedule(kResultTimer, table_.resultPause());
}

}  // namespace quorvin::server::teenpatti
