#include "ServerTestSupport.h"

#include "server/db/Database.h"
#include "server/db/Schema.h"
#include "server/stores/TableLedgerStore.h"

namespace quorvin::server::test {
namespace {

// A round's reveal is kept with its ledger rows in the database: answered by its id after the
// server's restart, and nothing for a round that never finished.
TEST(TableLedgerTest, TheRevealIsStoredWithTheRoundAndOutlivesTheProcess) {
  TempDir dir;
  const auto path = (dir.path() / "db.sqlite").string();
  const TableRound round{"ab12",
                         "teenpatti",
                         0,
                         100,
                         7,
                         1700000000,
                         {{11, 0, 100, 300}, {-1, 1, 100, 0}},
                         R"({"round_id":"ab12","seed":"00"})"};
  {
    auto db = Database::open(path);
    ASSERT_TRUE(db && db->exec(kSchema));
    TableLedgerStore ledger(*db);
    ASSERT_TRUE(ledger.record(round));
    EXPECT_EQ(round.reveal, ledger.reveal("ab12"));
  }
  auto db = Database::open(path);
  ASSERT_TRUE(db && db->exec(kSchema));
  TableLedgerStore ledger(*db);
  EXPECT_EQ(round.reveal, ledger.reveal("ab12"));
  EXPECT_EQ(std::nullopt, ledger.reveal("cd34"));
  const auto totals = ledger.totals(11);
  EXPECT_EQ(1, totals.rounds);
  EXPECT_EQ(200, totals.wins - totals.bets);
}

}  // namespace
}  // namespace quorvin::server::test
