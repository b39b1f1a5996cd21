#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "com/quorvinlabs/messages.pb.h"
#include "server/tables/teenpatti/Card.h"
#include "server/tables/teenpatti/Deck.h"
#include "server/tables/teenpatti/HandEvaluator.h"
#include "server/tables/teenpatti/Variant.h"

namespace quorvin::server::teenpatti {

// One round of Teen Patti at a table, from the boot to the result, as plain logic: the caller
// feeds it the players' packets, their departures and the passing of its deadline, and sends
// what it asks to send. Time is the caller's clock in seconds. docs/teenpatti.md states the rules.
//
// Seats are the table's 0..4; turns go up the seat numbers from the dealer's left. Chips are what
// each player brought to the round; the round never lets a player stake more than that.
class Round {
 public:
  static constexpr int kEveryone = -1;

  struct Rules {
    Variant variant = Variant::Classic;
    uint64_t boot = 100;
    uint64_t potLimit = 1024 * 100;  // reaching it forces a show among everyone left
    int turnSeconds = 20;            // a turn, and the answer to a sideshow
    double dealSeconds = 2;          // from the boot to the first turn
    double sideshowSeconds = 3;      // from a sideshow's result to the next turn
    bool betUsingSlider = false;
  };

  struct Entrant {
    int seat = 0;
    uint64_t chips = 0;  // a player with less than the boot sits the round out
  };

  struct Outgoing {
    int seat = kEveryone;  // one seat, or everyone at the table
    com::quorvinlabs::TeenpattiPacket packet;
  };
  using Outbox = std::vector<Outgoing>;

  // What a seat put into the pot and took out of it.
  struct Settlement {
    int seat = 0;
    uint64_t staked = 0;
    uint64_t won = 0;
  };

  // Two players who can pay the boot make a round.
  static bool canStart(const Rules& rules, const std::vector<Entrant>& seated);

  Round(const Rules& rules, const std::vector<Entrant>& seated, int dealer);

  // Takes the boot, deals from the deck (the Hukam card first, in Hukam), and tells every seat:
  // NEW_ROUND to all, HAND to each player alone. False, and nothing sent, when the deck runs short.
  [[nodiscard]] bool start(Deck deck, double now, Outbox& out);
  // A packet from a seat. A refused one changes nothing and returns why; if it came from the
  // player whose turn it is, that player is told the turn again.
  std::optional<std::string> act(int seat, const com::quorvinlabs::TeenpattiPacket& packet, double now,
                                 Outbox& out);
  // The clock reached deadline(): the first turn after the deal, a timed-out turn (the player packs),
  // an unanswered sideshow (declined), the turn after a sideshow's result.
  void expire(double now, Outbox& out);
  // The player at `seat` left the table: he packs, whatever the moment.
  void leave(int seat, double now, Outbox& out);
  // What a player who sits down during the round is told: the round in progress and the turn, and
  // his own cards when he plays in it (a player who comes back to his seat).
  void describe(int seat, double now, Outbox& out) const;

  double deadline() const { return deadline_; }
  bool over() const { return phase_ == Phase::Over; }
  std::vector<Settlement> settlements() const;

  // For bots and tests.
  bool isPlaying(int seat) const;
  bool isTurn(int seat) const;
  // The seat whose turn runs, or -1 (between turns, during a sideshow, before the first turn).
  int turnSeat() const;
  bool hasSeen(int seat) const;
  bool isAskedForSideshow(int seat) const;
  std::optional<Hand> hand(int seat) const;
  uint64_t chips(int seat) const;  // what the player still holds
  uint64_t stake() const { return stake_; }
  uint64_t pot() const { return pot_; }
  int remaining() const;
  bool showAllowed() const;
  bool sideshowAllowed() const;
  std::optional<Card> hukam() const { return hukam_; }
  const HandEvaluator& evaluator() const { return evaluator_; }
  const Rules& rules() const { return rules_; }
  // The chaal a blind or seen player may bet now: stake..2 x stake, or 2 x stake..4 x stake.
  uint64_t lowestChaal(int seat) const;
  uint64_t highestChaal(int seat) const;

 private:
  enum class Phase { Waiting, Dealing, Betting, Sideshow, AfterSideshow, Over };

  struct Player {
    int seat = 0;
    uint64_t chips = 0;
    uint64_t staked = 0;
    uint64_t won = 0;
    Hand hand{};
    bool seen = false;
    bool folded = false;
    bool allIn = false;
    uint64_t potCap = 0;  // an all-in player plays for the pot as it stood after his last chips
  };

  using Command = com::quorvinlabs::TeenpattiPacket::Command;

  Player* find(int seat);
  const Player* find(int seat) const;
  int indexOf(int seat) const;
  int nextActive(int from) const;
  int previousRemaining(int from) const;
  int activeCount() const;
  uint64_t pay(Player& player, uint64_t amount);

  std::optional<std::string> checkTurn(const Player* player) const;
  std::optional<std::string> bet(Player& player, Command command, uint64_t amount, double now, Outbox& out);
  std::optional<std::string> askShow(Player& player, uint64_t amount, double now, Outbox& out);
  std::optional<std::string> askSideshow(Player& player, uint64_t amount, double now, Outbox& out);
  std::optional<std::string> answerSideshow(Player& player, bool accept, double now, Outbox& out);
  void fold(Player& player, double now, Outbox& out);
  void sendTurn(int seat, double now, Outbox& out) const;
  void passTurn(double now, Outbox& out);
  void beginTurn(int index, double now, Outbox& out);
  void showdown(int asker, Outbox& out);
  void awardLayer(uint64_t amount, std::vector<int> eligible, int asker);
  void settleUncontested(Outbox& out);
  void finish();
  uint64_t showCost(const Player& player) const;
  void addStatus(com::quorvinlabs::TeenpattiPacket& packet) const;

  Rules rules_;
  HandEvaluator evaluator_;
  std::vector<Player> players_;  // those who paid the boot, by seat
  std::vector<int> sittingOut_;  // seated with less than the boot
  int dealer_ = 0;
  Phase phase_ = Phase::Waiting;
  int turn_ = -1;  // index in players_
  double turnStart_ = 0;
  double deadline_ = std::numeric_limits<double>::infinity();
  uint64_t stake_ = 0;
  uint64_t pot_ = 0;
  std::optional<Card> hukam_;
  int asker_ = -1;  // the sideshow under way: who asked whom (indices in players_)
  int asked_ = -1;
};

}  // namespace quorvin::server::teenpatti
