/*
 * Drives the account requests of a running server over HTTP: guest login, balance sync and rating.
 * Most tests log in a guest, who starts with 10000 coins, and then follow the sync exchange: the
 * device sends its unsynced changes under the transaction id it holds, and the answer gives the
 * change to apply and the id to use next. An id can be repeated until its successor has been used,
 * which is how a lost answer is made good. The tests compare the answers with the balance the
 * server stores, also with many threads syncing at once.
 */
#include "ServerTestSupport.h"

#include <atomic>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace quorvin::server::test {
namespace {

class AccountApiTest : public ServerFixture {};

TEST_F(AccountApiTest, GuestLoginIssuesAnAccountWithAStrongSecretKeptOnlyHashed) {
  auto answer = post("/users/guest2", kCommonFields);
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.contentType, "application/json");
  auto json = parseJson(answer.body);
  ASSERT_TRUE(json.IsObject());
  std::string secret = json["secret"].GetString();
  // 64 lower-case hex digits stand for 32 bytes.
  EXPECT_TRUE(isLowerHex(secret, 64)) << secret;
  EXPECT_EQ(std::string(json["name"].GetString()), "Guest");
  // The avatar may be any of guy_1.jpg to guy_12.jpg, so the test checks membership and not one
  // fixed name.
  std::set<std::string> faces;
  for (int i = 1; i <= 12; ++i) faces.insert("guy_" + std::to_string(i) + ".jpg");
  EXPECT_TRUE(faces.count(json["avatar"].GetString())) << json["avatar"].GetString();
  const auto& money = json["money"];
  EXPECT_EQ(money["coins"].GetInt64(), 10000);
  EXPECT_EQ(money["diamonds"].GetInt64(), 0);
  EXPECT_EQ(money["tickets"].GetInt64(), 0);
  EXPECT_EQ(money["cash"].GetInt64(), 0);
  EXPECT_GT(money["txn_id"].GetInt64(), 0);

  Account second = guest();
  EXPECT_NE(second.userId, json["userid"].GetInt64());
  EXPECT_NE(second.secret, secret);

  // Neither secret appears anywhere in the stored files.
  server_.reset();
  // The server object is destroyed before this loop, so no running server is writing to the files
  // while they are searched. The search is for the secret as the device receives it, in the raw
  // bytes of each file.
  for (const auto& entry : std::filesystem::directory_iterator(config_.dataDir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str().find(secret), std::string::npos) << entry.path();
    EXPECT_EQ(bytes.str().find(second.secret), std::string::npos) << entry.path();
  }
}

// The balances sent replace the usual starting ones: the guest has 5000 coins, neither 10000 nor
// 15000. The 2500 old chips are accepted but not added, as the device would then count them twice.
// Cash arrives as %2D20, which decodes to -20, and may be negative.
TEST_F(AccountApiTest, GuestLoginCarriesTheDeviceBalancesOverButNotTheLegacyChipsTheDeviceMigratesItself) {
  auto answer = post("/users/guest2", std::string(kCommonFields) +
                                          "&old_coins=5000&old_tickets=4&old_cash=%2D20&old_diamonds=3&old_chips=2500");
  ASSERT_EQ(answer.status, 200) << answer.body;
  auto json = parseJson(answer.body);
  const auto& money = json["money"];
  EXPECT_EQ(money["coins"].GetInt64(), 5000);
  EXPECT_EQ(money["tickets"].GetInt64(), 4);
  EXPECT_EQ(money["cash"].GetInt64(), -20);
  EXPECT_EQ(money["diamonds"].GetInt64(), 3);
}

// The answer reports changes, not balances: -300 coins take the stored 10000 to 9700. The second
// sync, under the id just handed out, adds 50 to make 9750.
TEST_F(AccountApiTest, SyncAppliesTheChangesAndHandsOutTheNextTransaction) {
  Account account = guest();
  auto answer = sync(account, account.txnId, -300, 2, 5);
  ASSERT_EQ(answer.status, 200) << answer.body;
  auto json = parseJson(answer.body);
  EXPECT_EQ(json["server_coins"].GetInt64(), -300);
  EXPECT_EQ(json["server_diamonds"].GetInt64(), 2);
  EXPECT_EQ(json["server_tickets"].GetInt64(), 5);
  EXPECT_EQ(json["server_cash"].GetInt64(), 0);
  int64_t next = json["txn_id"].GetInt64();
  EXPECT_NE(next, account.txnId);
  EXPECT_EQ(coinsOf(account.userId), 9700);

  auto again = sync(account, next, 50);
  ASSERT_EQ(again.status, 200);
  EXPECT_EQ(coinsOf(account.userId), 9750);
}

