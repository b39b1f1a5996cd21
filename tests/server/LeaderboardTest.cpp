/*
 * Creates guest accounts on a test server, changes their balances or posts scores for them, and
 * reads the boards back as protobuf packets. One board ranks current balances, the other adds up
 * posted scores within a week. Time comes from the fixture's now_, so the tests cross a week's end
 * by moving that value instead of waiting.
 */
#include "ServerTestSupport.h"

#include "com/quorvinlabs/leaderboard.pb.h"
#include "server/stores/LeaderboardStore.h"

namespace quorvin::server::test {
namespace {

using com::quorvinlabs::LeaderboardPacket;

class LeaderboardTest : public ServerFixture {
 protected:
  // The user id tells the server whose own row to add when that player is below the top entries.
  LeaderboardPacket top(const std::string& board, int64_t userId) {
    auto answer = get("/leaderboard/top?name=" + board + "&userid=" + std::to_string(userId));
    EXPECT_EQ(answer.status, 200);
    LeaderboardPacket packet;
    EXPECT_TRUE(packet.ParseFromString(answer.body));
    return packet;
  }
};

TEST_F(LeaderboardTest, MostChipsRanksTheAccountsByTheirBalance) {
  Account poor = guest();
  Account rich = guest("&old_coins=900000");
  Account middle = guest("&old_coins=50000");
  Account broke = guest();
  // Takes away the whole starting balance, so this account should drop off the board.
  ASSERT_EQ(sync(broke, broke.txnId, -10000).status, 200);
  // Moves the balance from 50000 to 50001, which shows that the board follows later syncs and not
  // just the coins an account began with.
  ASSERT_EQ(sync(middle, middle.txnId, 1).status, 200);

  LeaderboardPacket packet = top("slots_mc", poor.userId);
  EXPECT_EQ(packet.board_name(), "slots_mc");
  ASSERT_EQ(packet.entry_size(), 3);  // an empty wallet is not ranked
  EXPECT_EQ(packet.entry(0).user_id(), static_cast<uint64_t>(rich.userId));
  EXPECT_EQ(packet.entry(0).score(), 900000u);
  EXPECT_EQ(packet.entry(0).user_name(), "Guest");
  EXPECT_FALSE(packet.entry(0).user_picture().empty());
  EXPECT_EQ(packet.entry(1).score(), 50001u);
  EXPECT_EQ(packet.entry(2).user_id(), static_cast<uint64_t>(poor.userId));
  // Ranks count from 1, while the entries are indexed from 0.
  for (int i = 0; i < packet.entry_size(); ++i) EXPECT_EQ(packet.entry(i).rank(), i + 1);
}

TEST_F(LeaderboardTest, APlayerBelowTheTopFindsTheirOwnRowAfterIt) {
  // Fills the top with balances that are all different and far above 500. If kTopEntries were 3,
  // they would be 100000 to 100002, and the best would be 100000 + 3 - 1.
  for (int i = 0; i < LeaderboardStore::kTopEntries; ++i) guest("&old_coins=" + std::to_string(100000 + i));
  Account me = guest("&old_coins=500");
  LeaderboardPacket packet = top("slots_mc", me.userId);
  ASSERT_EQ(packet.entry_size(), LeaderboardStore::kTopEntries + 1);
  EXPECT_EQ(packet.entry(0).score(), 100000u + LeaderboardStore::kTopEntries - 1);
  const auto& own = packet.entry(LeaderboardStore::kTopEntries);
  EXPECT_EQ(own.user_id(), static_cast<uint64_t>(me.userId));
  EXPECT_EQ(own.rank(), LeaderboardStore::kTopEntries + 1);
}

TEST_F(LeaderboardTest, PostedScoresAddUpPerWeekAndTheBoardTellsTheMinutesLeft) {
  Account a = guest();
  Account b = guest();
  auto add = [&](const Account& who, int score) {
    return post("/leaderboard/add", "name=teenpatti_hands&userid=" + std::to_string(who.userId) +
                                        "&score=" + std::to_string(score) + "&secret=" + who.secret);
  };
  EXPECT_EQ(add(a, 1).status, 200);
  EXPECT_EQ(add(b, 1).status, 200);
  EXPECT_EQ(add(b, 1).status, 200);
  LeaderboardPacket packet = top("teenpatti_hands", a.userId);
  ASSERT_EQ(packet.entry_size(), 2);
  EXPECT_EQ(packet.entry(0).user_id(), static_cast<uint64_t>(b.userId));
  EXPECT_EQ(packet.entry(0).score(), 2u);
  EXPECT_EQ(packet.entry(1).score(), 1u);
  // Thursday 00:00 UTC: four days to Monday.
  EXPECT_EQ(packet.minutes_remaining(), 4 * 24 * 60);

  // Leaves 90 seconds of the week, which the board reports as 2 minutes: a started minute counts
  // as a full one.
  now_ += 4 * 24 * 3600 - 90;  // Sunday 23:58:30
  EXPECT_EQ(top("teenpatti_hands", a.userId).minutes_remaining(), 2);
  now_ += 90;  // Monday: a new week
  // The scores posted before Monday no longer count, so the board starts empty.
  EXPECT_EQ(top("teenpatti_hands", a.userId).entry_size(), 0);
  // The balance board reports the same weekly countdown, here a full week of 10080 minutes.
  EXPECT_EQ(top("slots_mc", a.userId).minutes_remaining(), 7 * 24 * 60);
}

}  // namespace
}  // namespace quorvin::server::test
