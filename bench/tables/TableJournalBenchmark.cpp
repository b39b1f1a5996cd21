// What the tables' journal costs on a real database file (WAL, as the server opens it): one
// stake rewritten on a table's strand, and a ticket issued by the table search and redeemed by the
// connection it admits.
#include "server/core/TableAccounts.h"
#include "server/db/Schema.h"
#include "server/tables/TicketBook.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace quorvin::server;

// A fresh database in a folder of its own, removed afterwards.
struct JournalFile {
  JournalFile() : dir(std::filesystem::temp_directory_path() / ("quorvin-journal-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
    db = Database::open((dir / "quorvin-server.sqlite").string());
    db->exec(kSchema);
    journal = std::make_unique<TableAccounts>(*db, ServerConfig{});
  }
  ~JournalFile() {
    journal.reset();
    db.reset();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  std::unique_ptr<Database> db;
  std::unique_ptr<TableAccounts> journal;
};

void BM_JournalStake(benchmark::State& state) {
  JournalFile file;
  const int64_t table = *file.journal->addTable("teenpatti", 0, 100);
  int64_t bet = 0;
  for (auto _ : state) {
    bet += 100;
    file.journal->stake("a-running-round", table, {1, 0, bet, 0});
  }
}
BENCHMARK(BM_JournalStake)->UseRealTime();

void BM_TicketIssueAndRedeem(benchmark::State& state) {
  JournalFile file;
  tables::TicketBook book(*file.journal, 1000, 60);
  int64_t user = 0;
  for (auto _ : state) {
    ++user;
    const std::string ticket = book.issue(user, "teenpatti/1", 1000, 120);
    benchmark::DoNotOptimize(book.redeem(ticket, user, "teenpatti/1", 1000));
  }
}
BENCHMARK(BM_TicketIssueAndRedeem)->UseRealTime();

}  // namespace
