#pragma once

#include "server/tables/RoundRecord.h"
#include "server/tables/TableDealer.h"
#include "server/tables/TableExecutor.h"
#include "server/tables/TablePeer.h"
#include "server/tables/TableSettings.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>

namespace quorvin::server::tables {

// One table: five seats, the players' connections, the bots, the round clock and the timers, and
// the game's dealer. Everything but the counters runs on the table's executor.
class Table final : public DealerContext, public std::enable_shared_from_this<Table> {
 public:
  static constexpr size_t kMaxPacketBytes = 16 * 1024;

  struct Joining {
    int64_t userId = 0;
    std::string name;
    std::string avatar;
    int64_t balance = 0;  // the account's confirmed coins
    // He held a seat in a round that a restart of the server cut short: told ROUND_OVER once he is
    // seated, so that his screen clears what that round left on it.
    bool roundCutShort = false;
  };
  // What the table tells whoever keeps it, from its executor.
  struct Events {
    std::function<void(int64_t userId)> seated;
    std::function<void(int64_t userId)> seatFreed;
    std::function<void(RoundRecord record)> roundFinished;
    // A human's bets and wins so far in the running round, after each change; and the moment the
    // round's results are out (before it ends, for a game that shows them first).
    std::function<void(const std::string& roundId, const RoundRecord::Entry& entry)> staked;
    std::function<void(const std::string& roundId)> settled;
  };

  Table(TableInfo info, const GameRules& rules, const TableSettings& settings, std::shared_ptr<TableExecutor> executor,
        Events events);
  ~Table() override;

  // On the executor. Makes the dealer.
  void open();
  // A connection with a valid ticket: a new player, or one coming back to his seat (the earlier
  // connection, if any, is closed). False when the table has no seat for him.
  bool join(const Joining& player, std::shared_ptr<TablePeer> peer);
  // One message from a connection; a connection that holds no seat is not heard.
  void receive(const TablePeer* from, const char* bytes, size_t length);
  // The connection has gone: its seat is kept for the grace period.
  void disconnected(const TablePeer* peer);

  TableExecutor& executor() { return *executor_; }
  // From any thread: seats held by humans (connected or within their grace period).
  int humanSeats() const { return humanSeats_.load(std::memory_order_relaxed); }

  // DealerContext.
  const TableInfo& table() const override { return info_; }
  const SeatInfo* seat(int seat) const override;
  std::vector<int> roundSeats() const override;
  double botThinkScale() const override { return settings_.botThinkScale; }
  double resultPause() const override { return settings_.resultPause; }
  void sendTo(int seat, const MessagePacket& packet) override;
  void sendToAll(const MessagePacket& packet) override;
  void bet(int seat, int64_t amount) override;
  void win(int seat, int64_t amount) override;
  void hold(int seat, int64_t amount) override;
  void schedule(int tag, double seconds) override;
  void cancel(int tag) override;
  double now() const override;
  void startTurn(int seat, double seconds) override;
  void endTurn(int seat) override;
  RoundRandom& random() override;
  void settle() override;
  void endRound(const std::string& deal) override;
  void kick(int seat) override;

  bool roundRunning() const { return round_.has_value(); }

 private:
  struct Seat {
    bool occupied = false;
    SeatInfo info;
    std::shared_ptr<TablePeer> peer;
    std::unique_ptr<BotStrategy> bot;
    int missedTurns = 0;
    TableExecutor::TimerId graceTimer = 0;
    TableExecutor::TimerId turnTimer = 0;
    int64_t undecodable = 0;  // packets from this seat that did not decode
    int64_t held = 0;         // chips put down in the running round and not yet bet
  };

  static bool valid(int seat) { return seat >= 0 && seat < kSeats; }
  int seatOf(const TablePeer* peer) const;
  int seatOfUser(int64_t userId) const;
  int freeSeat() const;
  int humans() const;
  int occupants() const;
  // Occupants connected now (bots always are); only the humans among them when humansOnly.
  int present(bool humansOnly) const;

  void handle(int seat, const MessagePacket& packet);
  void sendControl(int seat, MessagePacket& packet);
  void deliver(int seat, const std::shared_ptr<const std::string>& bytes, const MessagePacket& packet);
  MessagePacket resetPacket() const;
  MessagePacket seatingPacket(int seat) const;
  void sendSeating(int newcomer);

  int sit(SeatInfo info, std::shared_ptr<TablePeer> peer, std::unique_ptr<BotStrategy> bot, bool roundOver = false);
  void vacate(int seat);
  void fillWithBots();
  void dismissBots();
  void botMove(int seat, const MessagePacket& received);

  // Between rounds: bots come or go by the humans present, and the round clock is armed.
  void rebalance();
  void armRoundClock();
  void startRound();
  void stopTimer(TableExecutor::TimerId& timer);
  // The running round's ledger entry of a seat, with the change told to whoever keeps the table.
  void book(int seat, int64_t bet, int64_t win);
  // Whether the seat's player is leaving it now (the dealer's playerLeft runs).
  bool isLeaving(int seat) const;

  TableInfo info_;
  const GameRules& rules_;
  const TableSettings& settings_;
  std::shared_ptr<TableExecutor> executor_;
  Events events_;
  std::unique_ptr<TableDealer> dealer_;
  std::array<Seat, kSeats> seats_;
  std::optional<RoundRandom> round_;
  RoundRandom idle_{RoundRandom::Seed{}};         // what random() gives outside a round (a dealer's mistake)
  std::map<int64_t, RoundRecord::Entry> ledger_;  // the running round's bets and wins by account
  struct Leaver {
    int seat;
    int64_t userId;
    bool bot;
  };
  std::optional<Leaver> leaving_;  // during the dealer's playerLeft
  bool rebalancing_ = false;
  TableExecutor::TimerId roundClock_ = 0;
  std::unordered_map<int, TableExecutor::TimerId> dealerTimers_;
  std::atomic<int> humanSeats_{0};
  int64_t nextBotId_ = -1;
  size_t nextBotName_ = 0;
  std::minstd_rand thinkRandom_;
};

}  // namespace quorvin::server::tables
