#pragma once

#include "server/db/Database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvin::server {

struct Balances {
  int64_t coins = 0;
  int64_t diamonds = 0;
  int64_t tickets = 0;
  int64_t cash = 0;
};

// What a device reports about the account it held before this login (the "old_" fields).
struct PreviousAccount {
  std::optional<int64_t> id;
  std::optional<int64_t> coins;
  std::optional<int64_t> diamonds;
  std::optional<int64_t> tickets;
  std::optional<int64_t> cash;
  std::optional<int64_t> legacyChips;
};

struct Login {
  int64_t userId = 0;
  std::string secret;
  std::string name;
  std::string avatar;
  Balances money;
  int64_t txnId = 0;
};

struct SyncChanges {
  int64_t userId = 0;
  std::string secret;
  int64_t txnId = 0;
  int64_t coins = 0;
  int64_t diamonds = 0;
  int64_t tickets = 0;
};

enum class SyncStatus { Ok, UnknownAccount, BadSecret, OutOfRange, Failed };

struct SyncAnswer {
  SyncStatus status = SyncStatus::Failed;
  Balances server;  // what the account gained in this exchange, as the client adds it up
  int64_t txnId = 0;
};

struct AccountSettings {
  int64_t startingCoins = 10000;
  int64_t socialBonusCoins = 10000;
  // The built-in faces of the avatar sheet.
  std::vector<std::string> avatars = {"guy_1.jpg", "guy_2.jpg", "guy_3.jpg", "guy_4.jpg",  "guy_5.jpg",  "guy_6.jpg",
                                      "guy_7.jpg", "guy_8.jpg", "guy_9.jpg", "guy_10.jpg", "guy_11.jpg", "guy_12.jpg"};
  int maxCredentialsPerAccount = 8;
};

// Accounts, their secrets and their wallets.
//
// Secrets are 32 random bytes as hex, kept only as SHA-256 digests. Every login opens a chain of
// transaction ids for that device: a sync names the last id it was given. The next unused id of a
// chain applies the changes and hands out a new id; the id already applied (the device did not get
// the answer) is a retry: the account is brought to the transaction's new amounts, so the
// changes take effect exactly once however often the same id is sent; anything older is stale:
// answered with nothing applied and a fresh id, the same one each time it is sent.
class AccountStore {
 public:
  AccountStore(Database& db, AccountSettings settings);

  std::optional<Login> createGuest(const PreviousAccount& previous, int64_t now);
  // Finds or creates the account of a social id and merges the device's old balances into it.
  // outOfRange is set when the merged balances would not fit.
  std::optional<Login> loginSocial(const std::string& socialId, const std::string& name,
                                   const PreviousAccount& previous, int64_t now, bool* outOfRange = nullptr);
  SyncAnswer sync(const SyncChanges& changes, int64_t now);
  enum class Authentication { Ok, UnknownAccount, BadSecret };
  // Whether a request that names an account comes from a device logged in to it.
  Authentication authenticate(int64_t userId, const std::string& secret);
  // Marks the account as having rated the application; false for an unknown account.
  bool recordRating(int64_t userId);
  bool exists(int64_t userId);
  // A server-side credit (a purchase verified here, a prize), reported to the device by its next
  // sync as server_coins and the like.
  bool credit(int64_t userId, const Balances& amount);
  std::optional<Balances> balances(int64_t userId);
  int64_t playersOnline(int64_t now, int64_t windowSeconds);

 private:
  struct Account {
    int64_t id = 0;
    Balances balances;
    Balances pending;
  };

  std::optional<Account> loadAccount(int64_t userId);
  // A new account row; its id. Called inside the caller's transaction.
  std::optional<int64_t> insertAccount(const std::string& name, const std::optional<std::string>& socialId,
                                       const Balances& start, const PreviousAccount& previous, int64_t now);
  std::optional<Login> finishLogin(int64_t userId, int64_t now);
  std::optional<std::string> addCredential(int64_t userId, int64_t now);
  std::optional<int64_t> openTransaction(int64_t userId);
  bool secretMatches(int64_t userId, const std::string& secret);
  bool storeBalances(int64_t userId, const Balances& balances, const Balances& pending, int64_t now);
  SyncAnswer answerStale(const SyncChanges& changes);
  SyncAnswer applyNew(const Account& account, const SyncChanges& changes, int64_t now);
  SyncAnswer applyRetry(const Account& account, const SyncChanges& changes, const Balances& recorded,
                        const Balances& credits, int64_t nextId, int64_t now);
  std::string randomAvatar() const;

  Database& db_;
  AccountSettings settings_;
  Statement insertAccount_;
  Statement selectAccount_;
  Statement selectProfile_;
  Statement selectBySocial_;
  Statement updateBalances_;
  Statement insertCredential_;
  Statement selectCredentials_;
  Statement pruneCredentials_;
  Statement insertTransaction_;
  Statement selectTransaction_;
  Statement selectNextApplied_;
  Statement recordTransaction_;
  Statement updateRetry_;
  Statement dropPredecessor_;
  Statement selectStale_;
  Statement recordStale_;
  Statement updateRated_;
  Statement addPending_;
  Statement countOnline_;
  Statement updateName_;
};

}  // namespace quorvin::server
