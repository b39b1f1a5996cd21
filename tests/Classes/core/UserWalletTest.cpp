/*
 * Sets the store keys behind User's wallet, level, rating prompt and chip migration, calls one
 * operation and checks the getters, the flushed values, the events and the dialogs. Visible coins
 * are the confirmed key plus the unsynced one, shown as 0 when the sum is negative. Coin changes
 * are flushed at once and raise an event, while experience raises its event and waits for a later
 * flush. The rating tests set the wall clock by hand, and PlayTime counts the time between
 * startPeriod() and addPeriodToTotal() as play, so the order of these calls decides what counts.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "CoreFixture.h"
#include "core/Analytics.h"
#include "core/PlayTime.h"
#include "core/User.h"

namespace core_test {
namespace {

class UserWalletTest : public CoreFixture {
 protected:
  User* user() { return User::getInstance(); }
  // Writes both parts of the balance directly, so the setup raises no money event of its own.
  void setCoins(double confirmed, double unsynced) {
    store_.setDoubleForKey("quorvin_x_coins", confirmed);
    store_.setDoubleForKey("quorvin_coins", unsynced);
  }
};

TEST_F(UserWalletTest, FreshInstallHasNoAccountAndEmptyWallet) {
  EXPECT_EQ(user()->getUserId(), -1);
  EXPECT_EQ(user()->getName(), "Guest");
  EXPECT_EQ(user()->getAvatar(), "guy_1.jpg");
  EXPECT_FALSE(user()->isLoggedIn());
  EXPECT_FALSE(user()->isGuest());
  EXPECT_FALSE(user()->isFacebook());
  EXPECT_EQ(user()->getCoins(), 0u);
  EXPECT_EQ(user()->getDiamonds(), 0);
  EXPECT_EQ(user()->getTickets(), 0);
  EXPECT_EQ(user()->getCash(), 0);
  EXPECT_EQ(user()->getLevel(), 1);
  EXPECT_FLOAT_EQ(user()->getLevelProgress(), 0);
}

TEST_F(UserWalletTest, AccountStatesFollowIdSecretAndSocialId) {
  // The three keys are added one at a time. The id alone means nothing, with the secret it makes a
  // guest, and the social id then turns the guest into a social player, who is no longer a guest.
  store_.setIntegerForKey("quorvin_userid", 7);
  EXPECT_FALSE(user()->isLoggedIn()) << "an id without a secret is no account";
  store_.setStringForKey("quorvin_secret", "s");
  EXPECT_TRUE(user()->isGuest());
  store_.setStringForKey("quorvin_fbid", "123");
  EXPECT_TRUE(user()->isFacebook());
  EXPECT_FALSE(user()->isGuest());
}

// The store keeps coins as doubles while the wallet takes and returns unsigned 64-bit amounts, so
// the rows also cover the conversion between the two.
struct CoinCase {
  double confirmed;
  double unsynced;
  uint64_t withdraw;
  uint64_t taken;
  uint64_t left;
};

TEST_F(UserWalletTest, WithdrawCoinsTakesAtMostTheVisibleBalance) {
  // In the third row 1000 - 200 = 800 coins are visible, so 300 can be taken and 500 remain. The
  // last row's 5e15 is below 2^53, where a double still holds every whole number, and its request
  // would turn into -1 if it were converted to a signed type.
  const CoinCase cases[] = {
      {100, -150, 10, 0, 0},  // a negative total shows as 0 and nothing is taken
      {300, 0, 500, 300, 0},  // more than the balance takes the whole balance
      {1000, -200, 300, 300, 500}, {0, 0, 0, 0, 0}, {5e15, 0, UINT64_MAX, 5'000'000'000'000'000u, 0},
  };
  for (const CoinCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.confirmed << " + " << c.unsynced << " withdraw " << c.withdraw);
    setCoins(c.confirmed, c.unsynced);
    EXPECT_EQ(user()->withdrawCoins(c.withdraw), c.taken);
    EXPECT_EQ(user()->getCoins(), c.left);
  }
}

TEST_F(UserWalletTest, NegativeTotalIsLeftStoredUntilTheServerReconciles) {
  setCoins(100, -150);
  user()->withdrawCoins(10);
  // The sum is -50 and shows as 0, but the -150 must stay as it is: it is the change the next sync
  // has to report.
  EXPECT_EQ(store_.getDoubleForKey("quorvin_coins"), -150);
  EXPECT_EQ(raised("qv_money_changed"), 0);
}

TEST_F(UserWalletTest, AddCoinsFlushesAndRaisesOnlyForRealChanges) {
  user()->addCoins(0);
  EXPECT_EQ(store_.flushCount(), 0);
  EXPECT_FALSE(store_.hasPendingChanges());
  EXPECT_EQ(raised("qv_money_changed"), 0);

  user()->addCoins(250);
  // Adding a negative amount is allowed and counts as a change of its own: 250 - 50 = 200, with
  // one event for each call.
  user()->addCoins(-50);
  EXPECT_EQ(user()->getCoins(), 200u);
  EXPECT_EQ(std::get<double>(store_.flushed().at("quorvin_coins")), 200);
  EXPECT_FALSE(store_.hasPendingChanges());
  EXPECT_EQ(raised("qv_money_changed"), 2);
}

struct CountCase {
  int confirmed;
  int withdraw;
  int taken;
  int left;
};

// Taking plainly the smaller of balance and request would go wrong in the last two rows: -4 would
// be "taken", which raises the balance to 0, and a request of -3 would turn 10 into 13. Unlike
// coins, a negative count is shown as it is.
TEST_F(UserWalletTest, WithdrawTicketsAndDiamondsNeverAddToTheBalance) {
  const CountCase cases[] = {
      {3, 5, 3, 0},
      {10, 5, 5, 5},
      {-4, 5, 0, -4},   // a negative balance gives nothing
      {10, -3, 0, 10},  // nor does a negative request
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.confirmed << " withdraw " << c.withdraw);
    store_.setIntegerForKey("quorvin_x_tickets", c.confirmed);
    // The unsynced keys are reset so that no change from the previous row counts in this one.
    store_.setIntegerForKey("quorvin_tickets", 0);
    store_.setIntegerForKey("quorvin_x_diamonds", c.confirmed);
    store_.setIntegerForKey("quorvin_diamonds", 0);
    EXPECT_EQ(user()->withdrawTickets(c.withdraw), c.taken);
    EXPECT_EQ(user()->getTickets(), c.left);
    EXPECT_EQ(user()->withdrawDiamonds(c.withdraw), c.taken);
    EXPECT_EQ(user()->getDiamonds(), c.left);
  }
}

struct LevelCase {
  int64_t xp;
  int level;
  float progress;
};

TEST_F(UserWalletTest, LevelIsTheExactInverseOfTheLevelThresholds) {
  // At this size a level computed with floating point could easily be off by one, so both sides of
  // the threshold are checked. The stored double still holds the value exactly.
  const int64_t big = User::getXPForLevel(1'000'000);
  // Each level takes 1000 more than the one before: thresholds 0, 1000, 3000, 6000, 10000. At 2999
  // the player is 1999 of 2000 into level 2, which gives 0.9995.
  const LevelCase cases[] = {
      {0, 1, 0},     {999, 1, 0.999f},         {1000, 2, 0},        {2999, 2, 0.9995f}, {3000, 3, 0}, {6000, 4, 0},
      {10000, 5, 0}, {big - 1, 999'999, 1.0f}, {big, 1'000'000, 0},
  };
  for (const LevelCase& c : cases) {
    SCOPED_TRACE(c.xp);
    store_.setDoubleForKey("xp", static_cast<double>(c.xp));
    EXPECT_EQ(user()->getLevel(), c.level);
    EXPECT_NEAR(user()->getLevelProgress(), c.progress, 1e-4);
  }
  EXPECT_EQ(User::getXPForLevel(5), 10000);
  // The true threshold for this level does not fit into 64 bits, so the result stops at the
  // largest value instead of wrapping to a negative one.
  EXPECT_EQ(User::getXPForLevel(std::numeric_limits<int>::max()), std::numeric_limits<int64_t>::max());
}

TEST_F(UserWalletTest, ExperienceIsSixtyFourBitAndSaturates) {
  user()->xp(3'000'000'000);  // a whole bet beyond the 32-bit range
  EXPECT_EQ(user()->getXP(), 3'000'000'000);
  // Added to the 3,000,000,000 already there, this would overflow a signed 64-bit sum, so the
  // limit has to be applied without forming it. The next call tests the lower end, which is 0.
  user()->xp(std::numeric_limits<int64_t>::max());
  EXPECT_EQ(user()->getXP(), User::kMaxExperience);
  user()->xp(std::numeric_limits<int64_t>::min());
  EXPECT_EQ(user()->getXP(), 0);
  EXPECT_EQ(raised("qv_xp_changed"), 3);
  EXPECT_EQ(store_.flushCount(), 0) << "experience waits for the next flush";
}

TEST_F(UserWalletTest, RatingPromptFollowsPlayTimeAndTheFiveMinuteGap) {
  // Play time counts from here, so this must come before the clock is moved. Nothing is shown
  // after 4 minutes, and the first prompt comes by the sixth.
  PlayTime::startPeriod();
  const double start = director_.wallClock().now();
  setWallClock(start + 4 * 60);
  user()->maybeShowRatingPopup();
  EXPECT_TRUE(dialogs_.shown.empty());

  setWallClock(start + 6 * 60);
  user()->maybeShowRatingPopup();
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0],
            (engine::DialogRecord{engine::DialogRecord::Kind::Prompt,
                                  "Your love keeps us going. Please rate us on Appstore and leave us 5 stars. It only "
                                  "takes a minute and it really means a lot.",
                                  "Rate Us", "Later", "Rate Us"}));
  EXPECT_EQ(store_.flushed().at("rating_shown"), engine::UserDefaultValue(int64_t{1}));

  setWallClock(start + 9 * 60);  // 3 minutes after the first prompt
  user()->maybeShowRatingPopup();
  EXPECT_EQ(dialogs_.shown.size(), 1u);

  // Ten minutes in the background: the gap has passed, but the second prompt needs 10 minutes of play.
  PlayTime::addPeriodToTotal();
  setWallClock(start + 19 * 60);
  PlayTime::startPeriod();
  setWallClock(start + 19 * 60 + 59);
  user()->maybeShowRatingPopup();
  EXPECT_EQ(dialogs_.shown.size(), 1u);
  setWallClock(start + 20 * 60);
  user()->maybeShowRatingPopup();
  EXPECT_EQ(dialogs_.shown.size(), 2u);

  ASSERT_TRUE(dialogs_.choose(0));  // "Later"
  EXPECT_TRUE(http_.sent().empty());
  EXPECT_FALSE(user()->hasRated());
}

TEST_F(UserWalletTest, RatingSendsTheAccountAndOpensTheStoreWhateverTheAnswer) {
  store_.setIntegerForKey("quorvin_userid", 42);
  store_.setStringForKey("quorvin_secret", "ab+/");
  // An hour of play is already on record, so the prompt appears without the clock being moved.
  store_.setDoubleForKey("total_time", 3600);
  user()->maybeShowRatingPopup();
  ASSERT_TRUE(dialogs_.choose(1));
  // The rating is recorded and flushed as soon as the button is chosen, so a lost connection
  // cannot bring the prompt back.
  EXPECT_TRUE(user()->hasRated());
  EXPECT_EQ(std::get<bool>(store_.flushed().at("rating_done")), true);
  engine::HttpRequest* request = onlyPending();
  ASSERT_TRUE(request);
  EXPECT_EQ(request->getUrl(), std::string(kApiHost) + "/users/rating");
  EXPECT_EQ(request->getRequestData(), "userid=42&response=1&secret=ab%2B%2F");
  EXPECT_TRUE(http_.sent().back().immediate);
  // The store page waits for the request to finish, and a failed request opens it just as well.
  EXPECT_TRUE(device_.openedUrls.empty());
  http_.fail(request, "connection refused");
  EXPECT_EQ(device_.openedUrls, std::vector<std::string>{"market://details?id=com.quorvinlabs.slots"});
  EXPECT_TRUE(logged("Coming here com.quorvinlabs.slots"));

  user()->maybeShowRatingPopup();
  EXPECT_EQ(dialogs_.shown.size(), 1u) << "no prompt once rated";
}

TEST_F(UserWalletTest, FirstRunMigratesLegacyChipsOnce) {
  // With welcome_bonus not set, this is the first run. The credited amount stays on record under
  // oldchips, and the zero in chips keeps it from being credited again.
  store_.setDoubleForKey("chips", 2500);
  user()->giveWelcomeBonus();
  EXPECT_EQ(user()->getCoins(), 2500u);
  EXPECT_EQ(store_.flushed().at("chips"), engine::UserDefaultValue(0.0));
  EXPECT_EQ(store_.flushed().at("oldchips"), engine::UserDefaultValue(2500.0));
  EXPECT_EQ(dialogs_.shown, (std::vector<engine::DialogRecord>{
                                {engine::DialogRecord::Kind::MessageBox,
                                 "Thank you for updating. You have received your old chips and a welcome bonus.",
                                 "Welcome Back", "", ""}}));
  EXPECT_TRUE(store_.getBoolForKey("welcome_bonus"));

  user()->giveWelcomeBonus();
  EXPECT_EQ(user()->getCoins(), 2500u);
  EXPECT_EQ(dialogs_.shown.size(), 1u);
}

TEST_F(UserWalletTest, LaterRunCreditsChipsAnOlderVersionWroteAgain) {
  // The migration is already marked as done, so the non-zero chips value alone triggers the credit
  // here.
  store_.setBoolForKey("welcome_bonus", true);
  store_.setDoubleForKey("chips", 1500);
  user()->giveWelcomeBonus();
  EXPECT_EQ(user()->getCoins(), 1500u) << "the amount credited is the one read";
  EXPECT_EQ(store_.flushed().at("chips"), engine::UserDefaultValue(0.0));
  EXPECT_EQ(store_.flushed().at("oldchips"), engine::UserDefaultValue(1500.0));
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "Thank you for updating. If you lost your chips before, they should be back");
  const auto& packet = quorvin::Analytics::getInstance()->packet();
  ASSERT_EQ(packet.event_size(), 1);
  EXPECT_EQ(packet.event(0).event(), com::quorvinlabs::LogPacket::CUSTOM);
  EXPECT_EQ(packet.event(0).custom_event(), "oldchips");
  ASSERT_EQ(packet.event(0).arg_size(), 1);
  EXPECT_EQ(packet.event(0).arg(0).name(), "amount");
  // The analytics event carries the amount in short form, 1500 as "1.5K", not as the plain number.
  EXPECT_EQ(packet.event(0).arg(0).value(), "1.5K");

  user()->giveWelcomeBonus();
  EXPECT_EQ(dialogs_.shown.size(), 1u);
}

// A kill can land between any two flushes: the old chips, their credit and the record of the
// migration must become durable together, in one flush (one transaction of the store).
TEST_F(UserWalletTest, OldChipsAreCreditedAndClearedInOneFlush) {
  struct Case {
    bool firstRun;
    double chips;
    double wallet;
    const char* line;
  };
  // The wallet column is the total after the credit: 300 + 2500 = 2800 on the first run and 2800 +
  // 1500 = 4300 on the later one.
  const Case cases[] = {{true, 2500, 2800, "Wallet flush: quorvin_x_coins=0 quorvin_coins=2800 "},
                        {false, 1500, 4300, "Wallet flush: quorvin_x_coins=0 quorvin_coins=4300 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firstRun ? "first run" : "later run");
    store_.setBoolForKey("welcome_bonus", !c.firstRun);
    setCoins(0, c.wallet - c.chips);
    store_.setDoubleForKey("chips", c.chips);
    // Flushing the setup makes the old chips durable first and leaves nothing pending, so the
    // count taken next covers the migration alone.
    store_.flush();
    const int before = store_.flushCount();
    user()->giveWelcomeBonus();
    // Exactly one flush is allowed. With two, an end of the process between them could lose the
    // chips or credit them twice.
    EXPECT_EQ(store_.flushCount(), before + 1);
    EXPECT_EQ(store_.flushed().at("quorvin_coins"), engine::UserDefaultValue(c.wallet));
    EXPECT_EQ(store_.flushed().at("chips"), engine::UserDefaultValue(0.0));
    EXPECT_EQ(store_.flushed().at("oldchips"), engine::UserDefaultValue(c.chips));
    EXPECT_EQ(store_.flushed().at("welcome_bonus"), engine::UserDefaultValue(true));
    EXPECT_TRUE(anyLogLineContains(c.line));
  }
}

}  // namespace
}  // namespace core_test
