#pragma once

#include <memory>
#include <string>

#include "engine/services/UserDefault.h"

struct sqlite3;

namespace engine {

// The settings store in one SQLite file (one table, write-ahead log, one transaction per flush,
// synchronous commits), so that a crash at any moment leaves the last flushed state. The file and
// its journal are readable by the owner only: the store holds the account secret.
class SqliteUserDefault : public UserDefault {
 public:
  // Opens or creates the store at path. A file SQLite reports as damaged is moved aside to
  // path + ".corrupt" (its -wal and -shm beside it as ".corrupt-wal" and ".corrupt-shm") and a
  // fresh store is made. Null (logged) when no store can be opened, among others when another
  // process holds the store for longer than the two-second busy timeout: the file is left alone.
  static std::unique_ptr<SqliteUserDefault> open(const std::string& path);
  ~SqliteUserDefault() override;

  const std::string& path() const { return path_; }

 protected:
  bool writeChanges(const std::map<std::string, UserDefaultValue>& changes) override;

 private:
  SqliteUserDefault(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

  sqlite3* db_;
  std::string path_;
};

}  // namespace engine
