#include "server/db/Database.h"

#include "server/base/ServerLog.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvin::server {

namespace {

// The database holds secret digests and push tokens: owner-only, and SQLite gives its log and
// shared-memory files the mode of the database file.
bool createOwnerOnly(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0 || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    serverLog("cannot create %s owner-only", path.c_str());
    if (fd >= 0) ::close(fd);
    return false;
  }
  ::close(fd);
  // Journal files left by an earlier version keep the mode they were made with.
  for (const char* suffix : {"-wal", "-shm"}) ::chmod((path + suffix).c_str(), S_IRUSR | S_IWUSR);
  return true;
}

}  // namespace

std::unique_ptr<Database> Database::open(const std::string& path) {
  if (path != ":memory:" && !createOwnerOnly(path)) return nullptr;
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
    auto checkpointer = std::make_unique<WalCheckpointer>(path, database->mutex_);
    // Without the background thread the connection keeps checkpointing by itself.
    if (checkpointer->running()) {
      database->checkpointer_ = std::move(checkpointer);
      sqlite3_wal_hook(db, &Database::onCommit, database.get());
      // A log that once grew past the bound is cut back when it next starts again.
      constexpr int64_t kLimitBytes = int64_t{WalCheckpointer::kRestartFrames} * 4096;
      database->exec(("PRAGMA journal_size_limit=" + std::to_string(kLimitBytes) + ";").c_str());
    }
  }
  return database;
}

// Replaces SQLite's automatic checkpoint. Normally it only hands the log's size to the background
// thread; should that thread fall behind, the writer restarts the log itself, so the log stays
// bounded whatever the load.
int Database::onCommit(void* self, sqlite3* db, const char* name, int frames) {
  auto* database = static_cast<Database*>(self);
  database->checkpointer_->logGrew(frames);
  if (frames >= kMaxLogFrames) sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_RESTART, nullptr, nullptr);
  return SQLITE_OK;
}

Database::~Database() {
  checkpointer_.reset();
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
