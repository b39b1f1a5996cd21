/*
 * Runs one betting round as a state machine, from the boots to the payout. After start, players'
 * packets arrive through act and elapsed deadlines through expire; passTurn then opens the next
 * turn or ends the round by showdown or settleUncontested. turn_, asker_ and asked_ are indices
 * into players_, not seat numbers. Stakes go through pay, which keeps a player's chips, his staked
 * total and the pot in step, while winnings are only recorded for settlements to report. Messages
 * are queued in the caller's Outbox.
 */
#include "server/tables/teenpatti/Round.h"

#include <algorithm>
#include <cmath>


namespace quorvin::server::teenpatti {

using com::quorvinlabs::TeenpattiPacket;

namespace {

TeenpattiPacket packet(TeenpattiPacket::Command command, int seat) {
  TeenpattiPacket p;
  p.set_command(command);
  p.set_seat(seat);
  return p;
}

}  // namespace

// Uses the same boot test as the constructor, so a true answer means at least two entrants become
// players.
bool Round::canStart(const Rules& rules, const std::vector<Entrant>& seated) {
  return std::count_if(seated.begin(), seated.end(), [&](const Entrant& e) { return e.chips >= rules.boot; }) >= 2;
}

Round::Round(const Rules& rules, const std::vector<Entrant>& seated, int dealer)
    : rules_(rules), evaluator_(rules.variant), dealer_(dealer) {
  std::vector<Entrant> bySeat = seated;
  // Index order becomes the order round the table, which nextActive, previousRemaining and the
  // first turn in expire rely on.
  std::sort(bySeat.begin(), bySeat.end(), [](const Entrant& a, const Entrant& b) { return a.seat < b.seat; });
  for (const Entrant& e : bySeat) {
    if (e.chips >= rules_.boot) {
      players_.push_back({.seat = e.seat, .chips = e.chips});
    } else {
      sittingOut_.push_back(e.seat);
    }
  }
}

bool Round::start(Deck deck, double now, Outbox& out) {
  // The count comes before any change, so a refused start leaves the round untouched and the draws
  // below can be dereferenced unchecked. Five players at Hukam need 3 * 5 + 1 = 16 cards.
  if (phase_ != Phase::Waiting || deck.left() < 3 * players_.size() + (rules_.variant == Variant::Hukam)) return false;
  if (rules_.variant == Variant::Hukam) {
    hukam_ = deck.draw();
    // The constructor's evaluator had no Hukam rank and so no wild cards; it is replaced now that
    // the rank is known.
    evaluator_ = HandEvaluator(rules_.variant, hukam_->rank());
  }
  stake_ = rules_.boot;
  for (Player& p : players_) {
    pay(p, rules_.boot);
    for (Card& card : p.hand) card = *deck.draw();
  }
  // This needs its own loop, after every boot is in. With three players and a boot of 10, a player
  // left with nothing plays for 30; set during the deal, the first player's cap would be 10.
  for (Player& p : players_) {
    if (p.chips == 0) {
      p.allIn = true;
      p.potCap = pot_;
    }
  }

  TeenpattiPacket round;
  round.set_command(TeenpattiPacket::NEW_ROUND);
  round.set_stake(stake_);
  round.set_dealer(dealer_);
  round.set_round_in_progress(false);
  round.set_bet_using_slider(rules_.betUsingSlider);
  if (hukam_) round.set_hukam(hukam_->text());
  addStatus(round);
  out.push_back({kEveryone, std::move(round)});
  // Each hand is addressed to its own seat, unlike the packet above.
  for (const Player& p : players_) {
    TeenpattiPacket cards;
    cards.set_command(TeenpattiPacket::HAND);
    cards.set_hand(handText(p.hand));
    out.push_back({p.seat, std::move(cards)});
  }
  phase_ = Phase::Dealing;
  // Nobody has the turn yet; expire opens the first one when the dealing time is up.
  deadline_ = now + rules_.dealSeconds;
  return true;
}

void Round::addStatus(TeenpattiPacket& packet) const {
  for (const Player& p : players_) {
    auto* status = packet.add_status();
    status->set_seat(p.seat);
    status->set_playing(!p.folded);
    status->set_seen(p.seen);
    status->set_chips(p.chips);
  }
  for (int seat : sittingOut_) {
    auto* status = packet.add_status();
    status->set_seat(seat);
    status->set_playing(false);
  }
}

// Returns nothing for an accepted move and the reason for a refused one. The checks run before any
// chips move, so a refusal leaves the betting as it was.
std::optional<std::string> Round::act(int seat, const TeenpattiPacket& packet, double now, Outbox& out) {
  Player* p = find(seat);
  if (!p || p->folded) return "not in the round";
  if (phase_ == Phase::Waiting || phase_ == Phase::Over) return "no round under way";
  std::optional<std::string> refusal;
  switch (packet.command()) {
    // Looking at one's cards needs no turn and does not use one up, but it doubles the lowest and
    // highest chaal from then on.
    case TeenpattiPacket::SEEN:
      if (p->seen) return "has seen already";
      p->seen = true;
      out.push_back({kEveryone, teenpatti::packet(TeenpattiPacket::SEEN, seat)});
      return std::nullopt;
    case TeenpattiPacket::FOLD:
      if (!(refusal = checkTurn(p))) fold(*p, now, out);
      break;
    case TeenpattiPacket::BET:
    case TeenpattiPacket::ALL_IN:
      if (!(refusal = checkTurn(p))) refusal = bet(*p, packet.command(), packet.bet(), now, out);
      break;
    case TeenpattiPacket::SHOW:
      if (!(refusal = checkTurn(p))) refusal = askShow(*p, packet.bet(), now, out);
      break;
    case TeenpattiPacket::SIDESHOW:
      if (!(refusal = checkTurn(p))) refusal = askSideshow(*p, packet.bet(), now, out);
      break;
    case TeenpattiPacket::SIDESHOW_ACCEPT:
    case TeenpattiPacket::SIDESHOW_DECLINE:
      // checkTurn would refuse everyone during a sideshow, so an answer is checked against the
      // asked seat instead.
      if (!isAskedForSideshow(seat)) return "no sideshow asked of this seat";
      return answerSideshow(*p, packet.command() == TeenpattiPacket::SIDESHOW_ACCEPT, now, out);
    default:
      refusal = "not a player's command";
  }
  // The player whose turn it is sees his turn again, so that his table offers him the choice anew.
  if (refusal && isTurn(seat)) sendTurn(seat, now, out);
  return refusal;
}

// Compares addresses, so the pointer must lead into players_, as find's does; a copy of the player
// would be refused.
std::optional<std::string> Round::checkTurn(const Player* player) const {
  if (phase_ != Phase::Betting || &players_[static_cast<size_t>(turn_)] != player) return "not this seat's turn";
  return std::nullopt;
}

std::optional<std::string> Round::bet(Player& p, Command command, uint64_t amount, double now, Outbox& out) {
  // At a stake of 10 a blind player may bet 10 to 20 and a seen one 20 to 40.
  const uint64_t lowest = lowestChaal(p.seat), highest = highestChaal(p.seat);
  if (amount > p.chips) return "more than the player holds";
  if (command == TeenpattiPacket::BET && (amount < lowest || amount > highest)) return "outside the chaal range";
  // All-in is the player's every chip, never more than the highest chaal; it may fall short of the
  // lowest one.
  if (command == TeenpattiPacket::ALL_IN && (amount != p.chips || amount == 0 || amount > highest))
    return "all-in is not the player's whole stack";
  pay(p, amount);
  // The stake is kept in blind terms, so a seen player's bet of 40 makes it 20. An all-in short of
  // the lowest chaal leaves it unchanged.
  if (amount >= lowest) stake_ = p.seen ? amount / 2 : amount;
  if (p.chips == 0) {
    p.allIn = true;
    // Taken after pay, so the cap includes the player's own last chips.
    p.potCap = pot_;
  }
  // A BET that empties the stack is announced as ALL_IN too.
  TeenpattiPacket told = packet(p.allIn ? TeenpattiPacket::ALL_IN : TeenpattiPacket::BET, p.seat);
  told.set_bet(amount);
  out.push_back({kEveryone, std::move(told)});
  passTurn(now, out);
  return std::nullopt;
}

// A player who cannot cover the price pays what he has left: at a stake of 50 with 70 chips, 70
// instead of 100.
uint64_t Round::showCost(const Player& p) const { return std::min(2 * stake_, p.chips); }

std::optional<std::string> Round::askShow(Player& p, uint64_t amount, double, Outbox& out) {
  if (!showAllowed()) return "a show needs exactly two players";
  if (amount != showCost(p)) return "a show costs twice the stake";
  pay(p, amount);
  if (p.chips == 0) {
    p.allIn = true;
    p.potCap = pot_;
  }
  TeenpattiPacket told = packet(TeenpattiPacket::SHOW, p.seat);
  told.set_bet(amount);
  out.push_back({kEveryone, std::move(told)});
  // The asker's index goes along so that awardLayer can settle a tie against him.
  showdown(indexOf(p.seat), out);
  return std::nullopt;
}

std::optional<std::string> Round::askSideshow(Player& p, uint64_t amount, double now, Outbox& out) {
  if (!p.seen) return "a sideshow is for a player who has seen his cards";
  if (!sideshowAllowed()) return "no sideshow possible";
  if (amount != showCost(p)) return "a sideshow costs twice the stake";
  // The price stays in the pot whatever the answer, and the stake does not change.
  pay(p, amount);
  if (p.chips == 0) {
    p.allIn = true;
    p.potCap = pot_;
  }
  asker_ = turn_;
  // sideshowAllowed has already found this player, so the index cannot be -1. It must be read
  // before the phase changes.
  asked_ = previousRemaining(turn_);
  TeenpattiPacket request = packet(TeenpattiPacket::SIDESHOW_REQUEST, players_[static_cast<size_t>(asked_)].seat);
  request.set_request_seat(p.seat);
  request.set_bet(amount);
  request.set_duration(rules_.turnSeconds);
  out.push_back({kEveryone, std::move(request)});
  // Leaving Betting blocks bets and folds through act until the sideshow is answered, declined by
  // expire or broken off by a leaving player.
  phase_ = Phase::Sideshow;
  deadline_ = now + rules_.turnSeconds;
  return std::nullopt;
}

std::optional<std::string> Round::answerSideshow(Player& asked, bool accept, double now, Outbox& out) {
  // The reference has to be taken before asker_ is cleared below.
  Player& asker = players_[static_cast<size_t>(asker_)];
  // Play goes on from the asker, whose payment was his move: passTurn looks for the next player
  // after him.
  turn_ = asker_;
  asker_ = asked_ = -1;
  if (!accept) {
    TeenpattiPacket declined = packet(TeenpattiPacket::SIDESHOW_DECLINE, asked.seat);
    declined.set_request_seat(asker.seat);
    out.push_back({kEveryone, std::move(declined)});
    passTurn(now, out);
    return std::nullopt;
  }
  // The player who asked loses a tie.
  const bool askerWins = evaluator_.value(asker.hand) > evaluator_.value(asked.hand);
  TeenpattiPacket result;
  result.set_command(TeenpattiPacket::SIDESHOW_RESULT);
  for (const Player* p : {&asker, &asked}) {
    auto* entry = result.add_result();
    entry->set_seat(p->seat);
    entry->set_hand(handText(p->hand));
    // Marks exactly one entry. If the asker wins, his own comparison is true == true; if he loses,
    // the other player's is false == false.
    entry->set_winning((p == &asker) == askerWins ? 1 : 0);
  }
  out.push_back({kEveryone, std::move(result)});
  (askerWins ? asked : asker).folded = true;
  // The next turn waits for expire, which leaves the shown hands on the tables for
  // sideshowSeconds.
  phase_ = Phase::AfterSideshow;
  deadline_ = now + rules_.sideshowSeconds;
  return std::nullopt;
}

// Serves a player's own fold, a turn that ran out and a player leaving, so the folding player need
// not be the one to move.
void Round::fold(Player& p, double now, Outbox& out) {
  p.folded = true;
  out.push_back({kEveryone, packet(TeenpattiPacket::FOLD, p.seat)});
  const int index = indexOf(p.seat);
  if (phase_ == Phase::Sideshow && (index == asker_ || index == asked_)) {
    // The sideshow cannot go on: the tables clear it as a declined one.
    Player& asked = players_[static_cast<size_t>(asked_)];
    TeenpattiPacket declined = packet(TeenpattiPacket::SIDESHOW_DECLINE, asked.seat);
    declined.set_request_seat(players_[static_cast<size_t>(asker_)].seat);
    out.push_back({kEveryone, std::move(declined)});
    turn_ = asker_;
    asker_ = asked_ = -1;
    passTurn(now, out);
    return;
  }
  // Only the turn holder's fold moves the turn. Anyone else's leaves the current turn and its
  // clock running, unless a single player remains and takes the pot.
  if (phase_ == Phase::Betting && index == turn_) {
    passTurn(now, out);
  } else if (remaining() == 1) {
    settleUncontested(out);
  }
}

void Round::leave(int seat, double now, Outbox& out) {
  Player* p = find(seat);
  if (!p || p->folded || phase_ == Phase::Waiting || phase_ == Phase::Over) return;
  fold(*p, now, out);
}

// Ends the current phase without comparing now with deadline_, so a call made early cuts the phase
// short.
void Round::expire(double now, Outbox& out) {
  switch (phase_) {
    case Phase::Dealing: {
      // The first turn is the dealer's left: the first seat above the dealer's, round the table.
      int first = 0;
      while (first < static_cast<int>(players_.size()) && players_[static_cast<size_t>(first)].seat <= dealer_) ++first;
      // turn_ is set one place before the first player because passTurn moves on from it. With
      // seats 0, 2, 4 and dealer 2, first is 2, turn_ becomes 1 and seat 4 begins. With dealer 4,
      // first is 3, turn_ becomes 2 and the search wraps to seat 0.
      turn_ = first - 1 < 0 ? static_cast<int>(players_.size()) - 1 : first - 1;
      passTurn(now, out);
      break;
    }
    case Phase::Betting:
      // A player who lets his turn run out is folded.
      fold(players_[static_cast<size_t>(turn_)], now, out);
      break;
    case Phase::Sideshow:
      // Silence counts as declining.
      answerSideshow(players_[static_cast<size_t>(asked_)], false, now, out);
      break;
    case Phase::AfterSideshow:
      passTurn(now, out);
      break;
    case Phase::Waiting:
    case Phase::Over:
      break;
  }
}

void Round::passTurn(double now, Outbox& out) {
  // Tested first, so that a lone player wins without showing his cards.
  if (remaining() == 1) return settleUncontested(out);
  // No asker here: -1 matches no index, so tied hands split. Past this line at least two players
  // can still bet, so nextActive finds one.
  if (activeCount() <= 1 || pot_ >= rules_.potLimit) return showdown(-1, out);
  beginTurn(nextActive(turn_), now, out);
}

void Round::beginTurn(int index, double now, Outbox& out) {
  phase_ = Phase::Betting;
  turn_ = index;
  turnStart_ = now;
  deadline_ = now + rules_.turnSeconds;
  sendTurn(kEveryone, now, out);
}

void Round::sendTurn(int to, double now, Outbox& out) const {
  TeenpattiPacket turn = packet(TeenpattiPacket::TURN, players_[static_cast<size_t>(turn_)].seat);
  turn.set_stake(stake_);
  turn.set_duration(rules_.turnSeconds);
  // Whole seconds already used, for a turn sent again: begun at 100.0 and resent at 107.6, it says
  // 7.
  turn.set_start(static_cast<int>(std::floor(now - turnStart_)));
  turn.set_allow_sideshow(sideshowAllowed());
  turn.set_allow_show(showAllowed());
  out.push_back({to, std::move(turn)});
}

// Every layer of the pot goes to the best hand among those who play for it. An all-in player
// plays for the pot up to what it held after his last chips; what others staked after that is a
// layer above, and a layer nobody left plays for falls to the layer below.
void Round::showdown(int asker, Outbox& out) {
  std::vector<uint64_t> levels;
  for (const Player& p : players_)
    if (!p.folded && p.allIn) levels.push_back(p.potCap);
  // The full pot is the top level. If one player is all-in at 30 and the pot is 100, the levels
  // are 30 and 100; equal caps merge into one.
  levels.push_back(pot_);
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());

