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
                         "WHERE user_id = ?1")) {}

bool TableLedgerStore::record(const TableRound& round) {
  std::lock_guard lock(db_.mutex());
  Database::Transaction transaction(db_);
  if (!transaction.begun()) return false;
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
  if (!round.reveal.empty() && !insertReveal_.bind(1, round.roundId).bind(2, round.reveal).run()) return false;
  return transaction.commit();
}

std::optional<std::string> TableLedgerStore::reveal(const std::string& roundId) {
  std::lock_guard lock(db_.mutex());
  std::optional<std::string> found;
  reveal_.bind(1, roundId);
  if (reveal_.step()) found = reveal_.text(0);
  reveal_.reset();
  return found;
}

TableLedgerStore::Totals TableLedgerStore::totals(int64_t userId) {
  std::lock_guard lock(db_.mutex());
  Totals totals;
  totals_.bind(1, userId);
  if (totals_.step()) totals = {totals_.integer(0), totals_.integer(1), totals_.integer(2)};
  totals_.reset();
  return totals;
}

}  // namespace quorvin::server
