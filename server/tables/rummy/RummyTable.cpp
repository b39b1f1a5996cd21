/*
 * Runs one Rummy table as a state machine: waiting, starting, turns, a declaration, everyone's
 * declaration, results, and back to waiting. Players' packets enter through onPacket() and time
 * through advance(); both take `now` from the caller and change the seats, the phase and the
 * current deal. Nothing is sent or paid from here: packets and coin changes pile up in outgoing_
 * and coins_ until takeOutgoing() and takeCoins() hand them over. A hand ends in finishHand(),
 * whether by drops, a valid declaration or an empty deck, and a pool game ends in finishPoolGame()
 * once one player or none is left in it.
 */
#include "server/tables/rummy/RummyTable.h"

#include <algorithm>
#include <cmath>

#include "server/base/ServerLog.h"
#include "server/tables/rummy/RummyArranger.h"
#include "server/tables/rummy/RummyBot.h"
#include "server/tables/rummy/RummyRules.h"

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::RummyPacket;
using quorvin::server::serverLog;
using Status = RummyPacket::PlayerStatus;

namespace {

// Compares the hands as multisets, on sorted copies, so the order does not matter but the number
// of copies does: with two decks a hand can hold the same card twice.
bool sameCards(RummyCards a, RummyCards b) {
  auto order = [](RummyCard x, RummyCard y) { return std::pair(x.rank, x.suit) < std::pair(y.rank, y.suit); };
  std::sort(a.begin(), a.end(), order);
  std::sort(b.begin(), b.end(), order);
  return a == b;
}

RummyCards flatten(const RummyGroups& groups) {
  RummyCards all;
  for (const RummyCards& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

std::string tagsOf(const RummyJudge::Verdict& verdict) {
  std::string tags;
  for (RummyMeld meld : verdict.melds) {
    if (!tags.empty()) tags += ':';
    tags += rummyTag(meld);
  }
  return tags;
}

// Takes out one copy only, since a twin from the other deck must stay. When the card is missing
// the hand is left as it was.
bool removeCard(RummyCards& hand, RummyCard card) {
  auto it = std::find(hand.begin(), hand.end(), card);
  if (it == hand.end()) return false;
  hand.erase(it);
  return true;
}

}  // namespace

RummyTable::RummyTable(const Config& config, uint64_t seed) : config_(config), random_(seed) {
  // Gives a number in 0..n-1, so n must be at least 1: for 0 the unsigned n - 1 would wrap round.
  // The lambda holds `this` and draws from this table's own random_.
  below_ = [this](uint64_t n) { return std::uniform_int_distribution<uint64_t>(0, n - 1)(random_); };
}

std::string RummyTable::dealRecord() const {
  if (!deal_) return {};
  std::string record = "shoe=" + writeRummyCards(deal_->shuffledShoe()) + " cut=" + deal_->cutCard().code();
  // dealt_ keeps the hands as they were dealt; the seats' own hands change with every draw and
  // discard.
  for (int i = 0; i < kSeats; ++i)
    if (!dealt_[i].empty()) record += " seat" + std::to_string(i) + "=" + writeRummyCards(dealt_[i]);
  return record;
}

int RummyTable::poolLimit() const {
  return config_.type == com::quorvinlabs::RUMMY_POOL_202 ? 202 : 101;
}

int64_t RummyTable::minimumChips() const {
  // In a points game this is the most one hand can cost: at a point value of 5, 5 * 80 = 400
  // chips.
  return isPool() ? config_.buyIn : int64_t{config_.pointValue} * rummy_rules::kMaxPoints;
}

std::optional<RummyCard> RummyTable::pileTop() const {
  return deal_ ? deal_->pileTop() : std::nullopt;
}

void RummyTable::refuse(int seat, const char* why) const {
  serverLog("rummy: seat %d: refused: %s", seat, why);
}

bool RummyTable::canPlay(const Seat& seat) const {
  if (!seat.occupied || seat.away) return false;
  // While a pool game runs, only those who joined it and are not busted are dealt in, so a
  // newcomer waits for the next one. Between pool games the buy-in decides.
  if (isPool()) return poolRunning_ ? (seat.inPool && !seat.busted) : seat.chips >= config_.buyIn;
  return seat.chips >= minimumChips();
}

int RummyTable::countIn(InHand state) const {
  return static_cast<int>(std::count_if(seats_.begin(), seats_.end(), [&](const Seat& s) { return s.state == state; }));
}

int RummyTable::nextPlaying(int after) const {
  for (int step = 1; step <= kSeats; ++step) {
    // `after` itself is tried last, so a lone player is found from his own seat, and -1 means that
    // nobody is playing.
    int seat = (after + step + kSeats) % kSeats;
    if (seats_[seat].state == InHand::Playing) return seat;
  }
  return -1;
}

// ---- queueing -------------------------------------------------------------------------------

RummyPacket& RummyTable::queue(int to, RummyPacket::Command command) {
  // The reference returned points into outgoing_, and a later push may move its elements. Fill the
  // packet before queueing another.
  outgoing_.push_back({to, {}});
  RummyPacket& packet = *outgoing_.back().packet.mutable_rummy();
  packet.set_command(command);
  return packet;
}

ControlPacket& RummyTable::queueControl(int to, ControlPacket::Command command) {
  outgoing_.push_back({to, {}});
  ControlPacket& packet = *outgoing_.back().packet.mutable_control();
  packet.set_command(command);
  return packet;
}

std::vector<RummyOutgoing> RummyTable::takeOutgoing() {
  // The exchange leaves the queue empty, so each packet is handed over once.
  return std::exchange(outgoing_, {});
}
std::vector<RummyCoins> RummyTable::takeCoins() {
  return std::exchange(coins_, {});
}

void RummyTable::fillScoreFields(RummyPacket& packet, const Seat& seat) const {
  packet.set_score(seat.points);
  if (isPool())
    packet.set_total_score(seat.poolPoints);
  else
    packet.set_coins(-seat.paid);
}

void RummyTable::addNewRound(int to) {
  RummyPacket& packet = queue(to, RummyPacket::NEW_ROUND);
  packet.set_game_type(config_.type);
  packet.set_round_id(std::to_string(rounds_));
  packet.set_dealer(dealer_);
  if (!isPool()) packet.set_point_value(config_.pointValue);
  packet.set_joker(deal_->cutCard().code());
  // The pile as the client stacks it: `discard`, then `discard_minus_one` on top of it.
  if (std::optional<RummyCard> below = deal_->pileBelowTop()) {
    packet.set_discard(below->code());
    packet.set_discard_minus_one(deal_->pileTop()->code());
  } else if (std::optional<RummyCard> top = deal_->pileTop()) {
    packet.set_discard(top->code());
  }
  for (int i = 0; i < kSeats; ++i) {
    const Seat& seat = seats_[i];
    if (!seat.occupied) continue;
    std::optional<Status::PlayerStatusType> type;
    switch (seat.state) {
      case InHand::Playing:
      // A loser who has already shown his cards is still reported as playing.
      case InHand::Declared:
        type = Status::PLAYING;
        break;
      case InHand::Dropped:
        type = Status::DROPPED;
        break;
      case InHand::Wrong:
        type = Status::INVALID;
        break;
      case InHand::Won:
        type = Status::WON;
        break;
      case InHand::Out:
        // A seat that is out of the hand is listed only when its player is busted in the pool
        // game; otherwise it gets no status at all.
        if (isPool() && seat.busted) type = Status::BUSTED;
        break;
    }
    if (!type) continue;
    Status& status = *packet.add_status();
    status.set_seat(i);
    status.set_type(*type);
    if (isPool()) status.set_points(seat.poolPoints);
  }
}

// ---- seating --------------------------------------------------------------------------------

bool RummyTable::sit(int seat, int64_t chips, bool bot, double now) {
  if (!valid(seat) || seats_[seat].occupied) return false;
  seats_[seat] = Seat{};
  seats_[seat].occupied = true;
  seats_[seat].bot = bot;
  seats_[seat].chips = chips;
  // Sitting down in the middle of a hand deals no cards: maybeStart() does nothing outside
  // Waiting, and the seat comes into play at a later deal().
  maybeStart(now);
  return true;
}

// Settles the player's part in the hand while his seat still holds his cards and chips, and only
// then clears the seat. The calls in between may end the hand or the whole pool game.
void RummyTable::leave(int seat, double now) {
  if (!isSeated(seat)) return;
  Seat& s = seats_[seat];
  // A pool player who leaves is out of the game; his buy-in stays in the pool.
  if (s.inPool) s.busted = true;
  // The declarer's state is still Playing, so this test has to come first; the next branch would
  // charge him for a drop instead of a wrong declaration.
  if (phase_ == Phase::Declaring && seat == declarer_) {
    wrongDeclaration(seat, false, {}, {}, now);
  } else if ((phase_ == Phase::Turns || phase_ == Phase::Declaring) && s.state == InHand::Playing) {
    drop(seat, now);
  } else if (phase_ == Phase::EveryoneDeclaring && s.mustShow) {
    loserShows(seat, RummyArranger(judge_).best(s.hand).groups(), now);
  }
  // If settling the hand ended the pool game, finishPoolGame() has already counted this buy-in and
  // cleared inPool, so it is not added twice.
  if (s.inPool) poolLeftovers_ += config_.buyIn;
  s = Seat{};
  // In the Results phase this check is left to advance(), which makes it when that phase ends.
  if (phase_ == Phase::Waiting || phase_ == Phase::Starting) endPoolGameIfOver();
}

void RummyTable::endPoolGameIfOver() {
  if (!isPool() || !poolRunning_) return;
  int left = static_cast<int>(
      std::count_if(seats_.begin(), seats_.end(), [](const Seat& s) { return s.inPool && !s.busted; }));
  if (left <= 1) finishPoolGame();
}

// Deals at once, without the countdown that maybeStart() sets. It refuses while a hand or its
// results are running, or with fewer than two players ready.
bool RummyTable::startHand(double now) {
  if (phase_ != Phase::Waiting && phase_ != Phase::Starting) return false;
  int ready = static_cast<int>(std::count_if(seats_.begin(), seats_.end(), [&](const Seat& s) { return canPlay(s); }));
  if (ready < 2) return false;
  deal(now);
  return true;
}

void RummyTable::maybeStart(double now) {
  if (phase_ != Phase::Waiting || !config_.selfStarting) return;
  int ready = static_cast<int>(std::count_if(seats_.begin(), seats_.end(), [&](const Seat& s) { return canPlay(s); }));
  if (ready < 2) return;
  // The countdown is not stopped when a player leaves; advance() counts the ready players again
  // before it deals.
  phase_ = Phase::Starting;
  phaseStarted_ = now;
  phaseSeconds_ = config_.startSeconds;
}

// ---- the deal and the turns -----------------------------------------------------------------

void RummyTable::deal(double now) {
  if (isPool() && !poolRunning_) {
    // A new pool game: every player who can pay the buy-in joins.
    poolRunning_ = true;
    // The pool is filled before the seats are gone through below, because canPlay() goes by inPool
    // once poolRunning_ is set. The buy-in is taken here, once for the whole pool game.
    for (int i = 0; i < kSeats; ++i) {
      Seat& seat = seats_[i];
      if (!seat.occupied || seat.away || seat.chips < config_.buyIn) continue;
      seat.inPool = true;
      seat.busted = false;
      seat.poolPoints = 0;
      seat.chips -= config_.buyIn;
      coins_.push_back({i, -config_.buyIn});
      queueControl(i, ControlPacket::DEPOSIT).set_coins(config_.buyIn);
    }
  }
  ++rounds_;
  deal_.emplace(below_, rummy_rules::kDeckRefills);
  // The cut card sets the wild rank, so the judge is replaced with every deal; one kept from the
  // last hand would judge by the wrong wild cards.
  judge_ = RummyJudge::forCutCard(deal_->cutCard());
  handPot_ = 0;
  for (Seat& seat : seats_) {
    // The states are set for every seat before the dealer is moved, as nextPlaying() looks for
    // seats that are Playing.
    bool plays = canPlay(seat);
    RummyCards none;
    seat.hand.swap(none);
    seat.state = plays ? InHand::Playing : InHand::Out;
    seat.drewThisTurn = seat.everDrew = seat.extraUsed = seat.charged = seat.mustShow = false;
    seat.missedTurns = seat.points = 0;
    seat.paid = 0;
  }
  // The deal passes to the next seat in play. Before the first hand dealer_ is negative, and
  // searching from kSeats - 1 makes seat 0 the first one tried.
  dealer_ = nextPlaying(dealer_ < 0 ? kSeats - 1 : dealer_);
  for (int i = 0; i < kSeats; ++i) {
    dealt_[i].clear();
    if (seats_[i].state == InHand::Playing) dealt_[i] = seats_[i].hand = deal_->dealHand(rummy_rules::kHandSize);
  }
  deal_->openPile();
  // The round goes out after the pile is opened, since it carries the pile's top cards, and before
  // the hands and the first turn.
  addNewRound(RummyOutgoing::kEveryone);
  for (int i = 0; i < kSeats; ++i)
    if (seats_[i].state == InHand::Playing) queue(i, RummyPacket::HAND).set_hand(writeRummyCards(seats_[i].hand));
  startTurn(nextPlaying(dealer_), now);
}

void RummyTable::sendTurn(int seat, double now, int to) {
  const Seat& s = seats_[seat];
  // Each seat gets a packet of its own because the deck field differs. The clock is sent as the
  // total and the whole seconds already gone, so one packet serves a new turn, extra time and a
  // player who joins late.
  auto fill = [&](RummyPacket& packet) {
    packet.set_seat(seat);
    packet.set_total_duration(static_cast<int>(phaseSeconds_));
    packet.set_start_duration(static_cast<int>(std::floor(now - phaseStarted_)));
    packet.set_drawn(s.drewThisTurn);
  };
  // Only the player learns the card the deck will give him.
  for (int i = 0; i < kSeats; ++i) {
    if (!seats_[i].occupied || (to != RummyOutgoing::kEveryone && to != i)) continue;
    RummyPacket& packet = queue(i, RummyPacket::TURN);
    fill(packet);
    if (i == seat && !s.drewThisTurn)
      if (std::optional<RummyCard> next = deal_->peekDeck()) packet.set_deck(next->code());
  }
}

void RummyTable::startTurn(int seat, double now) {
  // With no card left to draw the hand cannot go on, so it is decided on the cards held, counting
  // from the player whose turn this would be.
  if (!deal_->peekDeck()) return decideOnCards(seat, now);
  phase_ = Phase::Turns;
  turnSeat_ = seat;
  seats_[seat].drewThisTurn = false;
  phaseStarted_ = now;
  phaseSeconds_ = config_.turnSeconds;
  sendTurn(seat, now, RummyOutgoing::kEveryone);
  // A reminder left from an earlier turn is cleared first, so botAt_ is set only when this seat is
  // a bot.
  botAt_.reset();
  if (seats_[seat].bot) botAt_ = now + config_.botSeconds;
}

void RummyTable::endTurn(int seat, double now) {
  int next = nextPlaying(seat);
  if (next >= 0) startTurn(next, now);
}

void RummyTable::turnTimedOut(double now) {
  Seat& seat = seats_[turnSeat_];
  // extraUsed is cleared at the deal and not at each turn, so a player gets the extra time once a
  // hand.
  if (!seat.extraUsed && config_.extraSeconds > 0) {
    // The extra time: the same turn, a longer clock.
    seat.extraUsed = true;
    // phaseStarted_ stays as it was. With a 30-second turn and 15 extra, players are sent a total
    // of 45 with 30 already gone.
    phaseSeconds_ += config_.extraSeconds;
    sendTurn(turnSeat_, now, RummyOutgoing::kEveryone);
    return;
  }
  // discard() moves turnSeat_ on to the next player, so the seat is kept here for the calls after
  // it.
  int timedOut = turnSeat_;
  // The count is taken now because discard() sets missedTurns to 0; it is written back after the
  // move. Timeouts in a row give 1, 2 and then 3, which drops the player, while a discard of his
  // own starts the count again.
  int missed = seat.missedTurns + 1;
  if (missed >= rummy_rules::kMissedTurnsToDrop) {
    drop(timedOut, now);
    return;
  }
  // The table plays the turn: the card drawn (from the deck unless he drew) goes back on the pile,
  // and the player is sent his hand, since his screen ignores the echo of his own moves.
  if (!seat.drewThisTurn) drawDeck(timedOut);
  // Both draws add the card at the end of the hand, so back() is the one drawn this turn.
  discard(timedOut, seat.hand.back().code(), now);
  seat.missedTurns = missed;
  queue(timedOut, RummyPacket::HAND).set_hand(writeRummyCards(seat.hand));
}

// ---- the player's moves ---------------------------------------------------------------------

void RummyTable::onPacket(int seat, const RummyPacket& packet, double now) {
  // Bots come through here as well, so their moves pass the same checks as a player's. A refused
  // move is logged and changes nothing.
  if (!isSeated(seat)) return refuse(seat, "not seated");
  switch (packet.command()) {
    case RummyPacket::DRAW_DECK:
      return drawDeck(seat);
    case RummyPacket::DRAW_DISCARD:
      return drawPile(seat);
    case RummyPacket::DISCARD:
      return discard(seat, packet.discard(), now);
    case RummyPacket::DECLARE:
      return finish(seat, packet.discard(), now);
    case RummyPacket::SHOW:
      return show(seat, packet.hand(), now);
    case RummyPacket::DROP:
      // The turn is checked here and not in drop(), because leave() also drops players whose turn
      // it is not.
      if (phase_ != Phase::Turns || seat != turnSeat_) return refuse(seat, "drop out of turn");
      return drop(seat, now);
    default:
      return refuse(seat, "not a player's command");
  }
}

void RummyTable::drawDeck(int seat) {
  Seat& s = seats_[seat];
  if (phase_ != Phase::Turns || seat != turnSeat_ || s.drewThisTurn) return refuse(seat, "draw out of turn");
  std::optional<RummyCard> card = deal_->drawDeck();
  if (!card) return refuse(seat, "no card to draw");
  s.hand.push_back(*card);
  s.drewThisTurn = s.everDrew = true;
  // The packet names only the seat. The player was sent the card in the deck field of his TURN
  // packet, and the others must not learn it.
  queue(RummyOutgoing::kEveryone, RummyPacket::DRAW_DECK).set_seat(seat);
}

void RummyTable::drawPile(int seat) {
  Seat& s = seats_[seat];
  if (phase_ != Phase::Turns || seat != turnSeat_ || s.drewThisTurn) return refuse(seat, "draw out of turn");
  std::optional<RummyCard> card = deal_->drawPile();
  if (!card) return refuse(seat, "the pile is empty");
  s.hand.push_back(*card);
  // Taking from the pile counts as drawing too, so a later drop costs the middle 40 points.
  s.drewThisTurn = s.everDrew = true;
  queue(RummyOutgoing::kEveryone, RummyPacket::DRAW_DISCARD).set_seat(seat);
}

void RummyTable::discard(int seat, const std::string& code, double now) {
  Seat& s = seats_[seat];
  if (phase_ != Phase::Turns || seat != turnSeat_ || !s.drewThisTurn) return refuse(seat, "discard out of turn");
  std::optional<RummyCard> card = RummyCard::parse(code);
  // The card must come out of the hand before it goes on the pile. A code that cannot be parsed,
  // or a card he does not hold, is refused with the turn still his.
  if (!card || !removeCard(s.hand, *card)) return refuse(seat, "discard of a card not in the hand");
  deal_->discard(*card);
  s.missedTurns = 0;
  RummyPacket& packet = queue(RummyOutgoing::kEveryone, RummyPacket::DISCARD);
  packet.set_seat(seat);
  packet.set_discard(card->code());
  // Comes last, so that the players hear of the discard before the next turn, or before the end of
  // the hand if the deck is empty.
  endTurn(seat, now);
}

// Only starts the declaration: the fourteenth card is put down, leaving the 13 that judge() asks
// for, and the clock runs for the declarer to send his groups to show(). He stays Playing until
// his groups are judged.
void RummyTable::finish(int seat, const std::string& code, double now) {
  Seat& s = seats_[seat];
  if (phase_ != Phase::Turns || seat != turnSeat_ || !s.drewThisTurn) return refuse(seat, "finish out of turn");
  std::optional<RummyCard> card = RummyCard::parse(code);
  if (!card || !removeCard(s.hand, *card)) return refuse(seat, "finish with a card not in the hand");
  // The finishing card is put down closed: it is in nobody's hand and on no pile.
  phase_ = Phase::Declaring;
  declarer_ = seat;
  phaseStarted_ = now;
  phaseSeconds_ = config_.declareSeconds;
  RummyPacket& packet = queue(RummyOutgoing::kEveryone, RummyPacket::DECLARE);
  packet.set_seat(seat);
  packet.set_is_everyone_declaring(false);
  packet.set_total_duration(config_.declareSeconds);
  packet.set_start_duration(0);
  botAt_.reset();
  if (s.bot) botAt_ = now + config_.botSeconds;
}

void RummyTable::show(int seat, const std::string& text, double now) {
  Seat& s = seats_[seat];
  // The same command serves the declarer, whose groups decide whether the hand is won, and each
  // loser, whose groups only decide what he pays.
  bool declaring = phase_ == Phase::Declaring && seat == declarer_;
  bool everyone = phase_ == Phase::EveryoneDeclaring && s.mustShow;
  if (!declaring && !everyone) return refuse(seat, "show out of turn");
  // 13 cards in up to 13 groups take 51 characters; anything much longer is no hand.
  if (text.size() > kMaxHandText) return refuse(seat, "show of an overlong hand");
  std::optional<RummyGroups> groups = parseRummyGroups(text);
  // The groups may come in any order but must hold exactly the cards of the hand, so a player can
  // neither add a card nor leave one out.
  if (!groups || !sameCards(flatten(*groups), s.hand)) return refuse(seat, "show of cards that are not the hand");
  if (everyone) return loserShows(seat, *groups, now);

  RummyJudge::Verdict verdict = judge_.judge(*groups);
  if (!verdict.valid) return wrongDeclaration(seat, true, *groups, verdict, now);
  s.state = InHand::Won;
  s.points = 0;
  RummyPacket& packet = queue(RummyOutgoing::kEveryone, RummyPacket::SHOW);
  packet.set_seat(seat);
  packet.set_hand(writeRummyGroups(*groups));
  packet.set_results(tagsOf(verdict));
  packet.set_score(0);
  packet.set_valid(true);
  if (isPool()) packet.set_total_score(s.poolPoints);

  // Everyone else still in the hand arranges his cards and declares.
  phase_ = Phase::EveryoneDeclaring;
  phaseStarted_ = now;
  phaseSeconds_ = config_.declareSeconds;
  botAt_.reset();
  for (Seat& other : seats_) {
    other.mustShow = other.state == InHand::Playing;
    // One time is enough for all bots, since botAct() shows for each of them that still has to.
    if (other.mustShow && other.bot) botAt_ = now + config_.botSeconds;
  }
  if (countIn(InHand::Playing) == 0) return finishHand(seat, now);
  for (int i = 0; i < kSeats; ++i) {
    if (!seats_[i].occupied) continue;
    // Sent seat by seat, because is_me_declaring is true only for those who still have to show.
    RummyPacket& declare = queue(i, RummyPacket::DECLARE);
    declare.set_seat(seat);
    declare.set_is_everyone_declaring(true);
    declare.set_is_me_declaring(seats_[i].mustShow);
    declare.set_total_duration(config_.declareSeconds);
    declare.set_start_duration(0);
  }
}

// Books a player's points for the hand. In a pool game they add to his total and no coins move. In
// a points game he pays at once into handPot_, which finishHand() gives the winner: 80 points at a
// value of 5 cost 400, but a player holding 300 pays 300.
void RummyTable::chargeHand(int seat, int points) {
  Seat& s = seats_[seat];
  s.points = points;
  if (isPool()) {
    s.poolPoints += points;
    return;
  }
  // A player never pays more than he holds.
  s.paid = std::min<int64_t>(int64_t{points} * config_.pointValue, s.chips);
  s.chips -= s.paid;
  handPot_ += s.paid;
  if (s.paid > 0) coins_.push_back({seat, -s.paid});
}

// Takes the flat 80 points whatever the cards count. Without a hand, when the time ran out or the
// declarer left, INVALID goes out instead of SHOW, and `groups` and `verdict` are not read.
void RummyTable::wrongDeclaration(int seat, bool withHand, const RummyGroups& groups,
                                  const RummyJudge::Verdict& verdict, double now) {
  Seat& s = seats_[seat];
  s.state = InHand::Wrong;
  s.charged = true;
  chargeHand(seat, rummy_rules::kWrongDeclarationPoints);
  RummyPacket& packet = queue(RummyOutgoing::kEveryone, withHand ? RummyPacket::SHOW : RummyPacket::INVALID);
  packet.set_seat(seat);
  if (withHand) {
    packet.set_hand(writeRummyGroups(groups));
    packet.set_results(tagsOf(verdict));
    packet.set_valid(false);
  }
  fillScoreFields(packet, s);
  // The declarer was on turn when he finished, so if the hand goes on, play passes to the seat
  // after him and startTurn() sets the phase back to Turns.
  afterPlayerOut(seat, true, now);
}

void RummyTable::loserShows(int seat, const RummyGroups& groups, double now) {
  Seat& s = seats_[seat];
  // A loser counts the better of his own arrangement and the best one his cards allow.
  RummyJudge::Verdict own = judge_.judge(groups);
  RummyArranger::Arrangement best = RummyArranger(judge_).best(s.hand);
  RummyGroups counted = groups;
  RummyJudge::Verdict verdict = own;
  // Both counts are capped at 80 before they are compared, and equal counts keep the player's own
  // groups: with 80 for his and 85 for the best, his are shown.
  if (std::min(best.points, rummy_rules::kMaxPoints) < own.points) {
    counted = best.groups();
    verdict = judge_.judge(counted);
  }
  s.mustShow = false;
  s.state = InHand::Declared;
  chargeHand(seat, verdict.points);
  RummyPacket& packet = queue(RummyOutgoing::kEveryone, RummyPacket::SHOW);
  packet.set_seat(seat);
  packet.set_hand(writeRummyGroups(counted));
  packet.set_results(tagsOf(verdict));
  fillScoreFields(packet, s);
  // The last loser to show ends the hand. His own mustShow is cleared above, or this would wait
  // for him forever.
  bool waiting = std::any_of(seats_.begin(), seats_.end(), [](const Seat& x) { return x.mustShow; });
  if (!waiting) {
    int winner = static_cast<int>(
        std::find_if(seats_.begin(), seats_.end(), [](const Seat& x) { return x.state == InHand::Won; }) -
        seats_.begin());
    finishHand(winner < kSeats ? winner : -1, now);
  }
}

void RummyTable::drop(int seat, double now) {
  Seat& s = seats_[seat];
  if (s.state != InHand::Playing) return refuse(seat, "drop without a hand");
  // False when the player leaves while another is on turn or declaring; the running turn or
  // declaration then goes on with its clock unchanged.
  bool wasTurn = phase_ == Phase::Turns && seat == turnSeat_;
  s.state = InHand::Dropped;
  s.charged = true;
  // everDrew holds for the whole hand: a drop before the first draw costs 20 points, any later one
  // 40, also when the only draw was made for him after a timeout.
  chargeHand(seat, s.everDrew ? rummy_rules::kMiddleDropPoints : rummy_rules::kFirstDropPoints);
  RummyPacket& packet = queue(RummyOutgoing::kEveryone, RummyPacket::DROP);
  packet.set_seat(seat);
  fillScoreFields(packet, s);
  afterPlayerOut(seat, wasTurn, now);
}

// The caller must already have moved the seat out of Playing, as the counts here decide whether
// the hand is over.
void RummyTable::afterPlayerOut(int seat, bool wasTurn, double now) {
  if (countIn(InHand::Playing) == 1) {
    // The last player in the hand wins it without showing.
    int winner = nextPlaying(seat);
    seats_[winner].state = InHand::Won;
    queue(RummyOutgoing::kEveryone, RummyPacket::NO_SHOW).set_seat(winner);
    return finishHand(winner, now);
  }
  if (countIn(InHand::Playing) == 0) return finishHand(-1, now);
  if (wasTurn) endTurn(seat, now);
}

// ---- the end of a hand and of a pool game ---------------------------------------------------

void RummyTable::decideOnCards(int next, double now) {
  // The lowest count wins, the first in turn order from `next` among equals.
  RummyArranger arranger(judge_);
  int winner = -1, lowest = 0;
  // Starts at step 0, so `next` itself comes first, and the strict comparison below keeps the
  // earlier seat on equal counts.
  for (int step = 0; step < kSeats; ++step) {
    int seat = (next + step) % kSeats;
    if (seats_[seat].state != InHand::Playing) continue;
    // The cap makes high hands equal: 85 and 92 both count 80, and the first in turn order wins.
    int points = std::min(arranger.best(seats_[seat].hand).points, rummy_rules::kMaxPoints);
    if (winner < 0 || points < lowest) winner = seat, lowest = points;
  }
  serverLog("rummy: no card left to draw: seat %d wins on %d points", winner, lowest);
  seats_[winner].state = InHand::Won;
  queue(RummyOutgoing::kEveryone, RummyPacket::NO_SHOW).set_seat(winner);
  // The others show their best arrangements as losers do after a valid declaration.
  phase_ = Phase::EveryoneDeclaring;
  phaseStarted_ = now;
  phaseSeconds_ = 0;
  botAt_.reset();
  // Every loser is marked before the first one shows. Marked one at a time, the first would find
  // nobody waiting and end the hand before the others had paid.
  for (Seat& other : seats_) other.mustShow = other.state == InHand::Playing;
  for (int i = 0; i < kSeats; ++i)
    if (seats_[i].mustShow) loserShows(i, arranger.best(seats_[i].hand).groups(), now);
}

// Pays the winner and sends the results. A winner of -1 means that nobody takes the pot. In a pool
// game no coins move here, since the buy-ins are paid out only when the whole game ends.
void RummyTable::finishHand(int winner, double now) {
  phase_ = Phase::Results;
  phaseStarted_ = now;
  phaseSeconds_ = config_.resultSeconds;
  botAt_.reset();
  if (winner >= 0 && !isPool()) {
    seats_[winner].chips += handPot_;
    if (handPot_ > 0) coins_.push_back({winner, handPot_});
  }
  RummyPacket& result = queue(RummyOutgoing::kEveryone, RummyPacket::RESULT);
  result.set_total_duration(config_.resultSeconds);
  for (int i = 0; i < kSeats; ++i) {
    const Seat& s = seats_[i];
    // Seats that were not dealt in are left out of the scores.
    if (s.state == InHand::Out) continue;
    RummyPacket::Result& score = *result.add_scores();
    score.set_seat(i);
    if (isPool()) {
      score.set_points(s.poolPoints);
    } else {
      score.set_points(s.points);
      // Coins taken at a drop or a wrong declaration were settled then.
      if (i == winner)
        score.set_coins(handPot_);
      else if (!s.charged)
        score.set_coins(-s.paid);
    }
  }
  if (!isPool()) return;
  // Reaching the limit is enough to go out: in pool 101 a total of exactly 101 busts, 100 does
  // not.
  for (Seat& s : seats_)
    if (s.inPool && s.poolPoints >= poolLimit()) s.busted = true;
  // Checked after the busts are marked and the RESULT is queued, so a final result follows the
  // result of its last hand.
  endPoolGameIfOver();
}

void RummyTable::finishPoolGame() {
  // The buy-ins of the players still seated and of those who left.
  int64_t pool = poolLeftovers_;
  int winner = -1;
  for (int i = 0; i < kSeats; ++i) {
    if (!seats_[i].inPool) continue;
    pool += config_.buyIn;
    if (!seats_[i].busted) winner = i;
  }
  RummyPacket& final = queue(RummyOutgoing::kEveryone, RummyPacket::FINAL_RESULT);
  for (int i = 0; i < kSeats; ++i) {
    Seat& s = seats_[i];
    if (!s.inPool) continue;
    RummyPacket::Result& score = *final.add_scores();
    score.set_seat(i);
    score.set_points(s.poolPoints);
    // A loser's amount is for show: his buy-in left his chips when the pool game began, so only
    // the winner's chips change here.
    score.set_coins(i == winner ? pool : -config_.buyIn);
  }
  if (winner >= 0) {
    seats_[winner].chips += pool;
    coins_.push_back({winner, pool});
  }
  poolLeftovers_ = 0;
  poolRunning_ = false;
  // Clearing inPool lets the next deal open a new pool game, and tells a leave() still under way
  // that the buy-in is settled.
  for (Seat& s : seats_) s.inPool = s.busted = false;
}

// ---- the clock and the bots -----------------------------------------------------------------

std::optional<double> RummyTable::nextDeadline() const {
  std::optional<double> due;
  // Waiting has no clock, so the result is empty there unless a bot is due. Otherwise the earlier
  // of the phase's end and the bot's time is given.
  if (phase_ != Phase::Waiting) due = phaseStarted_ + phaseSeconds_;
  if (botAt_ && (!due || *botAt_ < *due)) due = botAt_;
  return due;
}

void RummyTable::advance(double now) {
  // Each step may start the next phase with its own deadline; a long gap runs them in order.
  for (int steps = 0; steps < 64; ++steps) {
    if (botAt_ && *botAt_ <= now) {
      // Cleared before the bot acts, because its move may set the time for the next bot.
      botAt_.reset();
      botAct(now);
      continue;
    }
    // A new phase is timed from `now` and not from the old deadline, so after a late call the next
    // player still gets his full turn.
    if (phase_ == Phase::Waiting || phaseStarted_ + phaseSeconds_ > now) return;
    switch (phase_) {
      case Phase::Waiting:
        return;
      case Phase::Starting:
        // Back to Waiting first: if players left during the countdown and fewer than two are
        // ready, the table stays there and a later sit() can start it again.
        phase_ = Phase::Waiting;
        if (std::count_if(seats_.begin(), seats_.end(), [&](const Seat& s) { return canPlay(s); }) >= 2) deal(now);
        break;
      case Phase::Turns:
        turnTimedOut(now);
        break;
      case Phase::Declaring:
        wrongDeclaration(declarer_, false, {}, {}, now);
        break;
      case Phase::EveryoneDeclaring:
        // Time is up for those who have not shown, so their best arrangement is shown for them;
        // the last of these calls moves the table to Results.
        for (int i = 0; i < kSeats; ++i)
          if (seats_[i].mustShow) loserShows(i, RummyArranger(judge_).best(seats_[i].hand).groups(), now);
        break;
      case Phase::Results:
        // The phase must be Waiting before maybeStart(), which does nothing in any other. The pool
        // check comes between, so that a game won by others leaving is paid out before players are
        // counted for the next hand.
        phase_ = Phase::Waiting;
        for (Seat& s : seats_) s.state = InHand::Out;
        endPoolGameIfOver();
        handOver_ = true;
        maybeStart(now);
        break;
    }
  }
}

void RummyTable::botAct(double now) {
  RummyBot bot(judge_);
  if (phase_ == Phase::Turns && seats_[turnSeat_].bot) {
    int seat = turnSeat_;
    Seat& s = seats_[seat];
    RummyPacket move;
    if (!s.drewThisTurn) {
      // A bot thinks of dropping only before its first draw, while that costs 20 points and not
      // 40.
      if (!s.everDrew && bot.shouldDrop(s.hand)) {
        move.set_command(RummyPacket::DROP);
        return onPacket(seat, move, now);
      }
      std::optional<RummyCard> open = deal_->pileTop();
      move.set_command(open && bot.shouldTakePile(s.hand, *open) ? RummyPacket::DRAW_DISCARD : RummyPacket::DRAW_DECK);
      onPacket(seat, move, now);
    }
    // The draw above went through onPacket(), so s.hand now holds the drawn card too, and the bot
    // draws and discards in the same call.
    RummyBot::Play play = bot.play(s.hand);
    move.set_command(play.declare ? RummyPacket::DECLARE : RummyPacket::DISCARD);
    move.set_discard(play.discard.code());
    onPacket(seat, move, now);
    return;
  }
  if (phase_ == Phase::Declaring && seats_[declarer_].bot) {
    RummyPacket move;
    move.set_command(RummyPacket::SHOW);
    move.set_hand(writeRummyGroups(bot.arrange(seats_[declarer_].hand)));
    return onPacket(declarer_, move, now);
  }
  if (phase_ == Phase::EveryoneDeclaring) {
    // The phase is tested each time round because the last show ends the hand and moves the table
    // on to Results.
    for (int i = 0; i < kSeats && phase_ == Phase::EveryoneDeclaring; ++i) {
      if (!seats_[i].mustShow || !seats_[i].bot) continue;
      RummyPacket move;
      move.set_command(RummyPacket::SHOW);
      move.set_hand(writeRummyGroups(bot.arrange(seats_[i].hand)));
      onPacket(i, move, now);
    }
  }
}

// ---- joining a hand in progress -------------------------------------------------------------

void RummyTable::sendStateTo(int seat, double now) {
  // deal_ stays set after a hand is over, so the phase is tested as well; between hands there is
  // nothing to catch up on.
  if (!isSeated(seat) || !deal_ || phase_ == Phase::Waiting || phase_ == Phase::Starting) return;
  addNewRound(seat);
  const Seat& s = seats_[seat];
  // Only a player still in the hand is sent cards; the others get the round and the clock.
  if (s.state == InHand::Playing) queue(seat, RummyPacket::HAND).set_hand(writeRummyCards(s.hand));
  if (phase_ == Phase::Turns) sendTurn(turnSeat_, now, seat);
  // A declaration under way: who declares, with the time already gone.
  const int elapsed = static_cast<int>(std::floor(now - phaseStarted_));
  if (phase_ == Phase::Declaring) {
    RummyPacket& declare = queue(seat, RummyPacket::DECLARE);
    declare.set_seat(declarer_);
    declare.set_is_everyone_declaring(false);
    declare.set_total_duration(static_cast<int>(phaseSeconds_));
    declare.set_start_duration(elapsed);
  } else if (phase_ == Phase::EveryoneDeclaring) {
    RummyPacket& declare = queue(seat, RummyPacket::DECLARE);
    // The winner is found by his state, the one that show() gives a valid declarer before this
    // phase starts.
    const auto winner =
        std::find_if(seats_.begin(), seats_.end(), [](const Seat& x) { return x.state == InHand::Won; });
    declare.set_seat(static_cast<int>(winner - seats_.begin()));
    declare.set_is_everyone_declaring(true);
    declare.set_is_me_declaring(s.mustShow);
    declare.set_total_duration(static_cast<int>(phaseSeconds_));
    declare.set_start_duration(elapsed);
  }
}