  uint64_t carried = 0;
  // The test comes before the decrement, so the unsigned index ends after 0 without being used
  // wrapped round.
  for (size_t layer = levels.size(); layer-- > 0;) {
    // With levels 30 and 100 the top layer is 70 and the bottom one 30. If everyone who could play
    // for the 70 has folded, it is carried down and the bottom layer pays 100.
    const uint64_t amount = levels[layer] - (layer ? levels[layer - 1] : 0) + carried;
    std::vector<int> eligible;
    for (size_t i = 0; i < players_.size(); ++i) {
      const Player& p = players_[i];
      // Players not all-in play for every layer. The lowest level is no higher than any remaining
      // player's cap, so the last layer finds someone.
      if (!p.folded && (!p.allIn || p.potCap >= levels[layer])) eligible.push_back(static_cast<int>(i));
    }
    if (eligible.empty()) {
      carried = amount;
      continue;
    }
    carried = 0;
    awardLayer(amount, std::move(eligible), asker);
  }

  TeenpattiPacket result;
  result.set_command(TeenpattiPacket::RESULT);
  for (const Player& p : players_) {
    if (p.folded) continue;
    auto* entry = result.add_result();
    entry->set_seat(p.seat);
    entry->set_hand(handText(p.hand));
    entry->set_type(categoryName(evaluator_.value(p.hand).category));
    // The total over all layers, the player's own stakes included.
    entry->set_winning(static_cast<int64_t>(p.won));
  }
  out.push_back({kEveryone, std::move(result)});
  finish();
}

