#include "server/tables/TableService.h"

#include "server/base/ServerLog.h"
#include "server/tables/JoinAddress.h"
#include "server/tables/PlayerText.h"
#include "server/tables/StrandExecutor.h"

#include <chrono>

namespace quorvin::server::tables {

TableService::TableService(Config config) : config_(std::move(config)), work_(boost::asio::make_work_guard(io_)) {
  if (!config_.clock) {
    config_.clock = [] {
      return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
    };
  }
  const int threads = std::max(1, config_.settings.threads);
  for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { io_.run(); });
}

TableService::~TableService() {
  work_.reset();
  io_.stop();
  for (auto& thread : threads_) thread.join();
  std::lock_guard lock(mutex_);
  tables_.clear();
}

size_t TableService::tableCount() const {
  std::lock_guard lock(mutex_);
  return tables_.size();
}

std::shared_ptr<Table> TableService::openTable(const GameRules& rules, int variant, int64_t stake) {
  TableInfo info{rules.name, variant, stake, nextTableId_++};
  const std::string key = info.game + "/" + std::to_string(info.tableId);
  Table::Events events;
  events.seated = [this, id = info.tableId](int64_t userId) {
    std::lock_guard lock(mutex_);
    seatedAt_[userId] = id;
  };
  events.seatFreed = [this, key, id = info.tableId](int64_t userId) {
    tickets_.revoke(userId, key);
    std::lock_guard lock(mutex_);
    if (auto found = seatedAt_.find(userId); found != seatedAt_.end() && found->second == id) seatedAt_.erase(found);
  };
  events.roundFinished = [this](RoundRecord record) {
    if (!config_.reveal) archive_.add(record);
    if (config_.ledger) config_.ledger(record);
  };
  auto table = std::make_shared<Table>(info, rules, config_.settings, std::make_shared<StrandExecutor>(io_),
                                       std::move(events));
  table->executor().post([table] { table->open(); });
  tables_.emplace(info.tableId, table);
  serverLog("table %s opened (variant %d, stake %lld)", key.c_str(), variant, static_cast<long long>(stake));
  return table;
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
      if (held < kSeats && held > mostPlayers) {
        mostPlayers = held;
        chosen = table;
      }
    }
    if (!chosen) chosen = openTable(*rules, variant, stake);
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
  {
    std::lock_guard lock(mutex_);
    auto found = tables_.find(address->tableId);
    if (found != tables_.end() && found->second->table().game == address->game) admission.table = found->second;
  }
  if (!admission.table) {
    admission.refusal = Refusal::UnknownTable;
    return admission;
  }
  const auto check = tickets_.redeem(address->ticket, address->userId, address->tableKey(), now());
  if (check != TicketBook::Check::Ok) {
    // The ticket itself stays out of the log.
    serverLog("table %s: refused a connection for user %lld (ticket check %d)", address->tableKey().c_str(),
              static_cast<long long>(address->userId), static_cast<int>(check));
    admission.refusal = Refusal::BadTicket;
    admission.table.reset();
    return admission;
  }
  const auto balance = config_.balance ? config_.balance(address->userId) : std::nullopt;
  if (!balance) {
    admission.refusal = Refusal::UnknownAccount;
    admission.table.reset();
    return admission;
  }
  admission.player.userId = address->userId;
  admission.player.name = cleanPlayerText(address->name, limit);
  admission.player.avatar = cleanPlayerText(address->avatar, limit);
  admission.player.balance = *balance;
  return admission;
}

}  // namespace quorvin::server::tables
