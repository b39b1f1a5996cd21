#pragma once

// The one interface between the table framework and a game. A game gives a GameRules (its name,
// its variants, how to make its dealer and its bots); the framework seats players and bots, runs
// the round clock and the timers, relays chat, and calls the dealer for everything the game
// decides. Every call into a dealer or a bot strategy runs on its table's executor, one at a time,
// so a dealer keeps plain members and never locks.

#include "com/quorvinlabs/messages.pb.h"
#include "server/tables/RoundRandom.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvin::server::tables {

using com::quorvinlabs::MessagePacket;

inline constexpr int kSeats = 5;  // seats 0 .. 4

// Which field of the RESET packet carries the table's variant.
enum class VariantField { Teenpatti, Rummy, Roulette };

struct TableInfo {
  std::string game;   // "teenpatti", "rummy", "roulette"
  int variant = 0;    // the game's type enum value
  int64_t stake = 0;  // boot, point value or minimum bet: the findtable argument
  int64_t tableId = 0;
};

struct SeatInfo {
  int64_t userId = 0;  // bots have negative ids
  std::string name;
  std::string avatar;
  int64_t chips = 0;   // the balance read at seating, less the round's bets, plus its wins
  bool bot = false;
  bool connected = false;
  bool inRound = false;  // dealt into the running round (false: sitting out until the next one)
};

// What the table offers its dealer.
class DealerContext {
 public:
  virtual ~DealerContext() = default;

  virtual const TableInfo& table() const = 0;
  // The seat's occupant, or null when the seat is empty.
  virtual const SeatInfo* seat(int seat) const = 0;
  // Seats dealt into the running round, in seat order.
  virtual std::vector<int> roundSeats() const = 0;
  // What a game that times its own bots multiplies their think time by (TableSettings).
  virtual double botThinkScale() const { return 1; }
  // How long a game whose screens clear the table on ROUND_OVER keeps its result shown first.
  virtual double resultPause() const { return 0; }

  // Packets to one seat (dropped for an empty or disconnected seat) or to every occupied seat.
  virtual void sendTo(int seat, const MessagePacket& packet) = 0;
  virtual void sendToAll(const MessagePacket& packet) = 0;

  // Chips moving on the table: recorded in the round's ledger and on the seat's chips.
  virtual void bet(int seat, int64_t amount) = 0;
  virtual void win(int seat, int64_t amount) = 0;

  // Chips a seat has put down that the round has not taken yet (bets still open; the whole of them,
  // not a change). Nothing moves: they are kept so that a round cut short gives them back. bet()
  // takes from them.
  virtual void hold(int /*seat*/, int64_t /*amount*/) {}

  // A one-shot timer: timer(tag) after `seconds`; scheduling a tag again replaces it.
  virtual void schedule(int tag, double seconds) = 0;
  virtual void cancel(int tag) = 0;
  // The table's clock in seconds, from an arbitrary origin: the one the timers above count on.
  virtual double now() const = 0;
  // The turn timer of one seat: turnExpired(seat) after `seconds` unless endTurn(seat) comes first.
  // A seat that lets kMaxMissedTurns turns expire in a row is kicked.
  virtual void startTurn(int seat, double seconds) = 0;
  virtual void endTurn(int seat) = 0;

  // The running round's chance, fixed before the first card (valid from startRound to endRound):
  // every shuffle, draw and spin of the round comes from it. Its id goes in the round_id fields.
  virtual RoundRandom& random() = 0;
  // The round's results go out now, before the round ends (a game that shows them for a while):
  // from here its bets and wins stand even if the round is cut short. endRound implies it.
  virtual void settle() {}
  // Ends the round: ROUND_OVER goes to the table, the seed is revealed with `deal` (what the seed
  // dealt, as text a verifier can recompute) and the ledger is written. The next round starts on
  // the table's round clock.
  virtual void endRound(const std::string& deal) = 0;
  // The player at the seat gets a KICK and leaves the table.
  virtual void kick(int seat) = 0;
};

// A game's dealer: one per table, made when the table opens.
class TableDealer {
 public:
  virtual ~TableDealer() = default;
  // A round starts with the seats in roundSeats() (at least two); context.seed() is fresh.
  virtual void startRound() = 0;
  // A seat's packet (its game sub-message, or a control command the framework does not handle).
  virtual void playerAction(int seat, const MessagePacket& packet) = 0;
  // A timer from schedule(tag, ...), or a seat's turn timer that ran out.
  virtual void timer(int tag) = 0;
  virtual void turnExpired(int seat) = 0;
  // A player sat down (reconnected: came back to his seat), after the framework's seating packets.
  virtual void playerJoined(int seat, bool reconnected) = 0;
  // The seat is empty now (left, kicked, or gone past the grace period). During a round the dealer
  // settles what the seat leaves behind.
  virtual void playerLeft(int seat) = 0;
};

// How a bot plays: it sees every packet its seat is sent and may answer with an action, which
// reaches the dealer through playerAction after the table's think time, as a human's would.
class BotStrategy {
 public:
  virtual ~BotStrategy() = default;
  virtual std::optional<MessagePacket> react(int seat, const MessagePacket& received, const DealerContext& table) = 0;
};

struct GameRules {
  std::string name;
  int variants = 1;  // valid variants 0 .. variants - 1
  VariantField variantField = VariantField::Teenpatti;
  int64_t defaultStake = 100;
  // What a human must hold to be dealt in at a stake; below it he is kicked at the round's start.
  std::function<int64_t(int64_t stake)> minimumBalance;
  std::function<std::unique_ptr<TableDealer>(DealerContext&)> makeDealer;
  // Null: this game's tables get no bots.
  std::function<std::unique_ptr<BotStrategy>()> makeBot;
};

}  // namespace quorvin::server::tables