void Round::awardLayer(uint64_t amount, std::vector<int> eligible, int asker) {
  HandValue best;
  for (int i : eligible) best = std::max(best, evaluator_.value(players_[static_cast<size_t>(i)].hand));
  std::vector<int> winners;
  for (int i : eligible)
    if (evaluator_.value(players_[static_cast<size_t>(i)].hand) == best) winners.push_back(i);
  // The player who asked for a show loses a tie.
  if (winners.size() > 1) std::erase(winners, asker);
  // An odd chip of a split goes to the first winner from the dealer's left.
  std::stable_sort(winners.begin(), winners.end(), [&](int a, int b) {
    // Adding 9 is a shift of -1 plus two rounds of the five seats, which keeps the sum positive.
    // With dealer 2, seat 3 gives 10 % 5 = 0 and comes first, while the dealer gives 9 % 5 = 4 and
    // comes last.
    auto fromDealer = [&](int i) { return (players_[static_cast<size_t>(i)].seat - dealer_ + 9) % 5; };
    return fromDealer(a) < fromDealer(b);
  });
  // 100 among three winners is 33 each with 1 over, so the first gets 34.
  const uint64_t share = amount / winners.size();
  uint64_t rest = amount % winners.size();
  for (int i : winners) {
    players_[static_cast<size_t>(i)].won += share + (rest ? 1 : 0);
    if (rest) --rest;
  }
}

