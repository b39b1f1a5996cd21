/*
 * Carries one SQLite prepared statement through its life: compile, bind, step, read columns,
 * rewind, finalize. The dirty_ flag ties the calls together: step() sets it, and the next bind
 * sees it and resets the statement, so a new run starts without old bindings. Column readers are
 * meaningful only after step() has returned true and before reset().
 */
#include "server/db/Statement.h"

#include "server/base/ServerLog.h"

#include <sqlite3.h>

#include <utility>

namespace quorvin::server {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  // The length is passed explicitly, so sql need not end in a NUL.
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) !=
      SQLITE_OK) {
    serverLog("sqlite: cannot prepare statement: %s", sqlite3_errmsg(db));
    stmt_ = nullptr;
  }
}

Statement::~Statement() {
  sqlite3_finalize(stmt_);
}

// Taking stmt_ out of other leaves null there, so the handle keeps one owner and is finalized
// once.
Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::exchange(other.stmt_, nullptr)), dirty_(other.dirty_), failed_(other.failed_) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  if (this != &other) {
    sqlite3_finalize(stmt_);
    db_ = other.db_;
    stmt_ = std::exchange(other.stmt_, nullptr);
    dirty_ = other.dirty_;
    failed_ = other.failed_;
  }
  return *this;
}

void Statement::prepareForBinding() {
  if (dirty_) reset();
}

void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  dirty_ = false;
  failed_ = false;
}

Statement& Statement::bind(int index, int64_t value) {
  prepareForBinding();
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::bind(int index, std::string_view value) {
  prepareForBinding();
  // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so the caller's buffer may be a
  // temporary that is gone before step().
  sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindBlob(int index, std::string_view value) {
  prepareForBinding();
  sqlite3_bind_blob(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::bindNull(int index) {
  prepareForBinding();
  sqlite3_bind_null(stmt_, index);
  return *this;
}

bool Statement::step() {
  if (!dirty_) failed_ = false;
  dirty_ = true;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    failed_ = true;
    serverLog("sqlite: step failed: %s", sqlite3_errmsg(db_));
  }
  return false;
}

bool Statement::run() {
  while (step()) {
  }
  // The result is taken before reset(), which clears failed_.
  bool ok = !failed_;
  reset();
  return ok;
}

int64_t Statement::integer(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

std::string Statement::text(int column) const {
  const unsigned char* value = sqlite3_column_text(stmt_, column);
  // The explicit length keeps embedded NUL bytes. A NULL column reads as an empty string, so only
  // isNull() tells the two apart.
  return value ? std::string(reinterpret_cast<const char*>(value), sqlite3_column_bytes(stmt_, column)) : std::string();
}

std::string Statement::blob(int column) const {
  const void* value = sqlite3_column_blob(stmt_, column);
  return value ? std::string(static_cast<const char*>(value), sqlite3_column_bytes(stmt_, column)) : std::string();
}

bool Statement::isNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace quorvin::server
