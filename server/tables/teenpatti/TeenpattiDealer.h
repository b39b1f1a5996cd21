#pragma once

#include <array>
#include <limits>
#include <optional>
#include <string>

#include "server/tables/TableDealer.h"
#include "server/tables/teenpatti/Round.h"

namespace quorvin::server::teenpatti {

// The Teen Patti dealer of one table: it runs a Round per round of the table and turns its outbox
// into the table's packets, its stakes and winnings into the table's ledger, and its deadline into
// the table's timers (a turn on the seat's turn timer, so that missed turns count; the deal, a
// sideshow's answer and the pause after it on a timer of its own). The deck is shuffled with the
// round's verifiable chance; the dealer button moves one seat up every round.
class TeenpattiDealer : public tables::TableDealer {
 public:
  static constexpr int kRoundTimer = 1;
  // The result stays on the table for the table's result pause before ROUND_OVER clears it.
  static constexpr int kResultTimer = 2;
  static constexpr double kPotLimitBoots = 1024;
  static constexpr int kTurnSeconds = 20;
  // Tables whose boot is at least this bet with the slider; smaller ones with the two buttons.
  static constexpr int64_t kSliderBoot = 1000;

  explicit TeenpattiDealer(tables::DealerContext& table) : table_(table) {}

  void startRound() override;
  void playerAction(int seat, const tables::MessagePacket& packet) override;
  void timer(int tag) override;
  void turnExpired(int seat) override;
  void playerJoined(int seat, bool reconnected) override;
  void playerLeft(int seat) override;

 private:
  // Sends what the round asked, books its chips, re-arms the timers, and ends the table's round
  // once the round is over.
  void flush(Round::Outbox& out);
  void syncTimers();
  void finish();
  int nextDealer(const std::vector<int>& seats) const;

  tables::DealerContext& table_;
  std::optional<Round> round_;
  int dealer_ = -1;
  double now_ = 0;  // the round's clock: moved on by the timers that fire
  int turnSeat_ = -1;
  double turnDeadline_ = 0;
  double timerDeadline_ = std::numeric_limits<double>::infinity();
  std::array<uint64_t, tables::kSeats> booked_{};  // stakes already in the table's ledger
  std::string dealt_;  // what the finished round dealt, for endRound after the result's pause
};

}  // namespace quorvin::server::teenpatti
