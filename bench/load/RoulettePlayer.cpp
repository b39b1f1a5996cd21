/*
 * Bets for one seat and times the bets of the others. An opened round leads, after a think time,
 * to placeBets, which notes each bet on the board shared by the table's players before sending it;
 * a seat that hears the broadcast looks the bet up there and records the delay. Stakes only add up
 * in staked_ until the spin debits them in one sum, and the results credit what came back.
 */
#include "bench/load/RoulettePlayer.h"

namespace quorvin::load {

using com::quorvinlabs::RoulettePacket;

void RouletteBoard::placed(int spot, uint64_t amount, int64_t sentNanos) {
  // Spots outside 1 to 35 have no owner, which also keeps the index inside the array of 36; slot 0
  // stays unused.
  if (ownerOf(spot) < 0) return;
  std::lock_guard lock(mutex_);
  bets_[static_cast<size_t>(spot)] = {amount, sentNanos};
}

std::optional<int64_t> RouletteBoard::sentAt(int spot, uint64_t amount) const {
  // An empty slot holds amount 0, so a marker of 0 would otherwise match a bet that was never
  // made.
  if (ownerOf(spot) < 0 || amount == 0) return std::nullopt;
  std::lock_guard lock(mutex_);
  const Bet& bet = bets_[static_cast<size_t>(spot)];
  if (bet.amount != amount) return std::nullopt;
  return bet.sentNanos;
}

RoulettePlayer::RoulettePlayer(boost::asio::io_context& io, LoadStats& stats, Seating seating,
                               boost::asio::ip::address source, uint64_t seed, double thinkSeconds,
                               std::shared_ptr<RouletteBoard> board)
    : Player(io, stats, seating, source, seed, thinkSeconds), board_(std::move(board)) {}

void RoulettePlayer::onGame(const MessagePacket& packet) {
  if (!packet.has_roulette()) return;
  const RoulettePacket& p = packet.roulette();
  switch (p.command()) {
    case RoulettePacket::NEW_ROUND:
      betting_ = p.state() == RoulettePacket::STATE_BETS;
      staked_ = 0;
      for (const auto& status : p.status())
        if (status.seat() == seat()) checkChips(status.chips());
      // Betting may close during the think time, so placeBets looks at betting_ again when it
      // runs.
      if (betting_) think([this, minimum = p.min_bet()] { placeBets(minimum); });
      break;
    case RoulettePacket::BET:
      // Another seat's marker: the broadcast of its bet.
      for (const auto& bet : p.bet()) {
        if (RouletteBoard::ownerOf(bet.spot()) == seat()) continue;
        if (auto sent = board_->sentAt(bet.spot(), bet.amount())) stats().latency(Game::Roulette, nowNanos() - *sent);
      }
      break;
    case RoulettePacket::BET_DONE:
      betting_ = false;
      break;
    case RoulettePacket::SPIN:
      settle(-staked_);
      break;
    case RoulettePacket::RESULTS:
      for (const auto& result : p.result()) {
        if (result.seat() != seat()) continue;
        // Settled before the table's total is checked, since that total already includes this
        // result.
        settle(result.result());
        checkChips(static_cast<int64_t>(result.total()));
      }
      staked_ = 0;
      break;
    default:
      break;
  }
}

void RoulettePlayer::placeBets(uint64_t minimum) {
  if (!betting_ || seat() < 0 || minimum == 0) return;
  const int count = std::uniform_int_distribution(1, 2)(random());
  const int first = std::uniform_int_distribution(0, RouletteBoard::kNumbersPerSeat - 1)(random());
  for (int k = 0; k < count; ++k) {
    // The modulo wraps inside the seat's own seven numbers: seat 2 with first 6 bets on 21, then
    // on 15. With at most two bets the spots can't coincide.
    const int spot = 1 + seat() * RouletteBoard::kNumbersPerSeat + (first + k) % RouletteBoard::kNumbersPerSeat;
    const auto amount = static_cast<int64_t>(minimum) * std::uniform_int_distribution(1, 3)(random());
    // Earlier bets of the round aren't debited until the spin, so they count here: with 50 chips
    // and 30 already staked, another 30 is not placed. BET_DONE still goes out.
    if (staked_ + amount > chips()) break;
    MessagePacket packet;
    RoulettePacket& bet = *packet.mutable_roulette();
    bet.set_command(RoulettePacket::BET);
    auto* spotBet = bet.add_bet();
    spotBet->set_spot(spot);
    spotBet->set_amount(static_cast<uint64_t>(amount));
    // Noted before sending, or another seat could hear the broadcast before the board knows its
    // send time.
    board_->placed(spot, static_cast<uint64_t>(amount), nowNanos());
    send(packet);
    staked_ += amount;
  }
  MessagePacket done;
  done.mutable_roulette()->set_command(RoulettePacket::BET_DONE);
  send(done);
}

}  // namespace quorvin::load
