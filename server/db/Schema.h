#pragma once

namespace quorvin::server {

// The tables of the server's database. Applied at every start; statements only create what is
// missing, so an existing database keeps its data.
inline constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS accounts (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  name TEXT NOT NULL,
  avatar TEXT NOT NULL,
  social_id TEXT UNIQUE,
  coins INTEGER NOT NULL DEFAULT 0,
  diamonds INTEGER NOT NULL DEFAULT 0,
  tickets INTEGER NOT NULL DEFAULT 0,
  cash INTEGER NOT NULL DEFAULT 0,
  pending_coins INTEGER NOT NULL DEFAULT 0,
  pending_diamonds INTEGER NOT NULL DEFAULT 0,
  pending_tickets INTEGER NOT NULL DEFAULT 0,
  pending_cash INTEGER NOT NULL DEFAULT 0,
  legacy_chips INTEGER NOT NULL DEFAULT 0,
  previous_id INTEGER,
  rated INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  last_seen INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS accounts_by_coins ON accounts (coins DESC, id);
CREATE INDEX IF NOT EXISTS accounts_by_last_seen ON accounts (last_seen);

CREATE TABLE IF NOT EXISTS credentials (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES accounts (id),
  secret_hash BLOB NOT NULL,
  created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS credentials_by_user ON credentials (user_id);

CREATE TABLE IF NOT EXISTS transactions (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL REFERENCES accounts (id),
  applied INTEGER NOT NULL DEFAULT 0,
  coins INTEGER NOT NULL DEFAULT 0,
  diamonds INTEGER NOT NULL DEFAULT 0,
  tickets INTEGER NOT NULL DEFAULT 0,
  credit_coins INTEGER NOT NULL DEFAULT 0,
  credit_diamonds INTEGER NOT NULL DEFAULT 0,
  credit_tickets INTEGER NOT NULL DEFAULT 0,
  credit_cash INTEGER NOT NULL DEFAULT 0,
  next_id INTEGER
);
CREATE INDEX IF NOT EXISTS transactions_by_next ON transactions (next_id);

-- A stale transaction id a device sent, and the fresh transaction it was handed instead.
CREATE TABLE IF NOT EXISTS stale_transactions (
  user_id INTEGER NOT NULL REFERENCES accounts (id),
  stale_id INTEGER NOT NULL,
  next_id INTEGER NOT NULL,
  PRIMARY KEY (user_id, stale_id)
);

CREATE TABLE IF NOT EXISTS scores (
  board TEXT NOT NULL,
  period INTEGER NOT NULL,
  user_id INTEGER NOT NULL REFERENCES accounts (id),
  score INTEGER NOT NULL,
  PRIMARY KEY (board, period, user_id)
);
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores (board, period, score DESC, user_id);

CREATE TABLE IF NOT EXISTS devices (
  id TEXT PRIMARY KEY,
  app_id TEXT NOT NULL,
  token TEXT NOT NULL,
  debug INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS analytics_batches (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  user_id INTEGER NOT NULL,
  start_time INTEGER NOT NULL,
  client_time INTEGER NOT NULL,
  received_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS analytics_events (
  batch_id INTEGER NOT NULL REFERENCES analytics_batches (id),
  seq INTEGER NOT NULL,
  event INTEGER NOT NULL,
  delta INTEGER NOT NULL,
  custom_event TEXT,
  args TEXT NOT NULL,
  PRIMARY KEY (batch_id, seq)
);

-- The tables' ledger: every finished round and what each seat's account bet and won in it
-- (negative user ids are bots).
CREATE TABLE IF NOT EXISTS table_rounds (
  round_id TEXT PRIMARY KEY,
  game TEXT NOT NULL,
  variant INTEGER NOT NULL,
  stake INTEGER NOT NULL,
  table_id INTEGER NOT NULL,
  ended_at INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS table_round_entries (
  round_id TEXT NOT NULL REFERENCES table_rounds (round_id),
  user_id INTEGER NOT NULL,
  seat INTEGER NOT NULL,
  bet INTEGER NOT NULL,
  win INTEGER NOT NULL,
  PRIMARY KEY (round_id, user_id)
);

CREATE INDEX IF NOT EXISTS table_round_entries_by_user ON table_round_entries (user_id);

-- Each finished round's reveal (its seed and draws, as GET /rounds/<round_id> answers it).
CREATE TABLE IF NOT EXISTS table_round_reveals (
  round_id TEXT PRIMARY KEY REFERENCES table_rounds (round_id),
  reveal TEXT NOT NULL
);

-- What the tables keep so that a restarted server (even after a kill) loses no seat and no stake.
-- Every table opened, by the id in its name, so that a ticket's table can be opened again.
CREATE TABLE IF NOT EXISTS table_directory (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  game TEXT NOT NULL,
  variant INTEGER NOT NULL,
  stake INTEGER NOT NULL,
  opened_at INTEGER NOT NULL
);

-- The table search's tickets, by the SHA-256 digest of the ticket (the ticket takes the seat).
CREATE TABLE IF NOT EXISTS table_tickets (
  digest BLOB PRIMARY KEY,
  user_id INTEGER NOT NULL,
  table_name TEXT NOT NULL,
  expires INTEGER NOT NULL,
  used INTEGER NOT NULL
);

-- The running rounds' bets and wins by account, kept from the first chip until the round is in the
-- ledger; settled once the round's results are out. What a restart finds here was interrupted.
CREATE TABLE IF NOT EXISTS table_stakes (
  round_id TEXT NOT NULL,
  user_id INTEGER NOT NULL,
  table_id INTEGER NOT NULL,
  seat INTEGER NOT NULL,
  bet INTEGER NOT NULL,
  win INTEGER NOT NULL,
  settled INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (round_id, user_id)
);

-- Stakes of interrupted rounds given back to their accounts (as a server credit).
CREATE TABLE IF NOT EXISTS table_refunds (
  round_id TEXT NOT NULL,
  user_id INTEGER NOT NULL,
  amount INTEGER NOT NULL,
  refunded_at INTEGER NOT NULL,
  PRIMARY KEY (round_id, user_id)
);
)sql";

}  // namespace quorvin::server
