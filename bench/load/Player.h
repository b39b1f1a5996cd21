#pragma once

#include "bench/load/LoadStats.h"
#include "bench/load/TableConnection.h"

#include <boost/asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>

namespace quorvin::load {

// Where a player sits down: the search arguments of one table of the run.
struct Seating {
  Game game = Game::Teenpatti;
  int variant = 0;
  int64_t stake = 0;
  int64_t minimumChips = 0;  // the table sends away a player holding less when a round starts
};

// One scripted player: a guest account, a seat found through the table search, and the table
// protocol's common part (seating, chat, rounds, leaving). The game's moves are the subclass's; it
// reports the chips its packets move, so that the account can be reconciled at the end. Everything
// after join() runs on the connection's strand.
class Player {
 public:
  struct Wallet {
    int64_t userId = 0;
    std::string secret;
    int64_t txnId = 0;
    int64_t startCoins = 0;  // the account's coins before the first seat
    int64_t net = 0;         // what the packets credited less what they debited
  };

  Player(boost::asio::io_context& io, LoadStats& stats, Seating seating, boost::asio::ip::address source, uint64_t seed,
         double thinkSeconds);
  virtual ~Player() = default;
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Blocking: a guest login, a top-up of `topUp` coins by a wallet sync, the table search, the
  // WebSocket. Empty when seated, else what failed.
  std::string join(uint16_t port, int64_t topUp);
  // Reads the table from now on; numbered chat lines every `chatSeconds`.
  void play(double chatSeconds);
  // Stops chatting, and leaves at the next end of a round or when `limit` has passed.
  void drain(std::chrono::milliseconds limit);
  bool gone() const { return gone_.load(); }
  // Only once the player is gone.
  const Wallet& wallet() const { return wallet_; }
  void setTxnId(int64_t txnId) { wallet_.txnId = txnId; }
  // Chat: the lines this player sent, and the last number it heard from each sender (by user id).
  int64_t chatSent() const { return chatSequence_; }
  const std::unordered_map<std::string, int64_t>& chatHeard() const { return lastChatFrom_; }
  // Whether it stayed until the drain sent it away between rounds.
  bool stayedToTheEnd() const { return stayed_; }
  // The table's key in the join address ("teenpatti/12").
  const std::string& tableKey() const { return tableKey_; }
  Game game() const { return seating_.game; }

 protected:
  virtual void onGame(const MessagePacket& packet) = 0;

  // A move whose broadcast carries `echo` (the game's command number) back to this player.
  void act(const MessagePacket& packet, int echo);
  // Sent without an echo to wait for (the broadcast reaches the other seats only).
  void send(const MessagePacket& packet);
  // The broadcast of this player's oldest waiting move, with its command.
  void echoed(int command);
  // The turn came back while a move waited: the dealer refused it.
  void turnAgain();
  bool waiting() const { return !pending_.empty(); }
  // Chips the packets moved for this seat (negative: a debit).
  void settle(int64_t chips);
  // The table's own count of this seat's chips after a settlement, compared with the packets'.
  void checkChips(int64_t tableChips);
  // Runs `move` after a think time (0.5 to 1.5 times the mean).
  void think(std::function<void()> move);

  // The run is over: the player wants to leave once his round ends.
  bool draining() const { return draining_; }
  int seat() const { return seat_; }
  int64_t chips() const { return chips_; }
  int64_t nowNanos() const;
  std::mt19937_64& random() { return random_; }
  LoadStats& stats() { return stats_; }
  TableConnection& connection() { return connection_; }

 private:
  void onPacket(const MessagePacket& packet);
  void onControl(const com::quorvinlabs::ControlPacket& control);
  void onChat(const std::string& line);
  void onClosed(const std::string& why);
  void chatLater();
  void leave();

  struct Pending {
    int echo;
    int64_t sentNanos;
  };

  LoadStats& stats_;
  Seating seating_;
  TableConnection connection_;
  boost::asio::steady_timer chatTimer_;
  boost::asio::steady_timer drainTimer_;
  std::mt19937_64 random_;
  double thinkSeconds_;
  double chatSeconds_ = 0;
  Wallet wallet_;
  std::string url_;
  std::string tableKey_;
  int seat_ = -1;
  int64_t chips_ = 0;
  int64_t chatSequence_ = 0;
  std::unordered_map<std::string, int64_t> lastChatFrom_;  // sender's user id -> his last line
  std::deque<Pending> pending_;
  bool draining_ = false;
  bool leaving_ = false;
  bool stayed_ = false;
  std::atomic<bool> gone_{false};
};

}  // namespace quorvin::load
