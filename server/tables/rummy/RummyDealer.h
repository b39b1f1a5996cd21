#pragma once

#include <optional>

#include "server/tables/TableDealer.h"
#include "server/tables/rummy/RummyTable.h"

namespace quorvin::server::tables {

// The table framework's dealer for Rummy: it feeds a RummyTable the seats, the moves and the time,
// sends what the table queues, moves the coins it decides through the framework's ledger, deals
// with the round's chance and ends the round after each hand's results. The table plays its bots'
// hands itself (a turn is a draw and a discard that depends on the card drawn).
class RummyDealer : public TableDealer {
 public:
  static constexpr int kClockTag = 1;
  // The table's config: `timings` with the variant, point value and buy-in of the context's table,
  // and the bots' time scaled by its think-time scale.
  static RummyTable::Config configFor(const DealerContext& context, RummyTable::Config timings);

  RummyDealer(DealerContext& context, const RummyTable::Config& timings);

  void startRound() override;
  void playerAction(int seat, const MessagePacket& packet) override;
  void timer(int tag) override;
  void turnExpired(int seat) override;
  void playerJoined(int seat, bool reconnected) override;
  void playerLeft(int seat) override;

  const RummyTable& table() const { return table_; }

 private:
  double now() const;
  // Sends what the table queued, moves its coins, ends a finished hand's round and sets the clock.
  void flush();

  DealerContext& context_;
  RummyTable table_;
  double started_;  // the table's clock at construction, in seconds: the RummyTable's time 0
  // The deadline of the last timer that fired: timers fire on whole milliseconds, and the
  // RummyTable's clock never runs behind a deadline it was woken for.
  double floor_ = 0;
  std::optional<double> due_;
  bool inRound_ = false;
};

}  // namespace quorvin::server::tables
