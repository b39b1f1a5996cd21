#pragma once

#include "server/tables/GameCatalog.h"
#include "server/tables/RoundArchive.h"
#include "server/tables/Table.h"
#include "server/tables/TableDirectory.h"
#include "server/tables/TableJournal.h"
#include "server/tables/TableSettings.h"
#include "server/tables/TicketBook.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace quorvin::server::tables {

// The tables of this process: it opens them as the table search needs them, runs them on threads
// of its own (one strand per table), hands out and checks the tickets, and keeps the reveals of
// finished rounds. Tables, tickets and stakes are written to the journal, so a server started
// again on the same journal opens a table again when a player's ticket for it comes back.
class TableService final : public TableDirectory {
 public:
  struct Config {
    TableSettings settings;
    GameCatalog games = GameCatalog::standard();
    // The account's confirmed coins, read when a player sits down; nullopt for an unknown account.
    std::function<std::optional<int64_t>(int64_t userId)> balance;
    // Every finished round, for the ledger of bets and wins (called on the table's strand).
    std::function<void(const RoundRecord&)> ledger;
    // Where the ledger keeps the reveals (the server's database): set, the service keeps none in
    // memory, which would grow with every round; unset, the latest rounds are kept in memory.
    std::function<std::optional<std::string>(const std::string& roundId)> reveal;
    // Wall-clock seconds since the Unix epoch.
    std::function<int64_t()> clock;
    // Required; outlives the service.
    TableJournal* journal = nullptr;
  };
  // Why a connection is refused, with the HTTP status it gets.
  enum class Refusal { None, BadAddress, UnknownTable, BadTicket, NameTooLong, UnknownAccount };
  struct Admission {
    Refusal refusal = Refusal::None;
    std::shared_ptr<Table> table;
    Table::Joining player;
  };

  explicit TableService(Config config);
  ~TableService() override;
  TableService(const TableService&) = delete;
  TableService& operator=(const TableService&) = delete;

  Found findTable(const Search& search) override;
  std::optional<std::string> revealRound(const std::string& roundId) override;

  // Checks a connection's address ("/tables/<game>/<table>/<ticket>/<uid>?name=&avatar="): the
  // ticket must be this account's for this table, and still good; the account must exist.
  Admission admit(std::string_view target);

  const TableSettings& settings() const { return config_.settings; }
  size_t tableCount() const;

 private:
  // A table under the journal's id, or null when the journal could not give one. Under mutex_.
  std::shared_ptr<Table> openTable(const GameRules& rules, TableInfo info);
  // The table the journal names, opened again if this process does not hold it; null for a game
  // or variant it does not run. Call with a ticket already checked, so that no stranger opens one.
  std::shared_ptr<Table> tableFor(const TableInfo& named);
  int64_t now() const { return config_.clock(); }

  Config config_;
  boost::asio::io_context io_;
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
  TicketBook tickets_;
  RoundArchive archive_;
  mutable std::mutex mutex_;
  std::map<int64_t, std::shared_ptr<Table>> tables_;
  std::unordered_map<int64_t, int64_t> seatedAt_;  // account -> the table where it holds a seat
  std::vector<std::thread> threads_;
};

}  // namespace quorvin::server::tables
