#pragma once

#include "bench/load/Player.h"

#include <array>
#include <memory>
#include <mutex>
#include <optional>

namespace quorvin::load {

// What the players of one roulette table put down, so that a seat that sees another's marker can
// time it from the moment it was sent. Each seat bets on straight-ups of its own (seat s on 7s + 1
// to 7s + 7), so a marker names its sender.
class RouletteBoard {
 public:
  static constexpr int kNumbersPerSeat = 7;
  static int ownerOf(int spot) { return spot >= 1 && spot <= 35 ? (spot - 1) / kNumbersPerSeat : -1; }

  void placed(int spot, uint64_t amount, int64_t sentNanos);
  // The send time of the bet the marker shows, if the marker is exactly that bet.
  std::optional<int64_t> sentAt(int spot, uint64_t amount) const;

 private:
  struct Bet {
    uint64_t amount = 0;
    int64_t sentNanos = 0;
  };
  mutable std::mutex mutex_;
  std::array<Bet, 36> bets_{};
};

// Plays roulette like a plain player: when betting opens, one or two straight-ups of one to three
// minimum bets, then BET_DONE. Debits: his bets when the wheel spins; credits: his RESULTS.
class RoulettePlayer final : public Player {
 public:
  RoulettePlayer(boost::asio::io_context& io, LoadStats& stats, Seating seating, boost::asio::ip::address source,
                 uint64_t seed, double thinkSeconds, std::shared_ptr<RouletteBoard> board);

 private:
  void onGame(const MessagePacket& packet) override;
  void placeBets(uint64_t minimum);

  std::shared_ptr<RouletteBoard> board_;
  bool betting_ = false;
  int64_t staked_ = 0;  // this round's bets
};

}  // namespace quorvin::load