// The server remembers what it has already applied under the current id and adds only the
// difference. 100 gives 10100, the same 100 again gives the same answer and no change, and 150
// adds the missing 50 to make 10150.
TEST_F(AccountApiTest, ARepeatedTransactionIsAppliedOnceAndARetryWithMoreChangesAddsOnlyTheGrowth) {
  Account account = guest();
  auto first = sync(account, account.txnId, 100);
  auto repeated = sync(account, account.txnId, 100);
  ASSERT_EQ(first.status, 200);
  ASSERT_EQ(repeated.status, 200);
  EXPECT_EQ(first.body, repeated.body);
  EXPECT_EQ(coinsOf(account.userId), 10100);

  // The answer was lost and the device won 50 more before retrying: it resends 150 under the same id.
  auto grown = sync(account, account.txnId, 150);
  ASSERT_EQ(grown.status, 200);
  // The answer still reports the whole 150, because the device never received the earlier one and
  // has to settle all it sent.
  EXPECT_EQ(parseJson(grown.body)["server_coins"].GetInt64(), 150);
  EXPECT_EQ(coinsOf(account.userId), 10150);
}

// Once the next id has been used, the old one is stale: its change is not applied, and the device
// is handed a fresh id (the same one however often it resends), with which it syncs on.
TEST_F(AccountApiTest, AStaleTransactionChangesNothingAndHandsTheDeviceAFreshOne) {
  Account account = guest();
  int64_t next = parseJson(sync(account, account.txnId, 100).body)["txn_id"].GetInt64();
  // Using the next id, even with no change, is what makes the first one stale. Until then the
  // first could still be retried.
  ASSERT_EQ(sync(account, next, 0).status, 200);
  // The two ids are one that was used and replaced, and one that this account was not given. Both
  // must be answered in the same way.
  for (int64_t staleId : {account.txnId, int64_t{987654321}}) {
    auto stale = sync(account, staleId, 500);
    ASSERT_EQ(stale.status, 200) << stale.body;
    auto json = parseJson(stale.body);
    EXPECT_EQ(json["server_coins"].GetInt64(), 0);
    EXPECT_EQ(sync(account, staleId, 500).body, stale.body) << "a resend gets the same answer";
    EXPECT_EQ(coinsOf(account.userId), 10100);
    int64_t fresh = json["txn_id"].GetInt64();
    auto recovered = sync(account, fresh, 7);
    ASSERT_EQ(recovered.status, 200);
    EXPECT_EQ(parseJson(recovered.body)["server_coins"].GetInt64(), 7);
    EXPECT_EQ(coinsOf(account.userId), 10107);
    // Takes back the 7 coins so that the next pass starts from 10100 again.
    ASSERT_EQ(sync(account, parseJson(recovered.body)["txn_id"].GetInt64(), -7).status, 200);
  }
}

TEST_F(AccountApiTest, SyncRejectsAWrongSecretWith401AndAnUnknownAccountWith404) {
  Account account = guest();
  Account forged = account;
  // Picks a character that is sure to differ from the original, so the forged secret has the right
  // length and form and is wrong in one place only.
  forged.secret[0] = forged.secret[0] == 'a' ? 'b' : 'a';
  EXPECT_EQ(sync(forged, account.txnId, 1000000).status, 401);
  Account empty = account;
  empty.secret.clear();
  EXPECT_EQ(sync(empty, account.txnId, 1000000).status, 401);
  Account unknown = account;
  unknown.userId += 1000;
  EXPECT_EQ(sync(unknown, account.txnId, 1000000).status, 404);
  EXPECT_EQ(coinsOf(account.userId), 10000);
}

// The credit lists coins, diamonds, tickets and cash in that order. It waits for the next sync and
// is reported together with the device's own change: 2000 - 100 = 1900 coins. The stored balance
// ends at 11900, and the sync after that reports 0.
TEST_F(AccountApiTest, ServerSideCreditsReachTheDeviceExactlyOnceThroughSync) {
  Account account = guest();
  ASSERT_TRUE(server_->handler().accounts().credit(account.userId, {2000, 1, 0, 30}));
  auto answer = sync(account, account.txnId, -100);
  ASSERT_EQ(answer.status, 200);
  auto json = parseJson(answer.body);
  EXPECT_EQ(json["server_coins"].GetInt64(), 1900);
  EXPECT_EQ(json["server_diamonds"].GetInt64(), 1);
  EXPECT_EQ(json["server_cash"].GetInt64(), 30);
  // A retry of the same transaction reports the same credit again without adding it twice.
  auto retry = sync(account, account.txnId, -100);
  EXPECT_EQ(retry.body, answer.body);
  auto next = sync(account, json["txn_id"].GetInt64(), 0);
  EXPECT_EQ(parseJson(next.body)["server_coins"].GetInt64(), 0);
  EXPECT_EQ(coinsOf(account.userId), 11900);
}

// The device's side of the exchange: unsynced changes, confirmed balance and transaction id, with
// answers that sometimes get lost after the server stored the changes.
struct DeviceModel {
  Account account;
  int64_t confirmed = 0;
  int64_t unsynced = 0;

