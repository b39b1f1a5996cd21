#include "engine/services/SqliteUserDefault.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "engine/base/Log.h"

namespace engine {
namespace {

struct StatementCloser {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

struct DatabaseCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

Statement prepare(sqlite3* db, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
    log(LogLevel::Error, "UserDefault: cannot prepare statement: %s", sqlite3_errmsg(db));
    return nullptr;
  }
  return Statement(statement);
}

bool execute(sqlite3* db, const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  log(LogLevel::Error, "UserDefault: '%s' failed: %s", sql, message ? message : sqlite3_errmsg(db));
  sqlite3_free(message);
  return false;
}

// Creates the file owner-only before SQLite sees it; SQLite gives its journal the same mode.
bool restrictFileMode(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (fd < 0) {
    log(LogLevel::Error, "UserDefault: cannot create %s", path.c_str());
    return false;
  }
  const bool restricted = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  ::close(fd);
  if (!restricted) log(LogLevel::Error, "UserDefault: cannot restrict the mode of %s", path.c_str());
  return restricted;
}

// Whether the last failure on db was SQLite finding the file damaged (not busy, not out of space).
bool failedOnCorruption(sqlite3* db) {
  const int code = sqlite3_errcode(db) & 0xff;
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Sets corrupt when the check ran and found damage, or could not run because of it.
bool isIntact(sqlite3* db, bool& corrupt) {
  Statement check = prepare(db, "PRAGMA quick_check");
  if (!check || sqlite3_step(check.get()) != SQLITE_ROW) {
    corrupt = failedOnCorruption(db);
    return false;
  }
  const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
  corrupt = !verdict || std::string(verdict) != "ok";
  return !corrupt;
}

// Null when the file cannot be used as a settings store; corrupt tells whether SQLite found it
// damaged, as opposed to busy (another process holding it) or unreachable.
Database openDatabase(const std::string& path, bool& corrupt) {
  corrupt = false;
  if (!restrictFileMode(path)) return nullptr;
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  if (opened != SQLITE_OK) {
    log(LogLevel::Error, "UserDefault: cannot open %s: %s", path.c_str(), raw ? sqlite3_errmsg(raw) : "out of memory");
    return nullptr;
  }
  sqlite3_busy_timeout(db.get(), 2000);
  // Until the store is found sound, closing must not fold its log into it or delete the log.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  if (!isIntact(db.get(), corrupt)) return nullptr;
  if (!execute(db.get(), "PRAGMA journal_mode=WAL") || !execute(db.get(), "PRAGMA synchronous=FULL") ||
      !execute(db.get(), "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID")) {
    corrupt = failedOnCorruption(db.get());
    return nullptr;
  }
  return db;
}

bool readAll(sqlite3* db, std::map<std::string, UserDefaultValue>& values) {
  Statement select = prepare(db, "SELECT key, value FROM settings");
  if (!select) return false;
  int step;
  while ((step = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    if (!keyText) continue;
    const std::string key(keyText, static_cast<size_t>(sqlite3_column_bytes(select.get(), 0)));
    switch (sqlite3_column_type(select.get(), 1)) {
      case SQLITE_INTEGER:
        values[key] = static_cast<int64_t>(sqlite3_column_int64(select.get(), 1));
        break;
      case SQLITE_FLOAT:
        values[key] = sqlite3_column_double(select.get(), 1);
        break;
      case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
        values[key] = std::string(text, static_cast<size_t>(sqlite3_column_bytes(select.get(), 1)));
        break;
      }
      default:
        break;
    }
  }
  return step == SQLITE_DONE;
}

bool bindValue(sqlite3_stmt* statement, const UserDefaultValue& value) {
  if (const auto* b = std::get_if<bool>(&value)) return sqlite3_bind_int64(statement, 2, *b ? 1 : 0) == SQLITE_OK;
  if (const auto* i = std::get_if<int64_t>(&value)) return sqlite3_bind_int64(statement, 2, *i) == SQLITE_OK;
  if (const auto* d = std::get_if<double>(&value)) return sqlite3_bind_double(statement, 2, *d) == SQLITE_OK;
  const auto& text = std::get<std::string>(value);
  return sqlite3_bind_text64(statement, 2, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

// Moves the store and its journal files aside together: the log may hold committed flushes that
// someone recovering the file needs.
bool moveAside(const std::string& path, const std::string& aside) {
  if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
  for (const char* suffix : {"-wal", "-shm"}) std::rename((path + suffix).c_str(), (aside + suffix).c_str());
  return true;
}

}  // namespace

std::unique_ptr<SqliteUserDefault> SqliteUserDefault::open(const std::string& path) {
  bool corrupt = false;
  Database db = openDatabase(path, corrupt);
  std::map<std::string, UserDefaultValue> values;
  if (db && !readAll(db.get(), values)) {
    corrupt = failedOnCorruption(db.get());
    db.reset();
  }
  if (db) sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  if (!db) {
    struct stat info {};
    if (!corrupt || ::stat(path.c_str(), &info) != 0 || info.st_size == 0) {
      // Busy (another process holds it past the timeout), unreadable or missing: the file is left
      // as it is, so nothing in it is lost.
      log(LogLevel::Error, "UserDefault: cannot open the store %s", path.c_str());
      return nullptr;
    }
    const std::string aside = path + ".corrupt";
    log(LogLevel::Error, "UserDefault: %s is damaged; moving it and its journal to %s", path.c_str(), aside.c_str());
    if (!moveAside(path, aside)) return nullptr;
    values.clear();
    db = openDatabase(path, corrupt);
    if (!db) return nullptr;
  }
  std::unique_ptr<SqliteUserDefault> store(new SqliteUserDefault(db.release(), path));
  store->load(std::move(values));
  return store;
}

SqliteUserDefault::~SqliteUserDefault() {
  sqlite3_close_v2(db_);
}

bool SqliteUserDefault::writeChanges(const std::map<std::string, UserDefaultValue>& changes) {
  Statement upsert = prepare(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)");
  if (!upsert || !execute(db_, "BEGIN IMMEDIATE")) return false;
  for (const auto& [key, value] : changes) {
    sqlite3_reset(upsert.get());
    const bool bound =
        sqlite3_bind_text64(upsert.get(), 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK &&
        bindValue(upsert.get(), value);
    if (!bound || sqlite3_step(upsert.get()) != SQLITE_DONE) {
      log(LogLevel::Error, "UserDefault: cannot write a setting: %s", sqlite3_errmsg(db_));
      execute(db_, "ROLLBACK");
      return false;
    }
  }
  if (execute(db_, "COMMIT")) return true;
  execute(db_, "ROLLBACK");
  return false;
}

}  // namespace engine