// Expects exactly one player not folded. The result carries neither hand nor type, so his cards
// stay hidden.
void Round::settleUncontested(Outbox& out) {
  TeenpattiPacket result;
  result.set_command(TeenpattiPacket::RESULT);
  for (Player& p : players_) {
    if (p.folded) continue;
    p.won = pot_;
    auto* entry = result.add_result();
    entry->set_seat(p.seat);
    entry->set_winning(static_cast<int64_t>(p.won));
  }
  out.push_back({kEveryone, std::move(result)});
  finish();
}

void Round::finish() {
  phase_ = Phase::Over;
  // No clock time reaches infinity, so a finished round has no deadline to run out.
  deadline_ = std::numeric_limits<double>::infinity();
  turn_ = asker_ = asked_ = -1;
}

// Repeats the opening packets for one seat, with the current stake and pot. A seat that folded or
// was not dealt in gets no cards, and a turn is sent only while there is betting.
void Round::describe(int seat, double now, Outbox& out) const {
  if (phase_ == Phase::Waiting || phase_ == Phase::Over) return;
  TeenpattiPacket round;
  round.set_command(TeenpattiPacket::NEW_ROUND);
  round.set_stake(stake_);
  round.set_dealer(dealer_);
  round.set_round_in_progress(true);
  round.set_total_pot(pot_);
  round.set_bet_using_slider(rules_.betUsingSlider);
  if (hukam_) round.set_hukam(hukam_->text());
  addStatus(round);
  out.push_back({seat, std::move(round)});
  if (const Player* p = find(seat); p && !p->folded) {
    TeenpattiPacket cards;
    cards.set_command(TeenpattiPacket::HAND);
    cards.set_hand(handText(p->hand));
    out.push_back({seat, std::move(cards)});
  }
  if (phase_ == Phase::Betting) sendTurn(seat, now, out);
}

