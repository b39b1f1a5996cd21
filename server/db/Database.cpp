#include "server/db/Database.h"

#include "server/base/ServerLog.h"

#include <sqlite3.h>

namespace quorvin::server {

std::unique_ptr<Database> Database::open(const std::string& path) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    serverLog("sqlite: cannot open %s: %s", path.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  std::unique_ptr<Database> database(new Database(db));
  sqlite3_busy_timeout(db, 5000);
  // WAL with NORMAL sync: a commit is durable against a crash of the process, and the log is
  // synced at checkpoints, which keeps a sync request to a few microseconds of I/O.
  if (!database->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;")) return nullptr;
  if (path != ":memory:") {
    auto checkpointer = std::make_unique<WalCheckpointer>(path);
    // Without the background thread the connection keeps checkpointing by itself.
    if (checkpointer->running() && database->exec("PRAGMA wal_autocheckpoint=0;")) {
      database->checkpointer_ = std::move(checkpointer);
    }
  }
  return database;
}

Database::~Database() {
  sqlite3_close(db_);
}

bool Database::exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    serverLog("sqlite: %s", error ? error : "error");
    sqlite3_free(error);
    return false;
  }
  return true;
}

int64_t Database::lastInsertId() const {
  return sqlite3_last_insert_rowid(db_);
}

Database::Transaction::Transaction(Database& db) : db_(db) {
  begun_ = db_.exec("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
  if (begun_ && !done_) db_.exec("ROLLBACK");
}

bool Database::Transaction::commit() {
  if (!begun_ || done_) return false;
  done_ = true;
  if (db_.exec("COMMIT")) return true;
  db_.exec("ROLLBACK");
  return false;
}

}  // namespace quorvin::server
