/*
 * Drives WAL checkpoints from a loop that waits on wake_. logGrew() only raises a flag and
 * returns, and run() picks the restart mode when that flag is up or the passive mode otherwise.
 * mutex_ guards the two flags and is released while SQLite works, so logGrew() does not wait for a
 * checkpoint.
 */
#include "server/db/WalCheckpointer.h"

#include "server/base/ServerLog.h"

#include <sqlite3.h>

#include <chrono>

namespace quorvin::server {

WalCheckpointer::WalCheckpointer(const std::string& path, std::mutex& writers) : writers_(writers) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    serverLog("sqlite: cannot open %s for checkpoints", path.c_str());
    // SQLite usually hands back a handle even when opening fails, and it has to be closed. The
    // null db_ then makes running() false.
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  sqlite3_busy_timeout(db_, 1000);
  // A connection only opens the log when it first reads; until then a checkpoint does nothing.
  // The checkpoint syncs the log before copying it and the database before the log is reused.
  if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL; SELECT COUNT(*) FROM sqlite_schema;", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    serverLog("sqlite: cannot read %s for checkpoints: %s", path.c_str(), sqlite3_errmsg(db_));
    sqlite3_close(db_);
    db_ = nullptr;
    return;
  }
  thread_ = std::thread([this] { run(); });
}

WalCheckpointer::~WalCheckpointer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // The thread was never started if the constructor returned early. Otherwise it must end before
  // its connection is closed.
  if (thread_.joinable()) thread_.join();
  sqlite3_close(db_);
}

void WalCheckpointer::logGrew(int frames) {
  if (frames < kRestartFrames) return;
  {
    std::lock_guard lock(mutex_);
    if (restartWanted_) return;
    restartWanted_ = true;
  }
  wake_.notify_one();
}

void WalCheckpointer::checkpoint(int mode) {
  int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, mode, nullptr, nullptr);
  // SQLITE_BUSY only means other connections were in the way; a later round tries again.
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) serverLog("sqlite: checkpoint failed: %s", sqlite3_errmsg(db_));
}

void WalCheckpointer::run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    wake_.wait_for(lock, std::chrono::seconds(1), [this] { return stopping_ || restartWanted_; });
    bool restart = restartWanted_;
    lock.unlock();
    if (restart) {
      std::lock_guard quiet(writers_);
      checkpoint(SQLITE_CHECKPOINT_RESTART);
    } else {
      checkpoint(SQLITE_CHECKPOINT_PASSIVE);
    }
    lock.lock();
    // The flag drops only after the checkpoint, so reports arriving meanwhile do not queue a
    // second restart.
    if (restart) restartWanted_ = false;
  }
}

}  // namespace quorvin::server
