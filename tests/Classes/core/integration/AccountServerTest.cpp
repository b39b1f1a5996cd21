/*
 * Drives the User singleton against a real server in the same process and compares three views of
 * one account: what the client reports, what its settings store holds and what the server has
 * saved. Logins and syncs run asynchronously, so each step starts a request and then pumps the
 * main-thread queue until an event count or the in-flight flag shows that it has ended. Coin
 * changes collect in the store under quorvin_coins until a sync hands them to the server, and most
 * tests follow that value.
 */
#include <gtest/gtest.h>

#include <string>

#include "LiveServerFixture.h"
#include "core/User.h"
#include "engine/services/SandboxSettings.h"
#include "engine/services/SandboxSocialAccount.h"

namespace core_integration {
namespace {

class AccountServerTest : public LiveServerFixture {
 protected:
  User* user() { return User::getInstance(); }
  // Reads the balance from the server's own accounts, past the client, so a wrong client total
  // cannot hide. A missing account fails the test and gives -1, which no comparison should mistake
  // for an empty purse.
  int64_t serverCoins() {
    auto balances = server_->handler().accounts().balances(user()->getUserId());
    EXPECT_TRUE(balances.has_value());
    return balances ? balances->coins : -1;
  }
  void loginAsGuest() {
    // The counts add up over the whole test, so a second login has to wait for a rise above the
    // earlier sum, not for a fixed number.
    const int before = raised("qv_logged_in") + raised("qv_login_failed");
    user()->loginAsGuest();
    ASSERT_TRUE(pumpUntil([&] { return raised("qv_logged_in") + raised("qv_login_failed") > before; }));
    ASSERT_TRUE(user()->isGuest());
  }
  void syncAndWait() {
    user()->sync();
    ASSERT_TRUE(pumpUntil([this] { return !user()->isSyncInFlight(); }));
  }
};

TEST_F(AccountServerTest, GuestLoginCreatesAnAccountWithTheServersBalance) {
  loginAsGuest();
  EXPECT_TRUE(user()->isGuest());
  EXPECT_GT(user()->getUserId(), 0);
  EXPECT_EQ(static_cast<int64_t>(user()->getCoins()), serverCoins());
  EXPECT_EQ(store().getDoubleForKey("quorvin_coins"), 0);
}

TEST_F(AccountServerTest, GuestLoginCarriesTheDevicesCoinsOver) {
  // Coins earned before there is an account; the new account must start with them.
  store().setDoubleForKey("quorvin_coins", 4321);
  loginAsGuest();
  EXPECT_EQ(user()->getCoins(), 4321u);
  EXPECT_EQ(serverCoins(), 4321);
}

TEST_F(AccountServerTest, SyncKeepsChangesMadeWhileItIsUnderWay) {
  loginAsGuest();
  const int64_t start = serverCoins();
  user()->addCoins(-300);
  user()->sync();
  user()->addCoins(100);  // won before the answer is handled
  ASSERT_TRUE(pumpUntil([this] { return !user()->isSyncInFlight(); }));
  // Only the -300 was sent. The +100 came later, so it stays in the store as the next change, and
  // the client shows both: start - 300 + 100 = start - 200.
  EXPECT_EQ(serverCoins(), start - 300);
  EXPECT_EQ(store().getDoubleForKey("quorvin_coins"), 100);
  EXPECT_EQ(static_cast<int64_t>(user()->getCoins()), start - 200);

  // The second sync delivers the remaining 100; the client's total does not move, because the
  // amount only passes from the store to the server.
  syncAndWait();
  EXPECT_EQ(serverCoins(), start - 200);
  EXPECT_EQ(store().getDoubleForKey("quorvin_coins"), 0);
  EXPECT_EQ(static_cast<int64_t>(user()->getCoins()), start - 200);
  EXPECT_TRUE(user()->isLoggedIn());
}

TEST_F(AccountServerTest, TimerTickWhileASyncIsUnderWaySendsNothing) {
  loginAsGuest();
  const int64_t start = serverCoins();
  user()->addCoins(50);
  // Answers are held only after the login, whose own answer would otherwise never arrive.
  holdAnswers();
  director_.advance(30.1f);  // the 30-second tick sends the change
  ASSERT_TRUE(user()->isSyncInFlight());
  user()->sync();            // a second sync before the answer arrives sends nothing,
  director_.advance(30.1f);  // and neither does the next tick
  releaseAnswers();
  ASSERT_TRUE(pumpUntil([this] { return !user()->isSyncInFlight(); }));
  EXPECT_EQ(serverCoins(), start + 50);
  // The server logs a request before its answer is held back, so extra syncs would be counted
  // here. The space at the end keeps out longer paths.
  EXPECT_EQ(serverRequestsMatching("POST /users/sync "), 1u);
}

TEST_F(AccountServerTest, WrongSecretAndUnknownAccountLogOut) {
  loginAsGuest();
  user()->addCoins(25);
  store().setStringForKey("quorvin_secret", "0000");
  syncAndWait();
  EXPECT_EQ(raised("qv_logged_out"), 1);
  EXPECT_FALSE(user()->isLoggedIn());
  EXPECT_EQ(store().getDoubleForKey("quorvin_x_coins"), 0);
  EXPECT_EQ(user()->getCoins(), 25u) << "the unsynced change stays for the next login";

  // A failed ASSERT inside the helper returns only from the helper; this wrapper ends the test
  // too.
  ASSERT_NO_FATAL_FAILURE(loginAsGuest());
  store().setIntegerForKey("quorvin_userid", user()->getUserId() + 1000);
  syncAndWait();
  EXPECT_EQ(raised("qv_logged_out"), 2);
  EXPECT_FALSE(user()->isLoggedIn());
}

TEST_F(AccountServerTest, SocialLoginWithTheSandboxTokenMergesTheGuest) {
  loginAsGuest();
  const int guestId = user()->getUserId();
  user()->addCoins(700);
  user()->loginUsingFacebook();
  // The guest login has already raised one event, so the social login's outcome is the second.
  ASSERT_TRUE(pumpUntil([this] { return raised("qv_logged_in") + raised("qv_login_failed") > 1; }));
  ASSERT_EQ(raised("qv_logged_in"), 2);
  EXPECT_TRUE(user()->isFacebook());
  EXPECT_EQ(user()->getFBId(), engine::SandboxSettings{}.socialId);
  EXPECT_NE(user()->getUserId(), guestId);
  EXPECT_EQ(store().getDoubleForKey("quorvin_coins"), 0);
  EXPECT_EQ(static_cast<int64_t>(user()->getCoins()), serverCoins());
}

TEST_F(AccountServerTest, SocialLoginWithATokenTheServerRefusesStoresNoSocialId) {
  // Registers the plugin again under the same name, before the login that uses it, with a key
  // other than the one the fixture's plugins have.
  plugins_.registerSocialPlugin(engine::PluginManager::kSocialPluginName, [this] {
    engine::SandboxSettings settings;
    settings.socialKey = "a key the server does not know";
    return std::make_unique<engine::SandboxSocialAccount>(director_.director()->getMainThreadQueue(), settings);
  });
  user()->loginUsingFacebook();
  ASSERT_TRUE(pumpUntil([this] { return raised("qv_login_failed") > 0; }));
  EXPECT_EQ(raised("qv_logged_in"), 0);
  EXPECT_EQ(user()->getFBId(), "");
  EXPECT_FALSE(user()->isLoggedIn());
}

TEST_F(AccountServerTest, RatingAndLeaderboardReachTheServer) {
  loginAsGuest();
  user()->addLeaderboardScore("teenpatti_hands", 1);
  user()->rate();
  ASSERT_TRUE(pumpUntil([this] { return !device_.openedUrls.empty(); }));
  EXPECT_EQ(device_.openedUrls[0], "market://details?id=com.quorvinlabs.slots");
  // The text includes the status, so a request the server refused would not count.
  ASSERT_TRUE(pumpUntil([this] { return serverRequestsMatching("POST /leaderboard/add 200") == 1; }));
  EXPECT_EQ(serverRequestsMatching("POST /users/rating 200"), 1u);
}

}  // namespace
}  // namespace core_integration
