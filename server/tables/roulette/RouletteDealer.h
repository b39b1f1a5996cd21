#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "server/tables/TableDealer.h"
#include "server/tables/roulette/BetBook.h"

namespace quorvin::server::roulette {

// How long each part of a round lasts, in whole seconds (the packets carry whole seconds).
struct RouletteTiming {
  int betting = 20;  // NEW_ROUND's duration
  int grace = 1;     // after BET_DONE: bets already on their way are still taken
  int spin = 10;     // SPIN's duration, until RESULTS
  int results = 4;   // RESULTS on screen, until the round ends
};

// The croupier of one roulette table: a wheel of the table's variant, rounds on the table's clock,
// bets from the players' BET and CLEAR_BET packets (checked by the BetBook), the number from the
// round's committed seed, and settlement by the shared spot table. Each phase counts down its
// seconds on the table's timer, so a newcomer is told exactly how long the phase has left. A client's own RESULTS claim is
// only compared with the settlement and logged when it differs; it never pays anything.
class RouletteDealer : public tables::TableDealer {
 public:
  enum class Phase { Idle, Bets, Closing, Spinning, Results };
  static constexpr int kSecondTimer = 1;
  static constexpr size_t kRecentNumbers = 12;

  RouletteDealer(tables::DealerContext& table, const RouletteTiming& timing);

  void startRound() override;
  void playerAction(int seat, const tables::MessagePacket& packet) override;
  void timer(int tag) override;
  void turnExpired(int seat) override;
  void playerJoined(int seat, bool reconnected) override;
  void playerLeft(int seat) override;

  Phase phase() const { return phase_; }
  int number() const { return number_; }
  const BetBook& book() const { return book_; }
  const std::deque<int>& recentNumbers() const { return recent_; }

  int secondsLeft() const { return secondsLeft_; }

  // The game for the table framework, with these times.
  static tables::GameRules rules(const RouletteTiming& timing);

 private:
  ::roulette::Variant variant() const;
  int64_t minBet() const;
  void placeBets(int seat, const com::quorvinlabs::RoulettePacket& packet);
  void clearBets(int seat);
  // Tells every other seat what now lies on these spots besides its own stakes.
  void relayMarkers(int seat, const std::vector<int>& spots);
  void markDone(int seat);
  void closeBetting();
  void spin();
  void settle();
  void checkClaim(int seat, const com::quorvinlabs::RoulettePacket& packet) const;
  void enter(Phase phase, int seconds);
  void phaseOver();
  com::quorvinlabs::MessagePacket newRoundFor(int seat) const;
  void addStatus(com::quorvinlabs::RoulettePacket& packet) const;

  tables::DealerContext& table_;
  RouletteTiming timing_;
  BetBook book_;
  Phase phase_ = Phase::Idle;
  int number_ = -1;
  std::array<bool, tables::kSeats> done_{};
  std::array<int64_t, tables::kSeats> settled_{};
  std::array<bool, tables::kSeats> staked_{};  // seats whose bets went into the round's ledger
  std::deque<int> recent_;
  int secondsLeft_ = 0;
  com::quorvinlabs::MessagePacket lastResults_;
};

}  // namespace quorvin::server::roulette
