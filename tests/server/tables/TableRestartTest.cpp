/*
 * Checks what survives a server stop in the middle of a round, from two sides. The first test
 * plays over real connections: it restarts the server under a running round, then follows the
 * refund, the old table address and the next round. The fixture below works on an in-memory
 * database instead, filling the stake journal by hand and calling closeInterrupted to see which
 * rounds are recorded and which are paid back.
 */
#include "HighCardGame.h"

#include "server/core/TableAccounts.h"
#include "server/db/Schema.h"
#include "tests/support/TableHarness.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

namespace quorvin::server::tables::testing {
namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::TeenpattiPacket;

bool isControl(const MessagePacket& p, ControlPacket::Command command) {
  return p.has_control() && p.control().command() == command;
}

bool isNewRound(const MessagePacket& p) {
  return p.has_teenpatti() && p.teenpatti().command() == TeenpattiPacket::NEW_ROUND;
}

// No delays, and bots to fill the table, so that a single guest is enough to get a round dealt at
// once.
TableSettings roundSettings() {
  TableSettings s;
  s.roundStartDelay = 0;
  s.botThinkTime = 0;
  s.botFill = 3;
  return s;
}

GameCatalog games() {
  GameCatalog catalog;
  catalog.add(highCardGame());
  return catalog;
}

// What a sync with no change of the device's own hands it: the server's credits since the last one.
int64_t syncedCredit(TableHarness& harness, const TableHarness::Account& account) {
  // The device's own transaction id is sent unchanged, so the answer carries just what the server
  // has to give.
  auto answer = harness.post("/users/sync", "userid=" + std::to_string(account.userId) + "&secret=" + account.secret +
                                                "&txn_id=" + std::to_string(account.txnId));
  rapidjson::Document json;
  json.Parse(answer.body.c_str());
  EXPECT_EQ(200, answer.status) << answer.body;
  // An answer without the field gives -1, which no expected credit equals, so the caller's check
  // fails instead of reading a missing member.
  return json.IsObject() && json.HasMember("server_coins") ? json["server_coins"].GetInt64() : -1;
}

TEST(TableRestartTest, AfterACrashTheTicketsTableTakesItsPlayerBackAndTheCutRoundsAnteIsRefunded) {
  TableHarness harness(games(), roundSettings(), QUORVIN_TEST_SERVER_ASSETS);
  auto ann = harness.guest();
  auto bob = harness.guest();
  // Kept across the restart: the same address, ticket included, is used again below.
  const std::string url = harness.findTable(ann, "teenpatti", "boot=100");
  {
    auto client = harness.join(url, ann, "Ann");
    ASSERT_TRUE(client);
    ASSERT_TRUE(client->waitFor(isNewRound)) << "her ante is on the table";
  }
  ASSERT_TRUE(harness.restart());
  EXPECT_EQ(0u, harness.server().tables().tableCount()) << "nothing is opened before a ticket asks";

  // Her ante went with the round: the next sync hands it back.
  EXPECT_EQ(100, syncedCredit(harness, ann));

  EXPECT_FALSE(harness.join(url, bob, "Bob")) << "her address is hers alone";
  std::string unknown = url;
  // The 13 characters replaced are exactly "/teenpatti/1/", so the ticket stays hers and just the
  // table number changes.
  unknown.replace(unknown.find("/teenpatti/1/"), 13, "/teenpatti/9/");
  EXPECT_FALSE(harness.join(unknown, ann, "Ann")) << "a table that was never opened";
  // Neither refused join may have opened a table as a side effect.
  EXPECT_EQ(0u, harness.server().tables().tableCount());

  auto back = harness.join(url, ann, "Ann");
  ASSERT_TRUE(back) << "the same address seats her again";
  auto reset = back->next();
  ASSERT_TRUE(reset && isControl(*reset, ControlPacket::RESET));
  EXPECT_EQ(com::quorvinlabs::TeenpattiGameType{0}, reset->control().teenpatti_game_type());
  // Waits for whichever comes first. Were a new round dealt before ROUND_OVER, the wait would stop
  // at NEW_ROUND and the assertion after it would fail, so this checks the order as well as the
  // arrival.
  auto over =
      back->waitFor([](const MessagePacket& p) { return isControl(p, ControlPacket::ROUND_OVER) || isNewRound(p); });
  ASSERT_TRUE(over && isControl(*over, ControlPacket::ROUND_OVER)) << "her screen hears that her round is over";
  auto news = back->waitFor(isNewRound);
  ASSERT_TRUE(news) << "the table opened again deals a new round";
  EXPECT_EQ(100u, news->teenpatti().stake()) << "at the stake of the table the ticket named";

  // A new search does not reuse the id of a table opened before the restart.
  const std::string bobs = harness.findTable(bob, "teenpatti", "boot=500");
  // Table 1 belongs to the address from before the restart, so the next table must be numbered 2.
  EXPECT_NE(std::string::npos, bobs.find("/teenpatti/2/")) << bobs;
}

// The ledger's side: what closeInterrupted makes of the stakes a stop left in the journal.
class InterruptedRoundsTest : public ::testing::Test {
 protected:
  // Ann starts with nothing pending and Bob with 40, which shows later that a refund is added to a
  // waiting credit and does not replace it.
  InterruptedRoundsTest() : db_(Database::open(":memory:")) {
    db_->exec(kSchema);
    db_->exec(
        "INSERT INTO accounts (id, name, avatar, coins, pending_coins, created_at, last_seen) VALUES "
        "(1, 'Ann', 'guy_1.jpg', 900, 0, 0, 0), (2, 'Bob', 'guy_2.jpg', 500, 40, 0, 0)");
    journal_ = std::make_unique<TableAccounts>(*db_, config());
  }
  static ServerConfig config() {
    ServerConfig c;
    c.clock = [] { return int64_t{5000}; };
    return c;
  }
  // Reads the first column of the first row, or -1 when the query returns no row.
  int64_t number(const char* sql) {
    auto statement = db_->prepare(sql);
    return statement.step() ? statement.integer(0) : -1;
  }

