/*
 * Closes the books at the end of a run. Each player's wallet is synced over HTTP first, and only
 * then is the database opened, so that the coins it reads already include what those syncs wrote.
 * The pot rounds are checked next, then each account is compared with what its packets moved.
 * Findings are collected as text instead of stopping at the first, except that a database that
 * won't open, or lacks the account tables, ends the work early.
 */
#include "bench/load/Reconciler.h"

#include "tests/support/TableHarness.h"

#include <sqlite3.h>

#include <memory>

namespace quorvin::load {

namespace {

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct FinishStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using StatementHandle = std::unique_ptr<sqlite3_stmt, FinishStatement>;

StatementHandle prepare(sqlite3* db, const char* sql) {
  // Stays null when the SQL can't be prepared, for example because a table is missing; the caller
  // sees that as an empty handle.
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  return StatementHandle(statement);
}

// The one integer the statement answers for the user, or nullopt without a row.
std::optional<int64_t> integerFor(sqlite3_stmt* statement, int64_t userId) {
  // One prepared statement serves player after player, and SQLite refuses a new binding on a
  // statement that has been stepped but not reset.
  sqlite3_reset(statement);
  sqlite3_bind_int64(statement, 1, userId);
  if (sqlite3_step(statement) != SQLITE_ROW) return std::nullopt;
  return sqlite3_column_int64(statement, 0);
}

}  // namespace

bool Reconciler::sync(const Player::Wallet& wallet) const {
  std::string body = "userid=" + std::to_string(wallet.userId) + "&secret=" + wallet.secret +
                     "&txn_id=" + std::to_string(wallet.txnId);
  if (wallet.net != 0) body += "&coins=" + std::to_string(wallet.net);
  return server::tables::testing::httpRequest(port_, "/users/sync", body).status == 200;
}

Reconciler::Outcome Reconciler::reconcile(const std::vector<const Player*>& players) const {
  Outcome outcome;
  outcome.accounts = players.size();
  for (const Player* player : players) {
    // A failed sync doesn't take the account out of the comparison below, so one account can add
    // two lines.
    if (!sync(player->wallet()))
      outcome.failures.push_back("user " + std::to_string(player->wallet().userId) + ": the sync failed");
  }
  sqlite3* opened = nullptr;
  const int rc = sqlite3_open_v2(databasePath_.c_str(), &opened, SQLITE_OPEN_READONLY, nullptr);
  // SQLite usually hands back a handle even when opening fails, so it gets its owner before the
  // result is looked at and the early return still closes it.
  std::unique_ptr<sqlite3, CloseDatabase> db(opened);
  if (rc != SQLITE_OK) {
    outcome.failures.push_back("cannot open " + databasePath_ + " read-only");
    return outcome;
  }
  // A lock held by the running server is waited out for up to five seconds instead of failing the
  // query at once.
  sqlite3_busy_timeout(db.get(), 5000);
  // The statements are declared after the database handle and so are finalized before it closes;
  // sqlite3_close refuses while statements are outstanding.
  auto coins = prepare(db.get(), "SELECT coins FROM accounts WHERE id = ?1");
  auto ledger = prepare(db.get(), "SELECT COALESCE(SUM(win - bet), 0) FROM table_round_entries WHERE user_id = ?1");
  if (!coins || !ledger) {
    outcome.failures.push_back("the database has no accounts or ledger");
    return outcome;
  }
  // Teen Patti and Rummy on points pay out exactly what went into the pot: every such round's
  // wins equal its bets, bots' and leavers' included.
  auto unbalanced = prepare(db.get(),
                            "SELECT r.round_id, r.game, r.table_id, SUM(e.bet), SUM(e.win) FROM table_rounds r JOIN "
                            "table_round_entries e USING (round_id) WHERE r.game IN ('teenpatti', 'rummy') GROUP BY "
                            "r.round_id HAVING SUM(e.bet) != SUM(e.win)");
  while (unbalanced && sqlite3_step(unbalanced.get()) == SQLITE_ROW) {
    auto column = [&](int i) {
      return std::string(reinterpret_cast<const char*>(sqlite3_column_text(unbalanced.get(), i)));
    };
    outcome.failures.push_back("round " + column(0).substr(0, 12) + " at " + column(1) + "/" + column(2) + ": bets " +
                               column(3) + ", wins " + column(4));
  }
  for (const Player* player : players) {
    const Player::Wallet& wallet = player->wallet();
    const auto stored = integerFor(coins.get(), wallet.userId);
    const auto played = integerFor(ledger.get(), wallet.userId);
    // With a start of 1000 and a net of -250, the stored coins must be 750 and the ledger -250. A
    // missing account row is nullopt, which equals no number and so fails; a player without ledger
    // entries sums to 0 and passes with a net of 0.
    if (stored == wallet.startCoins + wallet.net && played == wallet.net) {
      ++outcome.reconciled;
      continue;
    }
    outcome.failures.push_back("user " + std::to_string(wallet.userId) + " at " + player->tableKey() + ": packets " +
                               std::to_string(wallet.net) + ", ledger " + (played ? std::to_string(*played) : "none") +
                               ", coins " + (stored ? std::to_string(*stored) : "none") + " for " +
                               std::to_string(wallet.startCoins + wallet.net));
  }
  return outcome;
}

}  // namespace quorvin::load