  // The amount sent is noted first and only that much is taken off on success. When the answer is
  // lost, both the unsynced sum and the id stay as they are, so the next call resends the old
  // changes plus any new ones under the same id.
  void syncOnce(bool loseAnswer, const std::function<HttpResult(const Account&, int64_t, int64_t)>& send) {
    int64_t sent = unsynced;
    auto answer = send(account, account.txnId, sent);
    if (answer.status != 200 || loseAnswer) return;
    auto json = parseJson(answer.body);
    unsynced -= sent;
    // The server's figure is added, not the amount sent, because it may also contain credits made
    // on the server.
    confirmed += json["server_coins"].GetInt64();
    account.txnId = json["txn_id"].GetInt64();
  }
};

TEST_F(AccountApiTest, ConcurrentDevicesNeverLoseOrDoubleAChangeEvenWhenAnswersAreLost) {
  constexpr int kDevices = 8;
  constexpr int kRounds = 40;
  // The vector has its full size before the threads start, so each thread can hold a reference to
  // its own element and no two share one.
  std::vector<DeviceModel> devices(kDevices);
  for (auto& device : devices) {
    device.account = guest();
    device.confirmed = device.account.coins;
  }
  std::vector<std::thread> threads;
  for (int d = 0; d < kDevices; ++d) {
    threads.emplace_back([this, d, &devices] {
      DeviceModel& device = devices[d];
      // Seeding with the device number gives each device the same sequence of changes and losses
      // in every run, though the threads interleave differently.
      std::mt19937 random(d);
      for (int round = 0; round < kRounds; ++round) {
        // The remainder runs from 0 to 2000, so a change lies between -1000 and 1000. About one
        // answer in four is then thrown away.
        device.unsynced += static_cast<int64_t>(random() % 2001) - 1000;
        device.syncOnce(random() % 4 == 0,
                        [this](const Account& a, int64_t txn, int64_t coins) { return sync(a, txn, coins); });
      }
      // A last sync whose answer is kept settles whatever the lost ones left open. Without it the
      // unsynced sum need not be 0 below.
      device.syncOnce(false, [this](const Account& a, int64_t txn, int64_t coins) { return sync(a, txn, coins); });
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& device : devices) {
    EXPECT_EQ(device.unsynced, 0);
    EXPECT_EQ(coinsOf(device.account.userId), device.confirmed);
  }
}

// All 16 requests must succeed, since the device cannot know which of them got through, but 250 is
// added once and not 16 times.
TEST_F(AccountApiTest, TheSameTransactionSentConcurrentlyIsAppliedOnce) {
  Account account = guest();
  std::vector<std::thread> threads;
  std::atomic<int> ok{0};
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&] {
      if (sync(account, account.txnId, 250).status == 200) ++ok;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(ok.load(), 16);
  EXPECT_EQ(coinsOf(account.userId), 10250);
}

TEST_F(AccountApiTest, RatingIsRecordedOnlyForTheAccountsOwnDevice) {
  Account account = guest();
  Account other = guest();
  const std::string id = "userid=" + std::to_string(account.userId);
  // A wrong secret is told apart from a missing one: 401 for the first, 400 for the second, as for
  // any other missing field.
  EXPECT_EQ(post("/users/rating", id + "&response=1&secret=" + account.secret).status, 200);
  EXPECT_EQ(post("/users/rating", id + "&response=1&secret=" + other.secret).status, 401);
  EXPECT_EQ(post("/users/rating", id + "&response=1").status, 400);
  EXPECT_EQ(post("/users/rating", "userid=999999&response=1&secret=" + account.secret).status, 404);
  EXPECT_EQ(post("/users/rating", id + "&secret=" + account.secret).status, 400);

  // Checking the secret shares the database with every other request.
  std::atomic<int> ok{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 16; ++i) {
    threads.emplace_back([&] {
      if (post("/users/rating", id + "&response=1&secret=" + account.secret).status == 200) ++ok;
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(ok.load(), 16);
}

TEST_F(AccountApiTest, EachRequestIsLoggedOnceWithoutItsSecretOrQuery) {
  Account account = guest();
  sync(account, account.txnId, 10);
  get("/push/subscribe?appId=com.quorvinlabs.slots&device=&token=push-token-123&debug=0");
  auto lines = logLines();
  int syncLines = 0;
  for (const auto& line : lines) {
    EXPECT_EQ(line.find(account.secret), std::string::npos) << line;
    EXPECT_EQ(line.find("push-token-123"), std::string::npos) << line;
    // Searching backwards from position 0 can match only at the start of the line, so this tests
    // for a prefix.
    if (line.rfind("POST /users/sync 200", 0) == 0) ++syncLines;
  }
  // The login and the push request are logged as well, so only the lines of the sync are counted.
  EXPECT_EQ(syncLines, 1);
}

}  // namespace
}  // namespace quorvin::server::test
