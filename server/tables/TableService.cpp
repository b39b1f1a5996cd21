/*
 * Pairs players with tables in two steps: a search picks or opens a table and answers with a path
 * holding a ticket, and a later connection on that path is checked and handed the table with the
 * player's details. Admission does not seat anyone; seating happens on the table's own executor.
 * Tables report back through event callbacks, which run on the worker threads and keep the
 * account-to-table map, the ticket book and the journal in step. That map and the table map are
 * shared between searches, admissions and callbacks under one mutex.
 */
#include "server/tables/TableService.h"

#include "server/base/ServerLog.h"
#include "server/tables/JoinAddress.h"
#include "server/tables/PlayerText.h"
#include "server/tables/StrandExecutor.h"

#include <chrono>

namespace quorvin::server::tables {

namespace {

// Fills in the system clock when the caller gave none. It has to happen before the config is
// stored, because the ticket book's initialiser already calls now().
TableService::Config withClock(TableService::Config config) {
  if (!config.clock) {
    config.clock = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  return config;
}

}  // namespace

TableService::TableService(Config config)
    : config_(withClock(std::move(config))),
      work_(boost::asio::make_work_guard(io_)),
      tickets_(*config_.journal, now(), static_cast<int64_t>(config_.settings.reconnectGrace)) {
  // A setting of 0 or less still gives one thread; without one, no table would ever run. The work
  // guard keeps run() from returning while no table has anything to do.
  const int threads = std::max(1, config_.settings.threads);
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
}

TableService::~TableService() {
  work_.reset();
  io_.stop();
  // Joined before mutex_ is taken: a callback still running may be waiting for that mutex, and
  // holding it here would deadlock. The callbacks also capture this, so no thread may outlive the
  // members.
  for (auto& thread : threads_) thread.join();
  std::lock_guard lock(mutex_);
  tables_.clear();
}

size_t TableService::tableCount() const {
  std::lock_guard lock(mutex_);
  return tables_.size();
}

// The caller holds mutex_, which is not recursive, so nothing here may lock it again. The
// callbacks do lock it, but later, from the table's strand.
std::shared_ptr<Table> TableService::openTable(const GameRules& rules, TableInfo info) {
  const std::string key = info.game + "/" + std::to_string(info.tableId);
  const int64_t tableId = info.tableId;
  Table::Events events;
  events.seated = [this, tableId](int64_t userId) {
    std::lock_guard lock(mutex_);
    seatedAt_[userId] = tableId;
  };
  events.seatFreed = [this, key, tableId](int64_t userId) {
    tickets_.revoke(userId, key);
    std::lock_guard lock(mutex_);
    // The map keeps one table per account, so the entry may already name a newer seat: if the
    // account moved from table 7 to table 9, the freeing of its seat at 7 must leave the entry for
    // 9.
    if (auto found = seatedAt_.find(userId); found != seatedAt_.end() && found->second == tableId)
      seatedAt_.erase(found);
  };
  events.roundFinished = [this](RoundRecord record) {
    // The same condition decides where revealRound looks, so the two must change together.
    if (!config_.reveal) archive_.add(record);
    if (config_.ledger) config_.ledger(record);
  };
  events.staked = [this, tableId](const std::string& roundId, const RoundRecord::Entry& entry) {
    config_.journal->stake(roundId, tableId, entry);
  };
  events.settled = [this](const std::string& roundId) { config_.journal->settle(roundId); };
  auto table = std::make_shared<Table>(std::move(info), rules, config_.settings, std::make_shared<StrandExecutor>(io_),
                                       std::move(events));
  // Posted, not called, since a table's work belongs on its executor. Tasks run in the order
  // posted, so whatever is posted to this table after it is returned finds the dealer made.
  table->executor().post([table] { table->open(); });
  tables_.emplace(tableId, table);
  const TableInfo& opened = table->table();
  serverLog("table %s opened (variant %d, stake %lld)", key.c_str(), opened.variant,
            static_cast<long long>(opened.stake));
  return table;
}

std::shared_ptr<Table> TableService::tableFor(const TableInfo& named) {
  // Held over both the lookup and the opening, so that two connections arriving together cannot
  // open the same table twice.
  std::lock_guard lock(mutex_);
  if (auto found = tables_.find(named.tableId); found != tables_.end()) return found->second;
  // Opened before this process started: open it again as the journal names it.
  const GameRules* rules = config_.games.find(named.game);
  if (!rules || named.variant < 0 || named.variant >= rules->variants) return nullptr;
  return openTable(*rules, named);
}

TableDirectory::Found TableService::findTable(const Search& search) {
  Found found;
  const GameRules* rules = config_.games.find(search.game);
  if (!rules) {
    found.status = Status::UnknownGame;
    return found;
  }
  const int variant = search.variant.value_or(0);
  const int64_t stake = search.stake.value_or(rules->defaultStake);
  if (variant < 0 || variant >= rules->variants || stake <= 0) {
    found.status = Status::BadVariant;
    return found;
  }
  std::shared_ptr<Table> chosen;
  {
    std::lock_guard lock(mutex_);
    // A player who still holds a seat at such a table (within its grace period) goes back to it.
    if (auto seated = seatedAt_.find(search.userId); seated != seatedAt_.end()) {
      // at() finds the table: entries come only from tables in tables_, and those are removed only
      // in the destructor.
      const auto& table = tables_.at(seated->second);
      const TableInfo& info = table->table();
      if (info.game == rules->name && info.variant == variant && info.stake == stake) chosen = table;
    }
    const auto promised = tickets_.promised(now());
    int mostPlayers = -1;
    // The fullest table with room, so that players meet; a new one when none has room.
    for (const auto& [id, table] : tables_) {
      if (chosen) break;
      const TableInfo& info = table->table();
      if (info.game != rules->name || info.variant != variant || info.stake != stake) continue;
      const auto waiting = promised.find(info.game + "/" + std::to_string(id));
      const int held = table->humanSeats() + (waiting == promised.end() ? 0 : waiting->second);
      // Seats promised by tickets count as taken. With five seats, 3 humans and 1 ticket make 4,
      // which beats a table holding 2, while 4 humans and 1 ticket make 5 and the table is passed
      // over. Starting from -1 lets an empty table qualify, and on a tie the lowest id stays. Bots
      // are not counted.
      if (held < kSeats && held > mostPlayers) {
        mostPlayers = held;
        chosen = table;
      }
    }
    if (!chosen) {
      // The journal is written with mutex_ still held, so a second search for the same game,
      // variant and stake waits and then sees this table instead of opening its own.
      const auto id = config_.journal->addTable(rules->name, variant, stake);
      if (id) chosen = openTable(*rules, TableInfo{rules->name, variant, stake, *id});
    }
  }
  if (!chosen) {
    serverLog("no table for %s: the journal could not store a new one", rules->name.c_str());
    // The status is still Unavailable, its default; the same goes for the failed ticket below.
    return found;
  }
  const TableInfo& info = chosen->table();
  const std::string key = info.game + "/" + std::to_string(info.tableId);
  const std::string ticket = tickets_.issue(search.userId, key, now(), static_cast<int64_t>(config_.settings.ticketLifetime));
  if (ticket.empty()) {
    serverLog("no ticket for %s: the random generator failed", key.c_str());
    return found;
  }
  found.status = Status::Ok;
  found.path = "/tables/" + key + "/" + ticket;
  return found;
}

std::optional<std::string> TableService::revealRound(const std::string& roundId) {
  return config_.reveal ? config_.reveal(roundId) : archive_.reveal(roundId);
}

TableService::Admission TableService::admit(std::string_view target) {
  Admission admission;
  auto address = JoinAddress::parse(target);
  if (!address) {
    admission.refusal = Refusal::BadAddress;
    return admission;
  }
  const size_t limit = config_.settings.maxNameBytes;
  if (address->name.size() > limit || address->avatar.size() > limit) {
    admission.refusal = Refusal::NameTooLong;
    return admission;
  }
  // Every table ever opened is in the journal; one this process does not hold yet is opened only
  // once the ticket has been checked.
  const auto named = config_.journal->findTable(address->tableId);
  // The id alone finds the table, so the game written in the address has to be compared with the
  // journal's.
  if (!named || named->game != address->game) {
    admission.refusal = Refusal::UnknownTable;
    return admission;
  }
  bool resumed = false;
  const auto check = tickets_.redeem(address->ticket, address->userId, address->tableKey(), now(), &resumed);
  if (check != TicketBook::Check::Ok) {
    // The ticket itself stays out of the log.
    serverLog("table %s: refused a connection for user %lld (ticket check %d)", address->tableKey().c_str(),
              static_cast<long long>(address->userId), static_cast<int>(check));
    admission.refusal = Refusal::BadTicket;
    return admission;
  }
  admission.table = tableFor(*named);
  if (!admission.table) {
    admission.refusal = Refusal::UnknownTable;
    return admission;
  }
  // Without a balance callback no account counts as known, and admission ends in UnknownAccount.
  const auto balance = config_.balance ? config_.balance(address->userId) : std::nullopt;
  if (!balance) {
    admission.refusal = Refusal::UnknownAccount;
    // A refused admission carries no table; one opened just above stays in tables_ for later
    // searches.
    admission.table.reset();
    return admission;
  }
  admission.player.userId = address->userId;
  admission.player.name = cleanPlayerText(address->name, limit);
  admission.player.avatar = cleanPlayerText(address->avatar, limit);
  admission.player.balance = *balance;
  admission.player.roundCutShort = resumed;
  return admission;
}

}  // namespace quorvin::server::tables
