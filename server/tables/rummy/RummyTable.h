#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "com/quorvinlabs/messages.pb.h"
#include "server/tables/rummy/RummyDeal.h"
#include "server/tables/rummy/RummyJudge.h"

// A packet for one seat, or for every seat.
struct RummyOutgoing {
  static constexpr int kEveryone = -1;
  int seat = kEveryone;
  com::quorvinlabs::MessagePacket packet;
};

// A change of a seated player's coins that the table decided; the table server applies it to the
// player's wallet. The table keeps its own count of each player's coins in step.
struct RummyCoins {
  int seat = 0;
  int64_t coins = 0;
};

// One Rummy table of five seats, points or pool (docs/rummy.md): it deals, runs the turns and their
// clocks, judges declarations, scores and settles each hand, plays for its bots, and refuses any
// move the rules do not allow (logged, nothing changed). Plain code on an explicit clock: the table
// server feeds it seats, packets and the time, and sends what it queues.
class RummyTable {
 public:
  static constexpr int kSeats = 5;
  static constexpr size_t kMaxHandText = 128;

  struct Config {
    com::quorvinlabs::RummyGameType type = com::quorvinlabs::RUMMY_POINTS;
    int pointValue = 10;   // coins per point on a points table
    int64_t buyIn = 1000;  // what joining a pool game costs
    int turnSeconds = 30;
    int extraSeconds = 15;    // once a hand, when a turn runs out
    int declareSeconds = 45;  // to arrange and send the declared hand
    int startSeconds = 5;     // from enough players to the deal
    int resultSeconds = 10;   // results shown before the next deal
    double botSeconds = 1.5;  // a bot's thinking time
    // True: the table deals by itself once two players can play, startSeconds later. False: a
    // table server with its own round clock deals with startHand() and hears handOver().
    bool selfStarting = true;
  };

  enum class Phase { Waiting, Starting, Turns, Declaring, EveryoneDeclaring, Results };

  // Deals from a Mersenne Twister seeded with `seed`, unless setRandom() gives another source.
  RummyTable(const Config& config, uint64_t seed);
  void setRandom(RummyDeal::Below below) { below_ = std::move(below); }
  // What the current hand's draws dealt: the shuffled shoe, the cut card and each seat's cards.
  std::string dealRecord() const;

  const Config& config() const { return config_; }
  int poolLimit() const;
  // The coins a points table asks a player to hold: 80 points.
  int64_t minimumChips() const;

  // Seats a player holding `chips` coins; false for a taken or unknown seat.
  bool sit(int seat, int64_t chips, bool bot, double now);
  // A leaving player drops a hand in progress (a declaring one declares wrong); on a pool table he
  // is out of the game.
  void leave(int seat, double now);
  void onPacket(int seat, const com::quorvinlabs::RummyPacket& packet, double now);
  void advance(double now);
  std::optional<double> nextDeadline() const;
  // Deals a hand now if two players or more can play; false otherwise.
  bool startHand(double now);
  // True once after each hand's results have been shown (the table is waiting again).
  bool takeHandOver() { return std::exchange(handOver_, false); }
  // A player away (his connection gone, his seat kept) is not dealt in, nor joins a new pool game.
  void setAway(int seat, bool away) {
    if (valid(seat)) seats_[seat].away = away;
  }
  // The players who can be dealt into the next hand.
  bool canPlay(int seat) const { return valid(seat) && canPlay(seats_[seat]); }
  // What a player who joins or comes back sees of the hand in progress: the deal, his cards, the turn.
  void sendStateTo(int seat, double now);

  std::vector<RummyOutgoing> takeOutgoing();
  std::vector<RummyCoins> takeCoins();

  Phase phase() const { return phase_; }
  int turnSeat() const { return turnSeat_; }
  bool isSeated(int seat) const { return valid(seat) && seats_[seat].occupied; }
  const RummyCards& handOf(int seat) const { return seats_[seat].hand; }
  int poolPoints(int seat) const { return seats_[seat].poolPoints; }
  int64_t chips(int seat) const { return seats_[seat].chips; }
  std::optional<RummyCard> pileTop() const;
  const RummyJudge& judge() const { return judge_; }

 private:
  enum class InHand { Out, Playing, Dropped, Wrong, Declared, Won };

  struct Seat {
    bool occupied = false;
    bool bot = false;
    bool away = false;
    int64_t chips = 0;
    bool inPool = false;
    bool busted = false;
    int poolPoints = 0;
    InHand state = InHand::Out;
    RummyCards hand;
    bool drewThisTurn = false;
    bool everDrew = false;
    bool extraUsed = false;
    int missedTurns = 0;
    int points = 0;         // this hand
    bool charged = false;   // this hand's coins already taken
    int64_t paid = 0;       // coins this hand cost him
    bool mustShow = false;  // everyone declares and he has not yet
  };

  static bool valid(int seat) { return seat >= 0 && seat < kSeats; }
  bool isPool() const { return config_.type != com::quorvinlabs::RUMMY_POINTS; }
  bool canPlay(const Seat& seat) const;
  int countIn(InHand state) const;
  int nextPlaying(int after) const;
  void refuse(int seat, const char* why) const;

  void maybeStart(double now);
  void deal(double now);
  void startTurn(int seat, double now);
  void sendTurn(int seat, double now, int to);
  void turnTimedOut(double now);
  void endTurn(int seat, double now);

  void drawDeck(int seat);
  void drawPile(int seat);
  void discard(int seat, const std::string& code, double now);
  void finish(int seat, const std::string& code, double now);
  void show(int seat, const std::string& hand, double now);
  void drop(int seat, double now);
  void wrongDeclaration(int seat, bool withHand, const RummyGroups& groups, const RummyJudge::Verdict& verdict,
                        double now);
  void loserShows(int seat, const RummyGroups& groups, double now);
  void afterPlayerOut(int seat, bool wasTurn, double now);
  void chargeHand(int seat, int points);
  // No card left to draw: the players still in the hand are counted on their best arrangements.
  void decideOnCards(int next, double now);
  void finishHand(int winner, double now);
  void finishPoolGame();
  void endPoolGameIfOver();
  void botAct(double now);

  com::quorvinlabs::RummyPacket& queue(int to, com::quorvinlabs::RummyPacket::Command command);
  com::quorvinlabs::ControlPacket& queueControl(int to, com::quorvinlabs::ControlPacket::Command command);
  void addNewRound(int to);
  void fillScoreFields(com::quorvinlabs::RummyPacket& packet, const Seat& seat) const;

  Config config_;
  std::mt19937_64 random_;
  RummyDeal::Below below_;
  std::array<Seat, kSeats> seats_{};
  std::array<RummyCards, kSeats> dealt_{};
  Phase phase_ = Phase::Waiting;
  std::optional<RummyDeal> deal_;
  RummyJudge judge_{1};
  int dealer_ = -1;
  int turnSeat_ = -1;
  int declarer_ = -1;
  double phaseStarted_ = 0;
  double phaseSeconds_ = 0;
  std::optional<double> botAt_;
  int64_t handPot_ = 0;
  int rounds_ = 0;
  bool poolRunning_ = false;
  int64_t poolLeftovers_ = 0;  // buy-ins of pool players who left
  bool handOver_ = false;
  std::vector<RummyOutgoing> outgoing_;
  std::vector<RummyCoins> coins_;
};
