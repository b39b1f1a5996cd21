/*
 * Plays the server and the social platform against User: a test fills the store, lets User build a
 * request, compares its URL and form body character by character, then answers it and checks the
 * store and the raised events. Coins, diamonds and tickets each have two keys, a confirmed balance
 * (quorvin_x_...) and the unsynced changes made on the device (quorvin_...), and the player sees
 * their sum. A login answer replaces these balances, while a sync sends the unsynced part and its
 * answer moves amounts into the confirmed one. User allows one sync at a time, so a test must
 * answer or fail a sync before it can expect another.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "CoreFixture.h"
#include "core/User.h"
#include "engine/services/HttpRequest.h"

namespace core_test {
namespace {

// The values come from the fixture's device settings. The encoder escapes '.', '_' and '-' as
// well, which URL encoding usually leaves alone, so expected bodies have to be written in that
// form.
constexpr const char* kCommon = "store=play&p=Linux%206%2E1%2E0%20x86%5F64&l=en&w=1024&h=768&dpi=96&v=10&app=slots";

class UserProtocolTest : public CoreFixture {
 protected:
  // Looks the instance up on each call, so a test may destroy it and go on with a new one. The
  // first call creates it.
  User* user() { return User::getInstance(); }

  // Writes the account straight into the store, without a request or an event. User reads the
  // store when it needs the values, so this also works as a change of account while an instance
  // exists.
  void logIn(int id = 7, const std::string& secret = "s3cret") {
    store_.setIntegerForKey("quorvin_userid", id);
    store_.setStringForKey("quorvin_secret", secret);
  }
  // Overwrites all three keys: an amount left out is reset to 0, not kept.
  void setUnsynced(double coins, int diamonds = 0, int tickets = 0) {
    store_.setDoubleForKey("quorvin_coins", coins);
    store_.setIntegerForKey("quorvin_diamonds", diamonds);
    store_.setIntegerForKey("quorvin_tickets", tickets);
  }
  // If a sync is already under way, sync() sends nothing and the request returned is the earlier
  // one.
  engine::HttpRequest* startSync() {
    user()->sync();
    return http_.pendingWithTag("user_sync");
  }
};

TEST_F(UserProtocolTest, CommonFieldsDescribeTheDeviceWhateverTheLocale) {
  // A fractional width is needed to bring out a decimal separator: under a German or French
  // locale, locale-aware formatting would turn 1280.5 into "1280,5".
  device_.frame = {1280.5f, 720};
  device_.dotsPerInch = 320;
  const std::string expected = "store=play&p=Linux%206%2E1%2E0%20x86%5F64&l=en&w=1280.5&h=720&dpi=320&v=10&app=slots";
  EXPECT_EQ(User::writeCommonInfo(), expected);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
    GTEST_SKIP() << "no locale with a decimal comma is installed";
  }
  EXPECT_EQ(User::writeCommonInfo(), expected) << "under " << std::setlocale(LC_ALL, nullptr);
  // The locale belongs to the whole process, so it is put back for the tests that follow. The
  // check above is an EXPECT, which lets this line run even when it fails.
  std::setlocale(LC_ALL, "C");
}

TEST_F(UserProtocolTest, PreviousAccountFieldsAppearOnlyUnderTheirConditions) {
  struct Case {
    bool loggedIn;
    double coins;
    int tickets;
    double cash;
    int diamonds;
    double chips;
    const char* fields;
  };
  // A zero amount adds no field, and old_id needs a logged-in account. In the third row cash of
  // -30 is sent with a plain minus sign, while the negative tickets and diamonds of the same row
  // are left out.
  const Case cases[] = {
      {false, 0, 0, 0, 0, 0, ""},
      {true, 5000, 0, 0, 0, 0, "&old_id=7&old_coins=5000"},
      {false, 0, -2, -30, -1, 0, "&old_cash=-30"},  // negative tickets and diamonds are not carried over
      {true, 10, 3, 4, 5, 2500, "&old_id=7&old_coins=10&old_tickets=3&old_cash=4&old_diamonds=5&old_chips=2500"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // Each pass writes every key that a row describes, so no row inherits a value from the one
    // before.
    store_.setIntegerForKey("quorvin_userid", c.loggedIn ? 7 : -1);
    store_.setStringForKey("quorvin_secret", c.loggedIn ? "s" : "");
    store_.setDoubleForKey("quorvin_x_coins", c.coins);
    store_.setIntegerForKey("quorvin_x_tickets", c.tickets);
    store_.setDoubleForKey("quorvin_x_cash", c.cash);
    store_.setIntegerForKey("quorvin_x_diamonds", c.diamonds);
    store_.setDoubleForKey("chips", c.chips);
    EXPECT_EQ(user()->writeOldCoinsInfo(), c.fields);
  }
}

TEST_F(UserProtocolTest, GuestLoginPostsTheDeviceAndStoresTheAnswer) {
  // These are unsynced amounts earned without an account. They go out as old_coins and
  // old_tickets, so those fields cover the balance the player sees and not just the confirmed
  // part.
  store_.setDoubleForKey("quorvin_coins", 120);
  store_.setIntegerForKey("quorvin_tickets", 2);
  user()->loginAsGuest();
  engine::HttpRequest* request = http_.pendingWithTag("login_guest");
  ASSERT_TRUE(request);
  // Logins skip the request queue, unlike syncs and leaderboard scores.
  EXPECT_TRUE(http_.sent().back().immediate);
  EXPECT_EQ(request->getRequestType(), engine::HttpRequest::Type::Post);
  EXPECT_EQ(request->getUrl(), "http://api.test/users/guest2");
  EXPECT_EQ(request->getRequestData(), std::string(kCommon) + "&old_coins=120&old_tickets=2");
  EXPECT_TRUE(logged("login Guest http://api.test/users/guest2"));

  http_.respond(request, 200,
                R"({"secret":"abc","userid":31,"name":"Guest 31","avatar":"girl_2.jpg",)"
                R"("money":{"txn_id":9,"coins":20000,"diamonds":4,"tickets":1,"cash":12}})");
  EXPECT_EQ(raised("qv_logged_in"), 1);
  EXPECT_TRUE(user()->isGuest());
  EXPECT_EQ(user()->getUserId(), 31);
  EXPECT_EQ(user()->getName(), "Guest 31");
  EXPECT_EQ(user()->getAvatar(), "girl_2.jpg");
  // The result is 20000 and not 20120: the 120 unsynced coins were reported in the request and
  // must not be counted a second time.
  EXPECT_EQ(user()->getCoins(), 20000u) << "the answer's money replaces the device's";
  EXPECT_EQ(user()->getTickets(), 1);
  EXPECT_EQ(user()->getDiamonds(), 4);
  EXPECT_EQ(user()->getCash(), 12);
  // The transaction id is stored as a double, so the expected value has to be 9.0; an integer 9
  // would be a different type of stored value and would not compare equal.
  EXPECT_EQ(store_.flushed().at("quorvin_txn_id"), engine::UserDefaultValue(9.0));
  EXPECT_EQ(store_.flushed().at("quorvin_secret"), engine::UserDefaultValue(std::string("abc")));
  EXPECT_FALSE(anyLogLineContains("abc")) << "neither the secret nor the answer is logged";

  user()->loginAsGuest();
  EXPECT_EQ(http_.sent().size(), 1u) << "a logged-in player does not log in again";
}

TEST_F(UserProtocolTest, RefusedLoginsStoreNothing) {
  // Each answer has one thing wrong, and a number sent as a string counts as wrong. The last two
  // carry a good secret and id, so they show that the money is checked before anything at all is
  // stored.
  const std::pair<long, const char*> answers[] = {
      {500, R"({"secret":"abc","userid":31})"},
      {200, "not json"},
      {200, R"({"userid":31})"},
      {200, R"({"secret":"abc"})"},
      {200, R"({"secret":"","userid":31})"},
      {200, R"({"secret":"abc","userid":"31"})"},
      {200, R"({"secret":"abc","userid":31,"money":{"coins":5}})"},  // money without its transaction id
      {200, R"({"secret":"abc","userid":31,"money":{"txn_id":1,"coins":"5"}})"},
  };
  int failures = 0;
  for (const auto& [status, body] : answers) {
    SCOPED_TRACE(body);
    user()->loginAsGuest();
    http_.respond(onlyPending(), status, body);
    // The running count demands exactly one event per refused answer. That a new request follows
    // in the next pass shows that a refusal does not block later attempts.
    EXPECT_EQ(raised("qv_login_failed"), ++failures);
    EXPECT_FALSE(user()->isLoggedIn());
    EXPECT_EQ(store_.getStringForKey("quorvin_secret"), "");
  }
  EXPECT_EQ(raised("qv_logged_in"), 0);
}

TEST_F(UserProtocolTest, SocialLoginSendsTheProfileAndStoresTheSocialIdOnlyWhenAccepted) {
  // The player starts as guest 7 with 5000 confirmed coins, which is why old_id and old_coins
  // appear in the body that goes to the server.
  store_.setDoubleForKey("quorvin_x_coins", 5000);
  logIn(7);
  user()->loginUsingFacebook();
  ASSERT_TRUE(social_);
  // The token holds characters that must be escaped: a bare '+' in a form body would be read as a
  // space.
  social_->accessToken = "tok.en+/";
  ASSERT_TRUE(social_->finishLogin(engine::kSocialSuccess));
  ASSERT_EQ(social_->apiPaths, std::vector<std::string>{"/me"});
  EXPECT_EQ(social_->pendingApiCalls[0].method, engine::SocialApiMethod::Get);
  EXPECT_TRUE(social_->pendingApiCalls[0].params.empty());
  ASSERT_TRUE(social_->finishApi(engine::kSocialSuccess, R"({"id":"1001","name":"Ann Lee","email":"a@b.c"})"));

  engine::HttpRequest* request = http_.pendingWithTag("facebook_me");
  ASSERT_TRUE(request);
  EXPECT_TRUE(http_.sent().back().immediate);
  EXPECT_EQ(request->getUrl(), "http://api.test/users/facebook2");
  EXPECT_EQ(request->getRequestData(), std::string(kCommon) +
                                           "&old_id=7&old_coins=5000&token=tok%2Een%2B%2F&email=a%40b%2Ec"
                                           "&fbid=1001&name=Ann%20Lee");
  EXPECT_TRUE(logged("Posting to server http://api.test/users/facebook2"));
  EXPECT_EQ(user()->getFBId(), "") << "not before the server accepts";

  http_.respond(request, 401, "invalid or expired social token");
  EXPECT_EQ(raised("qv_login_failed"), 1);
  EXPECT_EQ(user()->getFBId(), "");
  EXPECT_FALSE(user()->isFacebook());

  user()->loginUsingFacebook();
  ASSERT_TRUE(social_->finishLogin(engine::kSocialSuccess));
  // The id is the one profile field that is required. A missing name or email is sent as an empty
  // field, so the server still receives the same set of fields.
  ASSERT_TRUE(social_->finishApi(engine::kSocialSuccess, R"({"id":"1001"})"));
  request = http_.pendingWithTag("facebook_me");
  ASSERT_TRUE(request);
  EXPECT_NE(request->getRequestData().find("&email=&fbid=1001&name="), std::string::npos);
  http_.respond(request, 200, R"({"secret":"xyz","userid":8,"money":{"txn_id":1,"coins":9000}})");
  EXPECT_TRUE(user()->isFacebook());
  EXPECT_EQ(std::get<std::string>(store_.flushed().at("quorvin_fbid")), "1001");
  EXPECT_EQ(user()->getCoins(), 9000u);
  // The 9000 coins sit in the confirmed key alone. Anything left in the unsynced key would be sent
  // to the server again as a new change.
  EXPECT_EQ(store_.getDoubleForKey("quorvin_coins"), 0);

  user()->loginUsingFacebook();
  EXPECT_TRUE(social_->pendingLogins.empty()) << "a social player does not log in again";
}

TEST_F(UserProtocolTest, SocialPlatformFailuresRaiseLoginFailed) {
  // The login breaks at each step in turn: the platform dialog, the profile call and the profile's
  // content. Each raises the event once, and none gets as far as a request to the game's server.
  user()->loginUsingFacebook();
  ASSERT_TRUE(social_);
  social_->finishLogin(engine::kSocialCancelled);
  EXPECT_EQ(raised("qv_login_failed"), 1);
  EXPECT_TRUE(social_->apiPaths.empty());

  user()->loginUsingFacebook();
  social_->finishLogin(engine::kSocialSuccess);
  social_->finishApi(engine::kSocialFailure, "");
  EXPECT_EQ(raised("qv_login_failed"), 2);

  user()->loginUsingFacebook();
  social_->finishLogin(engine::kSocialSuccess);
  social_->finishApi(engine::kSocialSuccess, R"({"name":"no id"})");
  EXPECT_EQ(raised("qv_login_failed"), 3);
  EXPECT_TRUE(http_.sent().empty());
}

TEST_F(UserProtocolTest, SyncSendsTheUnsyncedChangesThroughTheQueue) {
  logIn(7, "a+b/c");
  store_.setDoubleForKey("quorvin_txn_id", 41);
  // A sync carries changes, not balances, so negative amounts are normal and go out with their
  // sign escaped: -300 becomes %2D300.
  setUnsynced(-300, 2, -1);
  // Cash is not part of what a sync sends: this value must not show up in the expected body.
  store_.setDoubleForKey("quorvin_cash", 50);
  engine::HttpRequest* request = startSync();
  ASSERT_TRUE(request);
  EXPECT_FALSE(http_.sent().back().immediate);
  EXPECT_EQ(request->getUrl(), "http://api.test/users/sync");
  EXPECT_EQ(request->getRequestData(), "userid=7&secret=a%2Bb%2Fc&txn_id=41&coins=%2D300&diamonds=2&tickets=-1");
  EXPECT_FALSE(anyLogLineContains("a+b/c"));
  // The log is searched for the secret in its plain and in its escaped form, since logging the
  // request body would reveal the second.
  EXPECT_FALSE(anyLogLineContains("a%2Bb"));
}

TEST_F(UserProtocolTest, SyncLeavesOutUnchangedBalancesAndNeedsAnAccount) {
  user()->sync();
  EXPECT_TRUE(http_.sent().empty());
  logIn();
  // The request goes out even with nothing to report, because its answer is how credits made on
  // the server reach the device. A transaction id that was never stored is sent as 0.
  EXPECT_EQ(startSync()->getRequestData(), "userid=7&secret=s3cret&txn_id=0");
}

// One sync round trip: the state before it, what happens during it and the state expected after
// it.
struct ReconcileCase {
  const char* name;
  double unsynced;      // unsynced coins when the sync is built
  double wonMeanwhile;  // coins added while the request is under way
  const char* answer;   // the server's JSON
  double unsyncedAfter;
  double confirmedAfter;  // starting from 1000 confirmed coins
  double cashAfter;       // starting from 0
  bool moneyChanged;
};

// The amount sent is subtracted from the unsynced key and server_coins is added to the confirmed
// one. In the second case -300 is sent and 100 is won, which leaves -200 stored; the answer gives
// -200 + 300 = 100 unsynced and 1000 - 300 = 700 confirmed. The player sees 800 before and after,
// so no event is raised. A purchase moves the visible sum from 1200 to 6200 and raises one. In the
// empty answer a missing server_coins counts as 0, so the 50 sent is gone and the sum falls from
// 1050 to 1000.
TEST_F(UserProtocolTest, SyncAnswerSubtractsWhatWasSentAndAddsWhatTheServerApplied) {
  const ReconcileCase cases[] = {
      {"echo", -300, 0, R"({"server_coins":-300,"txn_id":42})", 0, 700, 0, false},
      {"won while in flight", -300, 100, R"({"server_coins":-300,"txn_id":42})", 100, 700, 0, false},
      {"purchase credited", 200, 0, R"({"server_coins":5200,"txn_id":42})", 0, 6200, 0, true},
      {"cash credited", 0, 0, R"({"server_cash":25})", 0, 1000, 25, true},
      {"empty answer", 50, 0, R"({})", 0, 1000, 0, true},
  };
  for (const ReconcileCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new instance for each case, so no request state or timer carries over from the previous
    // one.
    User::destroyInstance();
    clearRaised();
    logIn();
    store_.setDoubleForKey("quorvin_x_coins", 1000);
    store_.setDoubleForKey("quorvin_x_cash", 0);
    store_.setDoubleForKey("quorvin_txn_id", 41);
    setUnsynced(c.unsynced);
    engine::HttpRequest* request = startSync();
    ASSERT_TRUE(request);
    if (c.wonMeanwhile != 0) user()->addCoins(static_cast<int64_t>(c.wonMeanwhile));
    // addCoins() raises the event itself, so the count is cleared to leave just what the answer
    // causes.
    clearRaised();
    http_.respond(request, 200, c.answer);
    EXPECT_EQ(store_.getDoubleForKey("quorvin_coins"), c.unsyncedAfter);
    EXPECT_EQ(store_.getDoubleForKey("quorvin_x_coins"), c.confirmedAfter);
    EXPECT_EQ(store_.getDoubleForKey("quorvin_x_cash"), c.cashAfter);
    EXPECT_EQ(raised("qv_money_changed"), c.moneyChanged ? 1 : 0);
    EXPECT_FALSE(store_.hasPendingChanges());
  }
  EXPECT_EQ(store_.getDoubleForKey("quorvin_txn_id"), 41) << "an answer without txn_id keeps the stored one";
}

TEST_F(UserProtocolTest, SyncReconcilesDiamondsAndTicketsToo) {
  logIn();
  store_.setIntegerForKey("quorvin_x_diamonds", 10);
  store_.setIntegerForKey("quorvin_x_tickets", 4);
  setUnsynced(0, -3, 2);
  engine::HttpRequest* request = startSync();
  // The ticket won after sending must survive the answer: 2 + 1 - 2 = 1 stays unsynced, 4 + 7 = 11
  // is confirmed, and the player sees 12.
  user()->addTickets(1);
  http_.respond(request, 200, R"({"server_diamonds":-3,"server_tickets":7})");
  EXPECT_EQ(store_.getIntegerForKey("quorvin_diamonds"), 0);
  EXPECT_EQ(store_.getIntegerForKey("quorvin_x_diamonds"), 7);
  EXPECT_EQ(store_.getIntegerForKey("quorvin_tickets"), 1);
  EXPECT_EQ(store_.getIntegerForKey("quorvin_x_tickets"), 11);
  EXPECT_EQ(user()->getTickets(), 12);
}

TEST_F(UserProtocolTest, FailedOrUnusableSyncChangesNothingAndIsSentAgain) {
  const std::pair<long, const char*> answers[] = {
      {500, "{}"}, {409, "stale"}, {200, "[1]"}, {200, R"({"server_coins":"5"})"}};
  logIn();
  setUnsynced(75);
  for (const auto& [status, body] : answers) {
    SCOPED_TRACE(body);
    engine::HttpRequest* request = startSync();
    ASSERT_TRUE(request);
    const std::string sent = request->getRequestData();
    http_.respond(request, status, body);
    EXPECT_EQ(store_.getDoubleForKey("quorvin_coins"), 75);
    // The repeated request must equal the first character for character, so the 75 coins are
    // neither lost nor changed on the way.
    EXPECT_EQ(startSync()->getRequestData(), sent);
    // Ends the repeated request, since the next pass could not start a sync while it is pending.
    // It also shows that a failed transfer keeps the 75 coins.
    http_.fail(http_.pending().front(), "timeout");
  }
  EXPECT_EQ(raised("qv_money_changed"), 0);
  EXPECT_TRUE(user()->isLoggedIn());
}

TEST_F(UserProtocolTest, OneSyncInFlightAtATime) {
  logIn();
  setUnsynced(10);
  startSync();
  user()->sync();
  director_.advance(30.5f);  // the timer's tick while the request is under way
  EXPECT_EQ(http_.sent().size(), 1u);
  http_.respond(onlyPending(), 200, R"({"server_coins":10})");
  // The call and the tick that came during the request are dropped, not saved up: no new sync
  // starts when the answer arrives. The next one waits for the timer, 60.5 seconds into the test.
  EXPECT_FALSE(user()->isSyncInFlight());
  director_.advance(30);
  EXPECT_EQ(http_.sent().size(), 2u);
}

TEST_F(UserProtocolTest, TimerSyncsEveryThirtySeconds) {
  logIn();
  // Creates the instance, and the timer with it. Without this call no time would be counted before
  // the first tick.
  user();
  director_.advance(29.9f);
  EXPECT_TRUE(http_.sent().empty());
  director_.advance(0.2f);
  ASSERT_EQ(http_.sent().size(), 1u);
  // The answer is needed because the tick at 60 seconds would be skipped while the first sync is
  // still pending.
  http_.respond(onlyPending(), 200, "{}");
  director_.advance(30);
  EXPECT_EQ(http_.sent().size(), 2u);
}

TEST_F(UserProtocolTest, AnswerForAnEarlierAccountIsDropped) {
  logIn(7);
  setUnsynced(-300);
  engine::HttpRequest* request = startSync();
  store_.setIntegerForKey("quorvin_userid", 8);  // a login finished meanwhile
  setUnsynced(0);
  // Were this answer applied to account 8, its confirmed coins would become -300 and its unsynced
  // coins 0 + 300 = 300, which the next sync would then send to the server.
  http_.respond(request, 200, R"({"server_coins":-300})");
  EXPECT_EQ(store_.getDoubleForKey("quorvin_coins"), 0);
  EXPECT_EQ(store_.getDoubleForKey("quorvin_x_coins"), 0);
  http_.respond(startSync(), 404, "unknown account");
  EXPECT_EQ(raised("qv_logged_out"), 1) << "the new account's own answers still count";

  logIn(9);
  engine::HttpRequest* stale = startSync();
  logIn(10);
  http_.respond(stale, 401, "wrong secret");
  EXPECT_TRUE(user()->isLoggedIn()) << "a refusal of the earlier account does not log the new one out";
}

TEST_F(UserProtocolTest, RefusedSecretLogsOutKeepingUnsyncedChangesAndSocialId) {
  // These two statuses alone end the session; the body is deliberately not JSON to show that it is
  // not needed. Other failures such as 500 or 409 keep the player logged in.
  for (long status : {401L, 404L}) {
    SCOPED_TRACE(status);
    clearRaised();
    logIn();
    store_.setStringForKey("quorvin_fbid", "1001");
    store_.setDoubleForKey("quorvin_x_coins", 500);
    store_.setIntegerForKey("quorvin_x_diamonds", 3);
    store_.setIntegerForKey("quorvin_x_tickets", 2);
    setUnsynced(40);
    http_.respond(startSync(), status, "<html>not json</html>");
    EXPECT_EQ(raised("qv_logged_out"), 1);
    EXPECT_FALSE(user()->isLoggedIn());
    EXPECT_EQ(std::get<int64_t>(store_.flushed().at("quorvin_userid")), -1);
    EXPECT_EQ(std::get<std::string>(store_.flushed().at("quorvin_secret")), "");
    EXPECT_EQ(store_.getDoubleForKey("quorvin_x_coins"), 0);
    EXPECT_EQ(store_.getIntegerForKey("quorvin_x_diamonds"), 0);
    EXPECT_EQ(store_.getIntegerForKey("quorvin_x_tickets"), 0);
    // The 500 confirmed coins belong to the account and are cleared, while the 40 unsynced ones
    // stay for the next login to report: 0 + 40 = 40.
    EXPECT_EQ(user()->getCoins(), 40u);
    EXPECT_EQ(user()->getFBId(), "1001");
  }
}

TEST_F(UserProtocolTest, LeaderboardScoresGoThroughTheQueueWithTheSecret) {
  // Unescaped, the '=' and '&' in this secret would split it into further form fields.
  logIn(7, "k=1&x");
  user()->addLeaderboardScore("teenpatti_hands", 1);
  engine::HttpRequest* request = onlyPending();
  ASSERT_TRUE(request);
  EXPECT_FALSE(http_.sent().back().immediate);
  EXPECT_EQ(request->getUrl(), "http://api.test/leaderboard/add");
  EXPECT_EQ(request->getRequestData(), "name=teenpatti_hands&userid=7&score=1&secret=k%3D1%26x");
  EXPECT_TRUE(http_.respond(request, 500, ""));
}

}  // namespace
}  // namespace core_test
