/*
 * Serves two kinds of ranking from one interface: the coins board is read live from the accounts,
 * while the posted boards sum scores per week, account and board. Both build the packet in the
 * same way, with up to fifty top rows and then the asking player's own row if it was not among
 * them. The week number derived from the passed time selects the rows that add() writes and top()
 * reads, so both need the same clock in seconds. Database work runs under the mutex, which the two
 * private helpers expect to be held already.
 */
#include "server/stores/LeaderboardStore.h"

#include "com/quorvinlabs/leaderboard.pb.h"

#include <array>
#include <limits>

namespace quorvin::server {
namespace {

constexpr std::array<std::string_view, 4> kPostedBoards = {"teenpatti_hands", "rummy_point_won", "rummy_pool_won",
                                                           "rummy_games_won"};
constexpr int64_t kWeek = 7 * 24 * 3600;
// 1970-01-01 was a Thursday; weeks here start on Monday 00:00 UTC, four days later.
constexpr int64_t kFirstMonday = 4 * 24 * 3600;

void addEntry(com::quorvinlabs::LeaderboardPacket& packet, int64_t userId, const std::string& name,
              const std::string& picture, int64_t rank, int64_t score) {
  auto* entry = packet.add_entry();
  entry->set_user_id(static_cast<uint64_t>(userId));
  entry->set_user_name(name);
  entry->set_user_picture(picture);
  entry->set_rank(static_cast<int32_t>(rank));
  entry->set_score(static_cast<uint64_t>(score));
}

}  // namespace

// The list queries break ties by lower id, and the two rank queries count rows with that same
// rule. Change them together, or a player's own rank will disagree with the list.
LeaderboardStore::LeaderboardStore(Database& db)
    : db_(db),
      accountExists_(db.prepare("SELECT 1 FROM accounts WHERE id = ?1")),
      addScore_(db.prepare("INSERT INTO scores (board, period, user_id, score) VALUES (?1, ?2, ?3, ?4)"
                           " ON CONFLICT (board, period, user_id) DO UPDATE SET score = score + excluded.score")),
      readScore_(db.prepare("SELECT score FROM scores WHERE board = ?1 AND period = ?2 AND user_id = ?3")),
      topCoins_(
          db.prepare("SELECT id, name, avatar, coins FROM accounts WHERE coins > 0 ORDER BY coins DESC, id LIMIT ?1")),
      ownCoins_(db.prepare("SELECT name, avatar, coins FROM accounts WHERE id = ?1 AND coins > 0")),
      rankCoins_(db.prepare("SELECT COUNT(*) FROM accounts WHERE coins > ?1 OR (coins = ?1 AND id < ?2)")),
      topScores_(
          db.prepare("SELECT s.user_id, a.name, a.avatar, s.score FROM scores s JOIN accounts a ON a.id = s.user_id"
                     " WHERE s.board = ?1 AND s.period = ?2 ORDER BY s.score DESC, s.user_id LIMIT ?3")),
      ownScore_(db.prepare("SELECT a.name, a.avatar, s.score FROM scores s JOIN accounts a ON a.id = s.user_id"
                           " WHERE s.board = ?1 AND s.period = ?2 AND s.user_id = ?3")),
      rankScore_(db.prepare("SELECT COUNT(*) FROM scores WHERE board = ?1 AND period = ?2 AND (score > ?3 OR (score = "
                            "?3 AND user_id < ?4))")) {}

bool LeaderboardStore::isPostedBoard(std::string_view board) {
  for (auto name : kPostedBoards) {
    if (name == board) return true;
  }
  return false;
}

bool LeaderboardStore::isKnownBoard(std::string_view board) {
  return board == kCoinsBoard || isPostedBoard(board);
}

// Rounds down for times before the first Monday too, where plain division would round towards
// zero. For now = 0, since is -345600 and the result is -950399 / 604800 = -1; now = 345600 gives
// week 0 and now = 950400 gives week 1.
int64_t LeaderboardStore::period(int64_t now) {
  int64_t since = now - kFirstMonday;
  return since >= 0 ? since / kWeek : (since - kWeek + 1) / kWeek;
}

// Rounds up, so the last second of a week still shows 1 minute. At the very start of a week it
// gives 10080, the full seven days.
int32_t LeaderboardStore::minutesRemaining(int64_t now) {
  int64_t end = kFirstMonday + (period(now) + 1) * kWeek;
  return static_cast<int32_t>((end - now + 59) / 60);
}

// The board name is not checked here, so the caller has to do that with isPostedBoard(). The
// account must exist because the board queries join accounts, and a score without one would not be
// listed.
LeaderboardStore::AddStatus LeaderboardStore::add(std::string_view board, int64_t userId, int64_t score, int64_t now) {
  std::lock_guard lock(db_.mutex());
  accountExists_.bind(1, userId);
  bool exists = accountExists_.step();
  accountExists_.reset();
  if (!exists) return AddStatus::UnknownAccount;
  int64_t current = 0;
  readScore_.bind(1, board).bind(2, period(now)).bind(3, userId);
  if (readScore_.step()) current = readScore_.integer(0);
  readScore_.reset();
  // Checks the sum before writing, since SQLite turns an overflowing integer addition into a
  // floating-point value. A stored score at the int64 maximum plus 1 returns OutOfRange and leaves
  // the row as it was.
  int64_t sum = 0;
  if (__builtin_add_overflow(current, score, &sum)) return AddStatus::OutOfRange;
  // Binds the score and not the sum, because the upsert does the adding itself. With 40 stored and
  // 5 posted the row becomes 45; binding the sum would make it 85.
  return addScore_.bind(1, board).bind(2, period(now)).bind(3, userId).bind(4, score).run() ? AddStatus::Ok
                                                                                            : AddStatus::Failed;
}

std::optional<com::quorvinlabs::LeaderboardPacket> LeaderboardStore::top(std::string_view board, int64_t userId,
                                                                         int64_t now) {
  if (!isKnownBoard(board)) return std::nullopt;
  com::quorvinlabs::LeaderboardPacket packet;
  packet.set_board_name(std::string(board));
  packet.set_minutes_remaining(minutesRemaining(now));
  std::lock_guard lock(db_.mutex());
  if (board == kCoinsBoard) {
    topByCoins(packet, userId);
  } else {
    topByScore(packet, board, userId, now);
  }
  return packet;
}

// Needs the mutex held by the caller. Ranks are simply positions in the sorted list, so accounts
// with equal coins get different ranks.
void LeaderboardStore::topByCoins(com::quorvinlabs::LeaderboardPacket& packet, int64_t userId) {
  bool listed = false;
  topCoins_.bind(1, static_cast<int64_t>(kTopEntries));
  for (int64_t rank = 1; topCoins_.step(); ++rank) {
    int64_t id = topCoins_.integer(0);
    listed = listed || id == userId;
    addEntry(packet, id, topCoins_.text(1), topCoins_.text(2), rank, topCoins_.integer(3));
  }
  topCoins_.reset();
  if (listed) return;
  // An account that does not exist or has no coins yields no row here, so the packet then ends
  // with the top list.
  ownCoins_.bind(1, userId);
  if (ownCoins_.step()) {
    int64_t coins = ownCoins_.integer(2);
    // Counts the accounts sorted ahead of this one. If 60 accounts have more coins and two with
    // lower ids have the same amount, ahead is 62 and the rank is 63. The outer statement stays
    // open meanwhile, as the name and picture are still to be read from it.
    rankCoins_.bind(1, coins).bind(2, userId);
    int64_t ahead = rankCoins_.step() ? rankCoins_.integer(0) : 0;
    rankCoins_.reset();
    addEntry(packet, userId, ownCoins_.text(0), ownCoins_.text(1), ahead + 1, coins);
  }
  ownCoins_.reset();
}

// Works like topByCoins(), but on one board and the current week only. There is no lower limit on
// the score, so a stored score of 0 is listed as well.
void LeaderboardStore::topByScore(com::quorvinlabs::LeaderboardPacket& packet, std::string_view board, int64_t userId,
                                  int64_t now) {
  int64_t week = period(now);
  bool listed = false;
  topScores_.bind(1, board).bind(2, week).bind(3, static_cast<int64_t>(kTopEntries));
  for (int64_t rank = 1; topScores_.step(); ++rank) {
    int64_t id = topScores_.integer(0);
    listed = listed || id == userId;
    addEntry(packet, id, topScores_.text(1), topScores_.text(2), rank, topScores_.integer(3));
  }
  topScores_.reset();
  if (listed) return;
  ownScore_.bind(1, board).bind(2, week).bind(3, userId);
  if (ownScore_.step()) {
    int64_t score = ownScore_.integer(2);
    rankScore_.bind(1, board).bind(2, week).bind(3, score).bind(4, userId);
    int64_t ahead = rankScore_.step() ? rankScore_.integer(0) : 0;
    rankScore_.reset();
    addEntry(packet, userId, ownScore_.text(0), ownScore_.text(1), ahead + 1, score);
  }
  ownScore_.reset();
}

}  // namespace quorvin::server
