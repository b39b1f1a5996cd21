// What the tables' journal costs on a real database file (WAL, as the server opens it): one
// stake rewritten on a table's strand, and a ticket's life (issued by the table search, redeemed
// by the connection it admits, revoked when the seat is given up).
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
  JournalFile()
      : dir(std::filesystem::temp_directory_path() / ("quorvin-journal-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir);
    db = Database::open((dir / "quorvin-server.sqlite").string());
    db->exec(kSchema);
    ServerConfig config;
    config.clock = [] { return int64_t{1000}; };
    journal = std::make_unique<TableAccounts>(*db, config);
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

// On a floor of 1,000 seated players (their used tickets in the book): one more player's ticket
// issued, redeemed by his connection, and revoked when he leaves.
void BM_TicketIssueAndRedeem(benchmark::State& state) {
  JournalFile file;
  tables::TicketBook book(*file.journal, 1000, 60);
  for (int64_t user = 1; user <= 1000; ++user) {
    const std::string table = "teenpatti/" + std::to_string(user / 5 + 1);
    book.redeem(book.issue(user, table, 1000, 120), user, table, 1000);
  }
  for (auto _ : state) {
    const std::string ticket = book.issue(5000, "teenpatti/999", 1000, 120);
    benchmark::DoNotOptimize(book.redeem(ticket, 5000, "teenpatti/999", 1000));
    book.revoke(5000, "teenpatti/999");
  }
}
BENCHMARK(BM_TicketIssueAndRedeem)->UseRealTime();

}  // namespace
