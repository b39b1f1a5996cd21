/*
 * Connects a RummyTable to the table framework. Callbacks hand their event to the table with the
 * current time, then call flush, which carries out what the table queued: packets first, then
 * coins, the end of the round and the next timer. The table keeps its own deadlines, and a single
 * framework timer follows the nearest one.
 */
#include "server/tables/rummy/RummyDealer.h"

#include <algorithm>

#include "server/tables/rummy/RummyGame.h"
#include "server/tables/rummy/RummyRules.h"

namespace quorvin::server::tables {

RummyTable::Config RummyDealer::configFor(const DealerContext& context, RummyTable::Config config) {
  const TableInfo& info = context.table();
  config.botSeconds *= context.botThinkScale();
  config.type = static_cast<com::quorvinlabs::RummyGameType>(info.variant);
  config.pointValue = static_cast<int>(std::max<int64_t>(1, info.stake));
  // Widened before the product so that it cannot overflow an int; a stake of 0 still counts as one
  // coin a point.
  config.buyIn = int64_t{config.pointValue} * rummy_rules::kMaxPoints;
  config.selfStarting = false;
  return config;
}

// The random source captures this, so the dealer must stay at one address while the table lives.
RummyDealer::RummyDealer(DealerContext& context, const RummyTable::Config& timings)
    : context_(context), table_(configFor(context, timings), 0), started_(context.now()) {
  // Every draw of a hand comes from the round's chance.
  table_.setRandom([this](uint64_t n) { return context_.random().below(n); });
}

double RummyDealer::now() const {
  return std::max(context_.now() - started_, floor_);
}

void RummyDealer::flush() {
  for (RummyOutgoing& out : table_.takeOutgoing()) {
    if (out.seat == RummyOutgoing::kEveryone)
      context_.sendToAll(out.packet);
    else
      context_.sendTo(out.seat, out.packet);
  }
  for (const RummyCoins& coins : table_.takeCoins()) {
    // The sign picks the direction: -30 becomes a bet of 30, 30 a win of 30, and 0 moves nothing.
    if (coins.coins < 0) context_.bet(coins.seat, -coins.coins);
    if (coins.coins > 0) context_.win(coins.seat, coins.coins);
  }
  // The flag is cleared before endRound, so a round started from inside that call would keep its
  // own.
  if (table_.takeHandOver() && inRound_) {
    inRound_ = false;
    context_.endRound(table_.dealRecord());
  }
  std::optional<double> due = table_.nextDeadline();
  // An unchanged deadline keeps the timer already set.
  if (due == due_) return;
  due_ = due;
  if (due)
    context_.schedule(kClockTag, std::max(0.0, *due - now()));
  else
    context_.cancel(kClockTag);
}

void RummyDealer::startRound() {
  if (table_.startHand(now())) inRound_ = true;
  flush();
  // A round the table cannot deal ends at once, so the framework's clock goes on.
  if (!inRound_) context_.endRound("");
}

void RummyDealer::playerAction(int seat, const MessagePacket& packet) {
  if (packet.has_rummy()) table_.onPacket(seat, packet.rummy(), now());
  flush();
}

void RummyDealer::timer(int tag) {
  if (tag != kClockTag) return;
  // The timer fired at its deadline: the table's clock is at least there.
  if (due_) floor_ = std::max(floor_, *due_);
  // The fired timer is spent: with due_ still set, flush would see an unchanged deadline and
  // schedule nothing if the table named the same one again.
  due_.reset();
  table_.advance(now());
  flush();
}

// Nothing to do: the table's deadlines arrive through timer.
void RummyDealer::turnExpired(int) {}

void RummyDealer::playerJoined(int seat, bool reconnected) {
  const SeatInfo* info = context_.seat(seat);
  if (!info) return;
  // A returning player may still hold the seat and is not seated twice.
  if (!table_.isSeated(seat)) table_.sit(seat, info->chips, info->bot, now());
  if (reconnected || table_.phase() != RummyTable::Phase::Waiting) table_.sendStateTo(seat, now());
  flush();
}

void RummyDealer::playerLeft(int seat) {
  table_.leave(seat, now());
  flush();
}

// A bot's moves are the table's own (RummyTable plays its bots); this strategy only lets the
// framework seat bots at Rummy tables.
class RummySeatedBot : public BotStrategy {
 public:
  std::optional<MessagePacket> react(int, const MessagePacket&, const DealerContext&) override { return std::nullopt; }
};

GameRules rummyGame(const RummyTable::Config& timings) {
  GameRules rules;
  rules.name = "rummy";
  rules.variants = 3;
  rules.variantField = VariantField::Rummy;
  rules.defaultStake = 10;
  // The same product as the buy-in in configFor; the two must change together.
  rules.minimumBalance = [](int64_t stake) { return stake * rummy_rules::kMaxPoints; };
  // The timings are captured by value because dealers are made after rummyGame has returned.
  rules.makeDealer = [timings](DealerContext& context) -> std::unique_ptr<TableDealer> {
    return std::make_unique<RummyDealer>(context, timings);
  };
  rules.makeBot = [] { return std::make_unique<RummySeatedBot>(); };
  return rules;
}

}  // namespace quorvin::server::tables
