#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace quorvin::load {

enum class Game { Teenpatti, Rummy, Roulette };
inline constexpr std::array<Game, 3> kGames = {Game::Teenpatti, Game::Rummy, Game::Roulette};
const char* gameName(Game game);

// What the whole floor measured, shared by every player (any thread).
class LoadStats {
 public:
  struct Percentiles {
    size_t samples = 0;
    double p50 = 0, p99 = 0, max = 0;  // milliseconds
  };

  // The time from a player's action to his copy (or another seat's copy) of its broadcast.
  void latency(Game game, int64_t nanos);
  Percentiles percentiles(Game game) const;
  Percentiles percentilesOfAll() const;

  std::atomic<int64_t> actions{0};     // moves sent
  std::atomic<int64_t> unanswered{0};  // moves whose broadcast never came
  std::atomic<int64_t> refused{0};     // moves the dealer answered with the turn again
  std::atomic<int64_t> chatSent{0};
  std::atomic<int64_t> chatReceived{0};
  std::atomic<int64_t> chatMissing{0};     // numbered lines a table-mate never heard
  std::atomic<int64_t> rounds{0};          // ROUND_OVER, counted at every player
  std::atomic<int64_t> chipMismatches{0};  // the table's chip count differs from the packets'
  std::atomic<int64_t> dropped{0};         // connections the server ended unasked
  std::atomic<int64_t> kicked{0};          // sent away holding enough chips
  std::atomic<int64_t> broke{0};           // sent away for too few chips
  std::atomic<int64_t> leftMidRound{0};    // players the drain's limit sent away before a round ended

 private:
  mutable std::mutex mutex_;
  std::array<std::vector<int64_t>, kGames.size()> latencies_;
};

}  // namespace quorvin::load
