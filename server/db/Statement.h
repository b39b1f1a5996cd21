#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace quorvin::server {

// One prepared SQLite statement, kept for reuse. Values are only ever bound, never spliced into SQL.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool valid() const { return stmt_ != nullptr; }

  // Binding starts a fresh run: the first bind after a run resets the statement.
  Statement& bind(int index, int64_t value);
  Statement& bind(int index, std::string_view value);
  Statement& bindBlob(int index, std::string_view value);
  Statement& bindNull(int index);

  // Steps once: true while a row is available. done() then tells whether the run finished cleanly.
  bool step();
  // Runs a statement that returns no rows; false on an error (already logged).
  bool run();
  bool failed() const { return failed_; }

  int64_t integer(int column) const;
  std::string text(int column) const;
  std::string blob(int column) const;
  bool isNull(int column) const;

  void reset();

 private:
  void prepareForBinding();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* stmt_ = nullptr;
  bool dirty_ = false;
  bool failed_ = false;
};

}  // namespace quorvin::server
