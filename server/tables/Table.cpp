/*
 * Runs one table: who sits where, what they send and receive, their chips, their timers and the
 * rounds. Packets come in through receive, pass through handle and reach the dealer, which works
 * back through the table's chip and timer methods; bots enter at the same handle. Seating changes
 * between rounds lead to rebalance, which adjusts the bots and arms the clock for startRound, and
 * endRound leads back to rebalance. No lock guards this state, so calls must come one at a time,
 * as tasks of one executor do. open has to come before the first round, since startRound does
 * nothing without a dealer.
 */
#include "server/tables/Table.h"

#include "server/base/ServerLog.h"
#include "server/tables/PlayerText.h"

#include <algorithm>
#include <chrono>

namespace quorvin::server::tables {
namespace {

using com::quorvinlabs::ControlPacket;

// Rounds to the nearest millisecond, so 1.2346 s becomes 1235 ms; a negative time becomes 0.
std::chrono::milliseconds millis(double seconds) {
  return std::chrono::milliseconds(static_cast<int64_t>(std::max(0.0, seconds) * 1000 + 0.5));
}

// A seat of -1 leaves the field unset, which is not the same as seat 0, a real seat.
MessagePacket controlPacket(ControlPacket::Command command, int seat = -1) {
  MessagePacket packet;
  packet.mutable_control()->set_command(command);
  if (seat >= 0) packet.mutable_control()->set_seat(seat);
  return packet;
}

// Shared so that a broadcast serialises once and hands the same bytes to its peers.
std::shared_ptr<const std::string> serialise(const MessagePacket& packet) {
  return std::make_shared<const std::string>(packet.SerializeAsString());
}

// The game sub-message of the table's own game, which goes to its dealer.
bool carriesGame(const MessagePacket& packet, VariantField game) {
  switch (game) {
    case VariantField::Teenpatti:
      return packet.has_teenpatti();
    case VariantField::Rummy:
      return packet.has_rummy();
    case VariantField::Roulette:
      return packet.has_roulette();
  }
  return false;
}

}  // namespace

Table::Table(TableInfo info, const GameRules& rules, const TableSettings& settings,
             std::shared_ptr<TableExecutor> executor, Events events)
    : info_(std::move(info)),
      rules_(rules),
      settings_(settings),
      executor_(std::move(executor)),
      events_(std::move(events)),
      thinkRandom_(static_cast<uint32_t>(info_.tableId)) {}

Table::~Table() = default;

// The dealer is given a reference to the constructed table. Once there is a dealer, a second call
// keeps it.
void Table::open() {
  if (!dealer_ && rules_.makeDealer) dealer_ = rules_.makeDealer(*this);
}

// --- seats --------------------------------------------------------------------------------------

const SeatInfo* Table::seat(int seat) const {
  return valid(seat) && seats_[seat].occupied ? &seats_[seat].info : nullptr;
}

std::vector<int> Table::roundSeats() const {
  std::vector<int> seats;
  for (int s = 0; s < kSeats; ++s) {
    if (seats_[s].occupied && seats_[s].info.inRound) seats.push_back(s);
  }
  return seats;
}

// A null peer matches no seat; without that test it would match a bot's seat, which has no peer.
int Table::seatOf(const TablePeer* peer) const {
  for (int s = 0; s < kSeats; ++s) {
    if (peer && seats_[s].occupied && seats_[s].peer.get() == peer) return s;
  }
  return -1;
}

int Table::seatOfUser(int64_t userId) const {
  for (int s = 0; s < kSeats; ++s) {
    if (seats_[s].occupied && !seats_[s].info.bot && seats_[s].info.userId == userId) return s;
  }
  return -1;
}

int Table::freeSeat() const {
  for (int s = 0; s < kSeats; ++s) {
    if (!seats_[s].occupied) return s;
  }
  return -1;
}

// A human who has lost his connection still counts until his grace runs out; present leaves him
// out.
int Table::humans() const {
  return static_cast<int>(
      std::count_if(seats_.begin(), seats_.end(), [](const Seat& s) { return s.occupied && !s.info.bot; }));
}

int Table::present(bool humansOnly) const {
  return static_cast<int>(std::count_if(seats_.begin(), seats_.end(), [humansOnly](const Seat& s) {
    return s.occupied && s.info.connected && !(humansOnly && s.info.bot);
  }));
}

int Table::occupants() const {
  return static_cast<int>(std::count_if(seats_.begin(), seats_.end(), [](const Seat& s) { return s.occupied; }));
}

bool Table::join(const Joining& player, std::shared_ptr<TablePeer> peer) {
  // A user who is already seated gets his own seat back with its chips and its part in the round,
  // so player.balance is not read here.
  if (int back = seatOfUser(player.userId); back >= 0) {
    Seat& seat = seats_[back];
    if (seat.peer && seat.peer != peer) seat.peer->close();
    // Once replaced, the old peer matches no seat, so a late disconnected call for it does
    // nothing.
    seat.peer = std::move(peer);
    seat.info.connected = true;
    stopTimer(seat.graceTimer);
    sendSeating(back);
    if (dealer_) dealer_->playerJoined(back, true);
    armRoundClock();
    return true;
  }
  if (freeSeat() < 0) {
    // A bot gives up its seat to a human.
    for (int s = 0; s < kSeats; ++s) {
      if (seats_[s].occupied && seats_[s].info.bot) {
        // Held so that vacate, or a round that ends because the bot left, does not give the free
        // seat to another bot before the human sits down.
        rebalancing_ = true;
        vacate(s);
        rebalancing_ = false;
        break;
      }
    }
  }
  if (freeSeat() < 0) return false;
  SeatInfo info;
  info.userId = player.userId;
  info.name = player.name;
  info.avatar = player.avatar;
  info.chips = player.balance;
  info.connected = true;
  sit(std::move(info), std::move(peer), nullptr, player.roundCutShort);
  if (round_) {
    // In a running round bots are added but not dismissed, since they may be playing in it;
    // endRound rebalances.
    fillWithBots();
  } else {
    rebalance();
  }
  return true;
}

// Seats a player or a bot: the newcomer gets RESET and every occupant; everyone else gets him.
int Table::sit(SeatInfo info, std::shared_ptr<TablePeer> peer, std::unique_ptr<BotStrategy> bot, bool roundOver) {
  // Callers make sure that a seat is free, as -1 would index outside seats_.
  const int s = freeSeat();
  Seat& seat = seats_[s];
  seat = Seat{};
  seat.occupied = true;
  seat.info = std::move(info);
  seat.info.inRound = false;
  seat.peer = std::move(peer);
  seat.bot = std::move(bot);
  if (!seat.info.bot) {
    humanSeats_.fetch_add(1, std::memory_order_relaxed);
    if (events_.seated) events_.seated(seat.info.userId);
  }
  // Sent before the dealer hears of the newcomer, so that what the dealer sends him on joining
  // follows the RESET.
  sendSeating(s);
  if (roundOver) sendTo(s, controlPacket(ControlPacket::ROUND_OVER));
  const MessagePacket arrival = seatingPacket(s);
  const auto bytes = serialise(arrival);
  for (int other = 0; other < kSeats; ++other) {
    if (other != s && seats_[other].occupied) deliver(other, bytes, arrival);
  }
  if (dealer_) dealer_->playerJoined(s, false);
  return s;
}

void Table::sendSeating(int newcomer) {
  MessagePacket reset = resetPacket();
  sendTo(newcomer, reset);
  for (int s = 0; s < kSeats; ++s) {
    if (seats_[s].occupied) sendTo(newcomer, seatingPacket(s));
  }
}

MessagePacket Table::resetPacket() const {
  MessagePacket packet = controlPacket(ControlPacket::RESET);
  ControlPacket* control = packet.mutable_control();
  switch (rules_.variantField) {
    case VariantField::Teenpatti:
      control->set_teenpatti_game_type(static_cast<com::quorvinlabs::TeenpattiGameType>(info_.variant));
      break;
    case VariantField::Rummy:
      control->set_rummy_game_type(static_cast<com::quorvinlabs::RummyGameType>(info_.variant));
      break;
    case VariantField::Roulette:
      control->set_roulette_game_type(static_cast<com::quorvinlabs::RouletteGametype>(info_.variant));
      break;
  }
  return packet;
}

// SEAT for a player in the running round (or at a table between rounds), NEW_PLAYER for one who
// waits for the next round.
MessagePacket Table::seatingPacket(int s) const {
  const SeatInfo& info = seats_[s].info;
  const bool waits = round_.has_value() && !info.inRound;
  MessagePacket packet = controlPacket(waits ? ControlPacket::NEW_PLAYER : ControlPacket::SEAT, s);
  auto* player = packet.mutable_control()->mutable_player();
  player->set_id(std::to_string(info.userId));
  player->set_name(info.name);
  player->set_avatar(info.avatar);
  // The field is unsigned, so a balance below zero is sent as 0 and not as a huge number.
  player->set_chips(static_cast<uint64_t>(std::max<int64_t>(0, info.chips)));
  return packet;
}

void Table::disconnected(const TablePeer* peer) {
  const int s = seatOf(peer);
  if (s < 0) return;
  Seat& seat = seats_[s];
  seat.peer.reset();
  seat.info.connected = false;
  const int64_t userId = seat.info.userId;
  // The seat and its part in the round are kept while the grace runs. The user id is compared as
  // well, in case the seat has passed to someone else by then.
  seat.graceTimer = executor_->after(millis(settings_.reconnectGrace), [this, s, userId] {
    seats_[s].graceTimer = 0;
    if (seats_[s].occupied && seats_[s].info.userId == userId && !seats_[s].info.connected) vacate(s);
  });
}

// Frees a seat: LEAVE to the table, the dealer settles, the ticket is used up.
void Table::vacate(int s) {
  Seat& seat = seats_[s];
  if (!seat.occupied) return;
  // Has to run while the seat is still occupied, since hold ignores an empty one. In a round it
  // reports a human's stake again without the held chips.
  hold(s, 0);  // what he put down leaves with him
  stopTimer(seat.graceTimer);
  stopTimer(seat.turnTimer);
  // A copy, because the seat can have a new occupant before the last lines here: if the dealer
  // ends the round in playerLeft, rebalance may seat a bot in it.
  const SeatInfo info = seat.info;
  if (seat.peer) seat.peer->close();
  seat.occupied = false;
  seat.peer.reset();
  seat.bot.reset();
  if (!info.bot) humanSeats_.fetch_sub(1, std::memory_order_relaxed);
  sendToAll(controlPacket(ControlPacket::LEAVE, s));
  // What the dealer charges the leaver (a Rummy drop) still goes into the round's ledger.
  leaving_ = Leaver{s, info.userId, info.bot};
  if (dealer_) dealer_->playerLeft(s);
  leaving_.reset();
  if (!info.bot && events_.seatFreed) events_.seatFreed(info.userId);
  if (!round_) rebalance();
}

void Table::rebalance() {
  // Between rounds vacate calls back here, so without the flag dismissing bots would re-enter this
  // method for each bot that leaves.
  if (rebalancing_) return;
  rebalancing_ = true;
  dismissBots();
  fillWithBots();
  rebalancing_ = false;
  armRoundClock();
}

void Table::kick(int s) {
  if (!valid(s) || !seats_[s].occupied) return;
  // Sent first, since vacate closes the connection.
  sendTo(s, controlPacket(ControlPacket::KICK));
  vacate(s);
}

// --- bots ---------------------------------------------------------------------------------------

void Table::fillWithBots() {
  if (!rules_.makeBot || settings_.botNames.empty() || settings_.botAvatars.empty()) return;
  const int people = humans();
  if (people == 0 || people >= 2) return;
  // One human and a botFill of 3 bring two bots, given a table of three seats or more.
  while (occupants() < std::min(settings_.botFill, kSeats) && freeSeat() >= 0) {
    SeatInfo info;
    info.userId = nextBotId_--;
    info.name = settings_.botNames[nextBotName_ % settings_.botNames.size()];
    info.avatar = settings_.botAvatars[nextBotName_ % settings_.botAvatars.size()];
    ++nextBotName_;
    const int64_t minimum = rules_.minimumBalance ? rules_.minimumBalance(info_.stake) : info_.stake;
    // A stake of 10 with no minimum rule gives 1000 chips. The floor of 1 keeps a minimum of zero
    // from seating a bot without chips.
    info.chips = std::max<int64_t>(minimum, 1) * 100;
    info.bot = true;
    info.connected = true;
    sit(std::move(info), nullptr, rules_.makeBot());
  }
}

// Between rounds: bots leave a table that has two humans, or none.
void Table::dismissBots() {
  const int people = humans();
  if (people == 1) return;
  for (int s = 0; s < kSeats; ++s) {
    if (seats_[s].occupied && seats_[s].info.bot) vacate(s);
  }
}

void Table::botMove(int s, const MessagePacket& received) {
  auto move = seats_[s].bot->react(s, received, *this);
  if (!move) return;
  const int64_t botId = seats_[s].info.userId;
  // The bot may be gone when the move is due. Bot ids count down and are not reused, so another
  // bot in the same seat does not play it.
  auto act = [this, s, botId, move = std::move(*move)] {
    if (seats_[s].occupied && seats_[s].info.userId == botId) handle(s, move);
  };
  const double mean = settings_.botThinkTime * settings_.botThinkScale;
  // Posted even without a delay: this can run inside a broadcast, and the move must not change the
  // seats or the game halfway through it.
  if (mean <= 0) return executor_->post(std::move(act));
  // A mean of 2 s gives 1 to 3 s. The delays come from thinkRandom_ and not from the round's
  // generator, whose draws are recorded.
  std::uniform_real_distribution<double> spread(0.5, 1.5);
  executor_->after(millis(mean * spread(thinkRandom_)), std::move(act));
}

// --- messages -----------------------------------------------------------------------------------

void Table::receive(const TablePeer* from, const char* bytes, size_t length) {
  const int s = seatOf(from);
  if (s < 0) return;
  MessagePacket packet;
  // The length is tested first, so an oversized packet is neither cast to int nor parsed.
  if (length > kMaxPacketBytes || !packet.ParseFromArray(bytes, static_cast<int>(length))) {
    // Logged the first time and then once in a hundred, so that a flood does not fill the log.
    if (seats_[s].undecodable++ % 100 == 0) {
      serverLog("table %s/%lld: seat %d sent a packet that does not decode (%zu bytes; %lld so far)",
                info_.game.c_str(), static_cast<long long>(info_.tableId), s, length,
                static_cast<long long>(seats_[s].undecodable));
    }
    return;
  }
  handle(s, packet);
}

// What a seat sends, human or bot: control first, then the table's game.
void Table::handle(int s, const MessagePacket& packet) {
  if (packet.has_control() && packet.control().has_command()) {
    switch (packet.control().command()) {
      case ControlPacket::LEAVE:
        // Returns at once, so a game message in the same packet is dropped; one that comes with a
        // chat line still goes to the dealer.
        return vacate(s);
      case ControlPacket::CHAT: {
        std::string line = cleanPlayerText(packet.control().message(), settings_.maxChatBytes);
        if (line.empty()) break;
        MessagePacket chat = controlPacket(ControlPacket::CHAT, s);
        chat.mutable_control()->set_message(std::move(line));
        sendToAll(chat);
        break;
      }
      default:  // PING keeps the connection alive; the rest is the server's to send
        break;
    }
  }
  if (dealer_ && carriesGame(packet, rules_.variantField)) dealer_->playerAction(s, packet);
}

void Table::deliver(int s, const std::shared_ptr<const std::string>& bytes, const MessagePacket& packet) {
  Seat& seat = seats_[s];
  if (seat.bot) return botMove(s, packet);
  if (seat.peer) seat.peer->deliver(bytes);
}

void Table::sendTo(int s, const MessagePacket& packet) {
  if (!valid(s) || !seats_[s].occupied) return;
  if (seats_[s].bot) return botMove(s, packet);
  if (seats_[s].peer) seats_[s].peer->deliver(serialise(packet));
}

void Table::sendToAll(const MessagePacket& packet) {
  const auto bytes = serialise(packet);
  for (int s = 0; s < kSeats; ++s) {
    if (seats_[s].occupied) deliver(s, bytes, packet);
  }
}

// --- chips --------------------------------------------------------------------------------------

void Table::bet(int s, int64_t amount) {
  // A player whose seat is being vacated can still be charged, but in the ledger alone, as his
  // chips went with the seat.
  if (!valid(s) || amount <= 0 || !(seats_[s].occupied || isLeaving(s))) return;
  if (seats_[s].occupied) {
    seats_[s].info.chips -= amount;
    // Held chips turn into the bet first: with 30 held, a bet of 20 leaves 10 held and a bet of 50
    // leaves none.
    seats_[s].held = std::max<int64_t>(0, seats_[s].held - amount);
  }
  book(s, amount, 0);
}

void Table::win(int s, int64_t amount) {
  if (!valid(s) || amount <= 0 || !(seats_[s].occupied || isLeaving(s))) return;
  if (seats_[s].occupied) seats_[s].info.chips += amount;
  book(s, 0, amount);
}

void Table::hold(int s, int64_t amount) {
  // amount is the new total and not a change, and an unchanged total is not reported again. The
  // chips themselves stay untouched until bet.
  if (!valid(s) || !seats_[s].occupied || amount < 0 || amount == seats_[s].held) return;
  seats_[s].held = amount;
  book(s, 0, 0);
}

bool Table::isLeaving(int s) const {
  return leaving_ && leaving_->seat == s;
}

void Table::book(int s, int64_t bet, int64_t win) {
  // The seat's occupant, or the player leaving it while the dealer settles what he leaves.
  const bool occupied = seats_[s].occupied;
  const int64_t userId = occupied ? seats_[s].info.userId : leaving_->userId;
  // Keyed by user, so a seat that changes hands during a round keeps separate entries.
  auto& entry = ledger_[userId];
  entry.userId = userId;
  entry.seat = s;
  entry.bet += bet;
  entry.win += win;
  if (!round_ || (occupied ? seats_[s].info.bot : leaving_->bot) || !events_.staked) return;
  // The journal counts the chips held as staked: a round cut short gives them back too.
  RoundRecord::Entry staked = entry;
  // Totals, not changes: after a bet of 50 with 30 more held this reports 80, and a following bet
  // of 30 reports 80 again, as the held chips have moved into the bet.
  if (occupied) staked.bet += seats_[s].held;
  events_.staked(round_->id(), staked);
}

// --- timers -------------------------------------------------------------------------------------

void Table::stopTimer(TableExecutor::TimerId& timer) {
  if (timer) executor_->cancel(timer);
  timer = 0;
}

void Table::schedule(int tag, double seconds) {
  cancel(tag);
  dealerTimers_[tag] = executor_->after(millis(seconds), [this, tag] {
    // Erased before the dealer is told, so that it can schedule the same tag again from timer;
    // erased afterwards, the new timer's entry would be lost.
    dealerTimers_.erase(tag);
    if (dealer_) dealer_->timer(tag);
  });
}

double Table::now() const {
  // Seconds from the executor's own starting point, so it is the difference between two readings
  // that means something.
  return std::chrono::duration<double>(executor_->now()).count();
}

void Table::cancel(int tag) {
  auto found = dealerTimers_.find(tag);
  if (found == dealerTimers_.end()) return;
  executor_->cancel(found->second);
  dealerTimers_.erase(found);
}

void Table::startTurn(int s, double seconds) {
  if (!valid(s) || !seats_[s].occupied) return;
  stopTimer(seats_[s].turnTimer);
  const int64_t userId = seats_[s].info.userId;
  seats_[s].turnTimer = executor_->after(millis(seconds), [this, s, userId] {
    Seat& seat = seats_[s];
    seat.turnTimer = 0;
    if (!seat.occupied || seat.info.userId != userId) return;
    ++seat.missedTurns;
    if (dealer_) dealer_->turnExpired(s);
    // The dealer's answer may have emptied the seat or passed it on, so the occupant is checked
    // again before the kick. endTurn sets the count back to 0.
    if (seat.occupied && seat.info.userId == userId && !seat.info.bot && seat.missedTurns >= settings_.maxMissedTurns) {
      kick(s);
    }
  });
}

void Table::endTurn(int s) {
  if (!valid(s) || !seats_[s].occupied) return;
  stopTimer(seats_[s].turnTimer);
  seats_[s].missedTurns = 0;
}

// --- rounds -------------------------------------------------------------------------------------

void Table::armRoundClock() {
  // A clock that is already running is left alone, so newcomers do not push the start back.
  if (round_ || roundClock_ || humans() == 0 || occupants() < 2) return;
  roundClock_ = executor_->after(millis(settings_.roundStartDelay), [this] {
    roundClock_ = 0;
    startRound();
  });
}

void Table::startRound() {
  if (round_ || !dealer_) return;
  const int64_t minimum = rules_.minimumBalance ? rules_.minimumBalance(info_.stake) : 0;
  // Keeps vacate from refilling seats and arming the clock while players short of chips are still
  // being removed.
  rebalancing_ = true;
  for (int s = 0; s < kSeats; ++s) {
    if (seats_[s].occupied && !seats_[s].info.bot && seats_[s].info.chips < minimum) kick(s);
  }
  rebalancing_ = false;
  dismissBots();
  fillWithBots();
  if (humans() == 0 || occupants() < 2) return;
  // A player away when the round starts sits it out: his device could not be charged what the
  // round takes. With fewer than two present, or no human among them, the table waits: a return
  // arms the clock again, and so does the seat freed when the grace runs out.
  if (present(false) < 2 || present(true) == 0) return;
  round_ = RoundRandom::fresh();
  if (!round_) {
    serverLog("table %s/%lld: no seed from the OS's generator; the round waits", info_.game.c_str(),
              static_cast<long long>(info_.tableId));
    // Tries again after another roundStartDelay.
    return armRoundClock();
  }
  ledger_.clear();
  for (int s = 0; s < kSeats; ++s) {
    Seat& seat = seats_[s];
    seat.info.inRound = seat.occupied && seat.info.connected;
    seat.held = 0;
    // Entered at zero so that a player who bets nothing is in the record too.
    if (seat.info.inRound) ledger_[seat.info.userId] = {seat.info.userId, s, 0, 0};
  }
  dealer_->startRound();
}

RoundRandom& Table::random() {
  // endRound destroys this generator, so the reference must not be kept past the round.
  if (round_) return *round_;
  serverLog("table %s/%lld: the dealer drew outside a round", info_.game.c_str(),
            static_cast<long long>(info_.tableId));
  return idle_;
}

void Table::settle() {
  if (round_ && events_.settled) events_.settled(round_->id());
}

void Table::endRound(const std::string& deal) {
  if (!round_) return;
  RoundRecord record;
  record.table = info_;
  record.roundId = round_->id();
  record.seedHex = round_->seedHex();
  record.draws = round_->draws();
  record.deal = deal;
  for (auto& [userId, entry] : ledger_) record.entries.push_back(entry);
  ledger_.clear();
  for (Seat& seat : seats_) {
    stopTimer(seat.turnTimer);
    seat.info.inRound = false;
    seat.held = 0;
  }
  // From here the table counts as between rounds: newcomers are announced with SEAT, and a vacated
  // seat leads to rebalance. The id, seed and draws had to be copied before this.
  round_.reset();
  // Revealed and in the ledger before anyone hears the round is over.
  if (events_.roundFinished) events_.roundFinished(std::move(record));
  sendToAll(controlPacket(ControlPacket::ROUND_OVER));
  rebalance();
}

}  // namespace quorvin::server::tables