std::vector<Round::Settlement> Round::settlements() const {
  std::vector<Settlement> settled;
  // Both figures are gross: a player's net result is won less staked. Those who sat out are not
  // listed.
  for (const Player& p : players_) settled.push_back({p.seat, p.staked, p.won});
  return settled;
}

uint64_t Round::pay(Player& p, uint64_t amount) {
  // The chips are unsigned, so amount must not exceed them or the stack would wrap to a huge
  // number. Callers check or cap it first.
  p.chips -= amount;
  p.staked += amount;
  pot_ += amount;
  return amount;
}

Round::Player* Round::find(int seat) {
  const int i = indexOf(seat);
  return i < 0 ? nullptr : &players_[static_cast<size_t>(i)];
}

const Round::Player* Round::find(int seat) const {
  const int i = indexOf(seat);
  return i < 0 ? nullptr : &players_[static_cast<size_t>(i)];
}

int Round::indexOf(int seat) const {
  for (size_t i = 0; i < players_.size(); ++i)
    if (players_[i].seat == seat) return static_cast<int>(i);
  return -1;
}

int Round::nextActive(int from) const {
  const int n = static_cast<int>(players_.size());
  // The steps run up to n, so the starting player himself is tried last.
  for (int step = 1; step <= n; ++step) {
    const Player& p = players_[static_cast<size_t>((from + step) % n)];
    if (!p.folded && !p.allIn) return (from + step) % n;
  }
  return -1;
}

