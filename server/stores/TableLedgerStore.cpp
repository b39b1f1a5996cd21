/*
 * Records finished rounds permanently and, at start, clears up what an earlier stop left in the
 * stake journal. Writing a round and removing its journal stakes share a transaction, so a stop in
 * between cannot leave a recorded round that would also be refunded. Recovery feeds settled rounds
 * through the same insert as normal recording and turns the remaining bets into pending coins.
 */
#include "server/stores/TableLedgerStore.h"

namespace quorvin::server {

TableLedgerStore::TableLedgerStore(Database& db)
    : db_(db),
      insertRound_(db.prepare("INSERT INTO table_rounds (round_id, game, variant, stake, table_id, ended_at) VALUES "
                              "(?1, ?2, ?3, ?4, ?5, ?6)")),
      insertEntry_(db.prepare(
          "INSERT INTO table_round_entries (round_id, user_id, seat, bet, win) VALUES (?1, ?2, ?3, ?4, ?5)")),
      insertReveal_(db.prepare("INSERT INTO table_round_reveals (round_id, reveal) VALUES (?1, ?2)")),
      reveal_(db.prepare("SELECT reveal FROM table_round_reveals WHERE round_id = ?1")),
      totals_(db.prepare("SELECT COUNT(*), COALESCE(SUM(bet), 0), COALESCE(SUM(win), 0) FROM table_round_entries "
                         "WHERE user_id = ?1")),
      deleteStakes_(db.prepare("DELETE FROM table_stakes WHERE round_id = ?1")),
      selectSettled_(db.prepare("SELECT s.round_id, d.game, d.variant, d.stake, s.table_id, s.user_id, s.seat, s.bet, "
                                "s.win FROM table_stakes s JOIN table_directory d ON d.id = s.table_id "
                                "WHERE s.settled = 1 ORDER BY s.round_id")),
      selectUnsettled_(db.prepare("SELECT round_id, user_id, bet FROM table_stakes WHERE settled = 0 AND bet > 0")),
      insertRefund_(db.prepare(
          "INSERT OR IGNORE INTO table_refunds (round_id, user_id, amount, refunded_at) VALUES (?1, ?2, ?3, ?4)")),
      creditRefund_(db.prepare("UPDATE accounts SET pending_coins = pending_coins + ?2 WHERE id = ?1")),
      deleteAllStakes_(db.prepare("DELETE FROM table_stakes")) {}

bool TableLedgerStore::record(const TableRound& round) {
  std::lock_guard lock(db_.mutex());
  Database::Transaction transaction(db_);
  // The chain stops at the first failure, so commit is reached only when the round is written and
  // its stakes are deleted.
  return transaction.begun() && insert(round) && deleteStakes_.bind(1, round.roundId).run() && transaction.commit();
}

// Takes no lock and opens no transaction; both callers have done so already. A false result means
// that some rows may have been written, so the caller must not commit.
bool TableLedgerStore::insert(const TableRound& round) {
  if (!insertRound_.bind(1, round.roundId)
           .bind(2, round.game)
           .bind(3, int64_t{round.variant})
           .bind(4, round.stake)
           .bind(5, round.tableId)
           .bind(6, round.endedAt)
           .run()) {
    return false;
  }
  for (const auto& entry : round.entries) {
    if (!insertEntry_.bind(1, round.roundId)
             .bind(2, entry.userId)
             .bind(3, int64_t{entry.seat})
             .bind(4, entry.bet)
             .bind(5, entry.win)
             .run()) {
      return false;
    }
  }
  // An empty reveal gets no row, so reveal() later answers nullopt for that round and not an empty
  // string.
  return round.reveal.empty() || insertReveal_.bind(1, round.roundId).bind(2, round.reveal).run();
}

std::optional<TableLedgerStore::Recovery> TableLedgerStore::closeInterrupted(int64_t now) {
  std::lock_guard lock(db_.mutex());
  Database::Transaction transaction(db_);
  if (!transaction.begun()) return std::nullopt;
  Recovery recovery;
  // Settled rounds, one TableRound each (the rows come ordered by round).
  std::vector<TableRound> settled;
  // Rows are gathered in memory first and written only after the read is finished and reset.
  while (selectSettled_.step()) {
    const std::string roundId = selectSettled_.text(0);
    // A new round starts when the id differs from the previous row's, which relies on the ORDER
    // BY. Rows r1, r1, r2 give two rounds with two entries and one.
    if (settled.empty() || settled.back().roundId != roundId) {
      TableRound& round = settled.emplace_back();
      round.roundId = roundId;
      round.game = selectSettled_.text(1);
      round.variant = static_cast<int>(selectSettled_.integer(2));
      round.stake = selectSettled_.integer(3);
      round.tableId = selectSettled_.integer(4);
      // The journal rows read here hold no end time, so the recovery time stands in for it.
      round.endedAt = now;
    }
    settled.back().entries.push_back({selectSettled_.integer(5), static_cast<int>(selectSettled_.integer(6)),
                                      selectSettled_.integer(7), selectSettled_.integer(8)});
  }
  // The loop also ends when a read fails. Without this check a partial list would pass as
  // complete, and the delete at the end would drop the stakes that were not read.
  const bool readSettled = !selectSettled_.failed();
  selectSettled_.reset();
  if (!readSettled) return std::nullopt;
  for (const TableRound& round : settled) {
    if (!insert(round)) return std::nullopt;
  }
  recovery.settledRounds = static_cast<int64_t>(settled.size());

  struct Refund {
    std::string roundId;
    int64_t userId;
    int64_t amount;
  };
  std::vector<Refund> refunds;
  while (selectUnsettled_.step()) {
    refunds.push_back({selectUnsettled_.text(0), selectUnsettled_.integer(1), selectUnsettled_.integer(2)});
  }
  const bool readUnsettled = !selectUnsettled_.failed();
  selectUnsettled_.reset();
  if (!readUnsettled) return std::nullopt;
  for (const Refund& refund : refunds) {
    if (!insertRefund_.bind(1, refund.roundId).bind(2, refund.userId).bind(3, refund.amount).bind(4, now).run() ||
        !creditRefund_.bind(1, refund.userId).bind(2, refund.amount).run()) {
      return std::nullopt;
    }
    // Counts stakes, not distinct accounts: one account with bets in two interrupted rounds adds
    // 2.
    ++recovery.refunds;
    recovery.refundedCoins += refund.amount;
  }
  // Also clears stakes with a bet of 0, which the refund query skips. Once this commits, a second
  // run finds nothing left to refund.
  if (!deleteAllStakes_.run() || !transaction.commit()) return std::nullopt;
  return recovery;
}

std::optional<std::string> TableLedgerStore::reveal(const std::string& roundId) {
  std::lock_guard lock(db_.mutex());
  std::optional<std::string> found;
  reveal_.bind(1, roundId);
  if (reveal_.step()) found = reveal_.text(0);
  reveal_.reset();
  return found;
}

// An account without entries gets zeros, because COALESCE replaces the NULL that SUM gives over no
// rows.
TableLedgerStore::Totals TableLedgerStore::totals(int64_t userId) {
  std::lock_guard lock(db_.mutex());
  Totals totals;
  totals_.bind(1, userId);
  if (totals_.step()) totals = {totals_.integer(0), totals_.integer(1), totals_.integer(2)};
  totals_.reset();
  return totals;
}

}  // namespace quorvin::server
