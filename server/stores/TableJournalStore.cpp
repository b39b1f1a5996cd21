/*
 * Keeps the state of the tables that has to outlive the process: opened tables, search tickets and
 * the stakes of rounds in play. A stake is written with stake() and later flagged by settle(), and
 * that flag decides whether the ledger's recovery records the round or refunds it. The methods
 * take the database mutex themselves, so they must not be called while the caller holds it.
 */
#include "server/stores/TableJournalStore.h"

namespace quorvin::server {

TableJournalStore::TableJournalStore(Database& db)
    : db_(db),
      insertTable_(db.prepare("INSERT INTO table_directory (game, variant, stake, opened_at) VALUES (?1, ?2, ?3, ?4)")),
      selectTable_(db.prepare("SELECT game, variant, stake FROM table_directory WHERE id = ?1")),
      selectTickets_(db.prepare("SELECT digest, user_id, table_name, expires, used FROM table_tickets")),
      upsertTicket_(db.prepare("INSERT OR REPLACE INTO table_tickets (digest, user_id, table_name, expires, used) "
                               "VALUES (?1, ?2, ?3, ?4, ?5)")),
      deleteTicket_(db.prepare("DELETE FROM table_tickets WHERE digest = ?1")),
      upsertStake_(db.prepare("INSERT INTO table_stakes (round_id, user_id, table_id, seat, bet, win) "
                              "VALUES (?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT (round_id, user_id) DO UPDATE SET "
                              "seat = excluded.seat, bet = excluded.bet, win = excluded.win")),
      settleRound_(db.prepare("UPDATE table_stakes SET settled = 1 WHERE round_id = ?1")) {}

std::optional<int64_t> TableJournalStore::addTable(const OpenedTable& table, int64_t now) {
  std::lock_guard lock(db_.mutex());
  if (!insertTable_.bind(1, table.game).bind(2, int64_t{table.variant}).bind(3, table.stake).bind(4, now).run()) {
    return std::nullopt;
  }
  // Read under the same lock as the insert, so an insert made under this mutex by another thread
  // cannot slip in between. The id is the one findTable() takes.
  return db_.lastInsertId();
}

std::optional<TableJournalStore::OpenedTable> TableJournalStore::findTable(int64_t tableId) {
  std::lock_guard lock(db_.mutex());
  std::optional<OpenedTable> table;
  selectTable_.bind(1, tableId);
  if (selectTable_.step()) {
    table = OpenedTable{selectTable_.text(0), static_cast<int>(selectTable_.integer(1)), selectTable_.integer(2)};
  }
  selectTable_.reset();
  return table;
}

std::vector<TableJournalStore::Ticket> TableJournalStore::tickets() {
  std::lock_guard lock(db_.mutex());
  std::vector<Ticket> tickets;
  while (selectTickets_.step()) {
    tickets.push_back({selectTickets_.blob(0), selectTickets_.integer(1), selectTickets_.text(2),
                       selectTickets_.integer(3), selectTickets_.integer(4) != 0});
  }
  selectTickets_.reset();
  return tickets;
}

// Writes the whole row, so marking a ticket as used means passing its other fields again too.
bool TableJournalStore::putTicket(const Ticket& ticket) {
  std::lock_guard lock(db_.mutex());
  return upsertTicket_.bindBlob(1, ticket.digest)
      .bind(2, ticket.userId)
      .bind(3, ticket.table)
      .bind(4, ticket.expires)
      .bind(5, int64_t{ticket.used})
      .run();
}

bool TableJournalStore::dropTicket(const std::string& digest) {
  std::lock_guard lock(db_.mutex());
  return deleteTicket_.bindBlob(1, digest).run();
}

// Keyed by round and account: a second call overwrites seat, bet and win instead of adding to
// them. A bet of 10 followed by one of 30 leaves 30. The table id and the settled flag of an
// existing row stay as they were.
bool TableJournalStore::stake(const Stake& stake) {
  std::lock_guard lock(db_.mutex());
  return upsertStake_.bind(1, stake.roundId)
      .bind(2, stake.userId)
      .bind(3, stake.tableId)
      .bind(4, int64_t{stake.seat})
      .bind(5, stake.bet)
      .bind(6, stake.win)
      .run();
}

// Flags the stakes the round has at this moment; a row first inserted afterwards is not covered by
// this call.
bool TableJournalStore::settle(const std::string& roundId) {
  std::lock_guard lock(db_.mutex());
  return settleRound_.bind(1, roundId).run();
}

}  // namespace quorvin::server
