#pragma once

#include "server/db/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace com::quorvinlabs {
class LeaderboardPacket;
}

namespace quorvin::server {

// The boards: "slots_mc" ranks the accounts by their coins; the others add up the scores the
// devices post, per week (a board closes on Monday 00:00 UTC and the next week starts empty).
class LeaderboardStore {
 public:
  explicit LeaderboardStore(Database& db);

  static constexpr const char* kCoinsBoard = "slots_mc";
  static constexpr int kTopEntries = 50;

  static bool isPostedBoard(std::string_view board);
  static bool isKnownBoard(std::string_view board);
  // Week number since the epoch and minutes until that week ends.
  static int64_t period(int64_t now);
  static int32_t minutesRemaining(int64_t now);

  enum class AddStatus { Ok, UnknownAccount, OutOfRange, Failed };
  AddStatus add(std::string_view board, int64_t userId, int64_t score, int64_t now);

  // The top entries of the board; the asking player's own row follows them when it is not among them.
  std::optional<com::quorvinlabs::LeaderboardPacket> top(std::string_view board, int64_t userId, int64_t now);

 private:
  void topByCoins(com::quorvinlabs::LeaderboardPacket& packet, int64_t userId);
  void topByScore(com::quorvinlabs::LeaderboardPacket& packet, std::string_view board, int64_t userId, int64_t now);

  Database& db_;
  Statement accountExists_;
  Statement addScore_;
  Statement readScore_;
  Statement topCoins_;
  Statement ownCoins_;
  Statement rankCoins_;
  Statement topScores_;
  Statement ownScore_;
  Statement rankScore_;
};

}  // namespace quorvin::server