  // Declared before journal_, which is built on it, so that it is destroyed after it.
  std::unique_ptr<Database> db_;
  std::unique_ptr<TableAccounts> journal_;
};

TEST_F(InterruptedRoundsTest, SettledRoundsAreRecordedAsTheyStoodAndTheOthersRefundedOnce) {
  const int64_t roulette = *journal_->addTable("roulette", 1, 10);
  const int64_t teenpatti = *journal_->addTable("teenpatti", 0, 100);
  // Roulette: results out, Ann lost 30 and Bob won 70 on 20. Teen Patti: Ann's boot and chaal
  // and Bob's boot, no results yet. A finished round, in the ledger already.
  journal_->stake("spun", roulette, {1, 0, 30, 0});
  journal_->stake("spun", roulette, {2, 1, 20, 70});
  // This mark is what separates "spun" from "cut": its results stand and go to the ledger, while
  // stakes without it are given back.
  journal_->settle("spun");
  journal_->stake("cut", teenpatti, {1, 2, 100, 0});
  journal_->stake("cut", teenpatti, {1, 2, 300, 0});
  // Ann's second entry for this round is her total of 300, not a further 300 on top of 100. The
  // refunds are therefore 300 for her and 100 for Bob, the 400 expected below.
  journal_->stake("cut", teenpatti, {2, 3, 100, 0});
  journal_->stake("done", teenpatti, {2, 3, 100, 200});
  journal_->ledger().record({"done", "teenpatti", 0, 100, teenpatti, 4000, {{2, 3, 100, 200}}});

  auto recovery = journal_->ledger().closeInterrupted(5000);
  ASSERT_TRUE(recovery);
  EXPECT_EQ(1, recovery->settledRounds);
  EXPECT_EQ(2, recovery->refunds);
  EXPECT_EQ(400, recovery->refundedCoins);
  struct Expect {
    int64_t user;
    int64_t rounds, bets, wins;  // the ledger's totals
    int64_t pending;             // the server credit the next sync hands over
  };
  // Bob's totals join both his rounds: bets 20 + 100 = 120 and wins 70 + 200 = 270. Ann has just
  // the roulette round, and her 300 comes back as credit without counting as a bet.
  const Expect expected[] = {{1, 1, 30, 0, 300}, {2, 2, 120, 270, 40 + 100}};
  for (const Expect& e : expected) {
    const auto totals = journal_->ledger().totals(e.user);
    EXPECT_EQ(e.rounds, totals.rounds) << e.user;
    EXPECT_EQ(e.bets, totals.bets) << e.user;
    EXPECT_EQ(e.wins, totals.wins) << e.user;
    const std::string pending = "SELECT pending_coins FROM accounts WHERE id = " + std::to_string(e.user);
    EXPECT_EQ(e.pending, number(pending.c_str())) << e.user;
  }
  // The journal must end empty, the finished round's stake included; an entry left behind could be
  // handled again at the next start.
  EXPECT_EQ(0, number("SELECT count(*) FROM table_stakes"));
  EXPECT_EQ(400, number("SELECT sum(amount) FROM table_refunds WHERE round_id = 'cut'"));
  EXPECT_EQ(10, number("SELECT stake FROM table_rounds WHERE round_id = 'spun'")) << "under its table's stake";

  // Run at a later time on the same database, as a second start would do.
  auto again = journal_->ledger().closeInterrupted(6000);
  ASSERT_TRUE(again);
  EXPECT_EQ(0, again->refunds + again->settledRounds) << "a second start refunds nothing twice";
  EXPECT_EQ(300, number("SELECT pending_coins FROM accounts WHERE id = 1"));
}

}  // namespace
}  // namespace quorvin::server::tables::testing
