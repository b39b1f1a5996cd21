#pragma once

#include "server/stores/AccountStore.h"
#include "server/stores/AnalyticsStore.h"
#include "server/api/ContentCatalog.h"
#include "server/stores/DeviceRegistry.h"
#include "server/api/FormFields.h"
#include "server/api/RateLimiter.h"
#include "server/stores/LeaderboardStore.h"
#include "server/api/Reply.h"
#include "server/core/ServerConfig.h"
#include "server/stores/SocialTokenVerifier.h"
#include "server/tables/TableService.h"

#include <boost/beast/http/verb.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvin::server {

struct RequestInfo {
  boost::beast::http::verb method = boost::beast::http::verb::get;
  std::string_view path;
  std::string_view query;
  std::string_view body;
  // Where this connection reached us, for the table addresses handed out.
  std::string localHost;
  uint16_t localPort = 0;
  // The client's address, for the limits kept per address.
  std::string peerAddress;
};

// Routes a request to its endpoint and turns the outcome into a reply. A request that cannot be
// used gets a 4xx with a short reason and changes nothing.
class RequestHandler {
 public:
  // `tables` (may be null) serves the table search, the round reveals and the table connections.
  RequestHandler(const ServerConfig& config, Database& db, ContentCatalog content,
                 tables::TableService* tables = nullptr);

  Reply handle(const RequestInfo& request);

  AccountStore& accounts() { return accounts_; }
  DeviceRegistry& devices() { return devices_; }
  tables::TableService* tables() { return tables_; }
  AnalyticsStore& analytics() { return analytics_; }

 private:
  Reply guestLogin(const FormFields& form);
  Reply socialLogin(const FormFields& form);
  Reply sync(const FormFields& form);
  Reply rating(const FormFields& form);
  Reply leaderboardAdd(const FormFields& form);
  // The refusal for a request whose "secret" does not belong to the account it names.
  std::optional<Reply> authenticate(const FormFields& form, int64_t userId);
  Reply leaderboardTop(const FormFields& query);
  Reply lobby(std::string_view name, bool version);
  Reply playersOnline();
  Reply chat(bool version);
  Reply analytics(const FormFields& query, std::string_view body, const std::string& peerAddress);
  Reply pushSubscribe(const FormFields& query);
  Reply assetPack(std::string_view path);

  int64_t now() const { return clock_(); }

  std::function<int64_t()> clock_;
  std::string packsDir_;
  SocialTokenVerifier socialTokens_;
  ContentCatalog content_;
  AccountStore accounts_;
  LeaderboardStore leaderboard_;
  DeviceRegistry devices_;
  AnalyticsStore analytics_;
  tables::TableService* tables_;
  // Analytics batches name an account they cannot prove: they are kept apart from account data,
  // and limited per address and per account named.
  RateLimiter batchesPerAddress_;
  RateLimiter batchesPerAccount_;
};

}  // namespace quorvin::server
