#pragma once

#include "server/db/Statement.h"
#include "server/db/WalCheckpointer.h"

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;

namespace quorvin::server {

// The server's SQLite database: one connection in WAL mode, used under one lock. Every store
// takes the lock for a whole request, so a request's reads and writes are one atomic unit.
class Database {
 public:
  // Opens (creating if needed) the file; ":memory:" gives a private in-memory database. A file
  // database is checkpointed in the background (WalCheckpointer).
  static std::unique_ptr<Database> open(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::mutex& mutex() { return mutex_; }
  Statement prepare(std::string_view sql) { return Statement(db_, sql); }
  // Runs fixed SQL text (schema, BEGIN, COMMIT); never used with outside values.
  bool exec(const char* sql);
  int64_t lastInsertId() const;

  // BEGIN IMMEDIATE ... COMMIT; rolls back unless commit() was called.
  class Transaction {
   public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool begun() const { return begun_; }
    bool commit();

   private:
    Database& db_;
    bool begun_ = false;
    bool done_ = false;
  };

 private:
  // The log's hard bound in frames, kept by the writer if the checkpointer falls behind.
  static constexpr int kMaxLogFrames = 4 * WalCheckpointer::kRestartFrames;

  explicit Database(sqlite3* db) : db_(db) {}
  static int onCommit(void* self, sqlite3* db, const char* name, int frames);

  sqlite3* db_;
  std::mutex mutex_;
  std::unique_ptr<WalCheckpointer> checkpointer_;  // stopped before the connection closes
};

}  // namespace quorvin::server