int Round::previousRemaining(int from) const {
  const int n = static_cast<int>(players_.size());
  // Stops short of n, so a player is not found as his own neighbour. All-in players count here,
  // unlike in nextActive.
  for (int step = 1; step < n; ++step) {
    // The remainder of a negative number is negative in C++, hence the added n: from 0 with three
    // players, step 1 gives (-1 + 3) % 3 = 2.
    const int i = ((from - step) % n + n) % n;
    if (!players_[static_cast<size_t>(i)].folded) return i;
  }
  return -1;
}

int Round::activeCount() const {
  return static_cast<int>(std::count_if(players_.begin(), players_.end(), [](const Player& p) { return !p.folded && !p.allIn; }));
}

int Round::remaining() const {
  return static_cast<int>(std::count_if(players_.begin(), players_.end(), [](const Player& p) { return !p.folded; }));
}

// All-in players count as remaining, so a show can be asked against one.
bool Round::showAllowed() const { return phase_ == Phase::Betting && remaining() == 2; }

bool Round::sideshowAllowed() const {
  if (phase_ != Phase::Betting || remaining() < 3) return false;
  const int previous = previousRemaining(turn_);
  // The player asked must have seen his cards; askSideshow checks the same of the asker.
  return previous >= 0 && players_[static_cast<size_t>(previous)].seen;
}

bool Round::isPlaying(int seat) const {
  const Player* p = find(seat);
  return p && !p->folded && phase_ != Phase::Over;
}

bool Round::isTurn(int seat) const {
  return phase_ == Phase::Betting && turn_ >= 0 && players_[static_cast<size_t>(turn_)].seat == seat;
}

// Gives a seat number, not the index held in turn_, and -1 outside betting.
int Round::turnSeat() const { return phase_ == Phase::Betting && turn_ >= 0 ? players_[static_cast<size_t>(turn_)].seat : -1; }

bool Round::hasSeen(int seat) const {
  const Player* p = find(seat);
  return p && p->seen;
}

bool Round::isAskedForSideshow(int seat) const {
  return phase_ == Phase::Sideshow && asked_ >= 0 && players_[static_cast<size_t>(asked_)].seat == seat;
}

std::optional<Hand> Round::hand(int seat) const {
  const Player* p = find(seat);
  if (!p) return std::nullopt;
  return p->hand;
}

uint64_t Round::chips(int seat) const {
  const Player* p = find(seat);
  // 0 stands for an empty stack and equally for a seat that was not dealt in.
  return p ? p->chips : 0;
}

uint64_t Round::lowestChaal(int seat) const { return hasSeen(seat) ? 2 * stake_ : stake_; }
uint64_t Round::highestChaal(int seat) const { return hasSeen(seat) ? 4 * stake_ : 2 * stake_; }

}  // namespace quorvin::server::teenpatti
