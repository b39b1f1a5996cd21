/*
 * Keeps accounts, login secrets and wallets in SQLite and settles the changes devices send in. A
 * login inserts or merges an account, then finishLogin() issues a secret and the first transaction
 * id of a chain. sync() checks the secret and passes the request to applyNew(), applyRetry() or
 * answerStale(), depending on the state of the id it names. The public methods take the database
 * mutex and the private helpers count on it being held, since they share the prepared statements.
 * Changes that span several tables run in a Database::Transaction with commit() as the last step.
 */
#include "server/stores/AccountStore.h"

#include "server/base/Crypto.h"
#include "server/base/ServerLog.h"

#include <openssl/rand.h>

#include <cstdint>
#include <limits>

namespace quorvin::server {
namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// total += delta, within [low, high]; false (total unchanged) otherwise.
bool addWithin(int64_t& total, int64_t delta, int64_t low, int64_t high) {
  int64_t sum = 0;
  // The overflow test comes first, because a wrapped sum could land inside the range. With a
  // 32-bit limit, 2147483000 plus 1000 gives 2147484000, which is above 2147483647, so the call is
  // refused.
  if (__builtin_add_overflow(total, delta, &sum) || sum < low || sum > high) return false;
  total = sum;
  return true;
}

// Coins and cash are 64-bit on the device, diamonds and tickets 32-bit.
bool addBalances(Balances& total, const Balances& delta) {
  // The work is done on a copy: if tickets do not fit, the coins and diamonds already added are
  // dropped with it and total stays whole.
  Balances result = total;
  if (!addWithin(result.coins, delta.coins, kInt64Min, kInt64Max) ||
      !addWithin(result.diamonds, delta.diamonds, kInt32Min, kInt32Max) ||
      !addWithin(result.tickets, delta.tickets, kInt32Min, kInt32Max) ||
      !addWithin(result.cash, delta.cash, kInt64Min, kInt64Max)) {
    return false;
  }
  total = result;
  return true;
}

// Absent amounts count as zero. Callers that must tell an absent amount from a real zero look at
// previous.coins themselves.
Balances fromPrevious(const PreviousAccount& previous) {
  return {previous.coins.value_or(0), previous.diamonds.value_or(0), previous.tickets.value_or(0),
          previous.cash.value_or(0)};
}

}  // namespace

// Every statement is prepared once and reused. The ?N numbers must agree with the bind() calls
// below, and the order of the selected columns with the indexes given to integer(), text() and
// blob(), so a change to the SQL has to be made in both places. In the account insert, ?10 is used
// twice, which makes created_at and last_seen start out equal.
AccountStore::AccountStore(Database& db, AccountSettings settings)
    : db_(db),
      settings_(std::move(settings)),
      insertAccount_(db.prepare(
          "INSERT INTO accounts (name, avatar, social_id, coins, diamonds, tickets, cash, legacy_chips, previous_id,"
          " created_at, last_seen) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?10)")),
      selectAccount_(db.prepare(
          "SELECT coins, diamonds, tickets, cash, pending_coins, pending_diamonds, pending_tickets, pending_cash"
          " FROM accounts WHERE id = ?1")),
      selectProfile_(db.prepare("SELECT name, avatar FROM accounts WHERE id = ?1")),
      selectBySocial_(db.prepare("SELECT id FROM accounts WHERE social_id = ?1")),
      updateBalances_(
          db.prepare("UPDATE accounts SET coins = ?2, diamonds = ?3, tickets = ?4, cash = ?5, pending_coins = ?6,"
                     " pending_diamonds = ?7, pending_tickets = ?8, pending_cash = ?9, last_seen = ?10 WHERE id = ?1")),
      insertCredential_(db.prepare("INSERT INTO credentials (user_id, secret_hash, created_at) VALUES (?1, ?2, ?3)")),
      selectCredentials_(db.prepare("SELECT secret_hash FROM credentials WHERE user_id = ?1")),
      pruneCredentials_(db.prepare("DELETE FROM credentials WHERE user_id = ?1 AND id NOT IN"
                                   " (SELECT id FROM credentials WHERE user_id = ?1 ORDER BY id DESC LIMIT ?2)")),
      insertTransaction_(db.prepare("INSERT INTO transactions (user_id) VALUES (?1)")),
      selectTransaction_(db.prepare(
          "SELECT applied, coins, diamonds, tickets, credit_coins, credit_diamonds, credit_tickets, credit_cash,"
          " next_id FROM transactions WHERE id = ?1 AND user_id = ?2")),
      selectNextApplied_(db.prepare("SELECT applied FROM transactions WHERE id = ?1")),
      recordTransaction_(
          db.prepare("UPDATE transactions SET applied = 1, coins = ?2, diamonds = ?3, tickets = ?4, credit_coins = ?5,"
                     " credit_diamonds = ?6, credit_tickets = ?7, credit_cash = ?8, next_id = ?9 WHERE id = ?1")),
      updateRetry_(db.prepare("UPDATE transactions SET coins = ?2, diamonds = ?3, tickets = ?4 WHERE id = ?1")),
      dropPredecessor_(db.prepare("DELETE FROM transactions WHERE next_id = ?1 AND user_id = ?2")),
      selectStale_(db.prepare("SELECT s.next_id FROM stale_transactions s JOIN transactions t ON t.id = s.next_id"
                              " WHERE s.user_id = ?1 AND s.stale_id = ?2 AND t.applied = 0")),
      recordStale_(
          db.prepare("INSERT OR REPLACE INTO stale_transactions (user_id, stale_id, next_id) VALUES (?1, ?2, ?3)")),
      updateRated_(db.prepare("UPDATE accounts SET rated = 1 WHERE id = ?1")),
      addPending_(db.prepare(
          "UPDATE accounts SET pending_coins = ?2, pending_diamonds = ?3, pending_tickets = ?4, pending_cash = ?5"
          " WHERE id = ?1")),
      countOnline_(db.prepare("SELECT COUNT(*) FROM accounts WHERE last_seen >= ?1")),
      updateName_(db.prepare("UPDATE accounts SET name = ?2 WHERE id = ?1")) {}

std::string AccountStore::randomAvatar() const {
  if (settings_.avatars.empty()) return "guy_1.jpg";
  unsigned char byte = 0;
  // A failed random source costs only variety here, so the first avatar will do. addCredential()
  // gives up in the same situation.
  if (RAND_bytes(&byte, 1) != 1) return settings_.avatars.front();
  return settings_.avatars[byte % settings_.avatars.size()];
}

// Both paths reset the statement, because one left on a row would keep its read open. An empty
// result means that no row was found or that the step failed.
std::optional<AccountStore::Account> AccountStore::loadAccount(int64_t userId) {
  Statement& s = selectAccount_;
  s.bind(1, userId);
  if (!s.step()) {
    s.reset();
    return std::nullopt;
  }
  Account account;
  account.id = userId;
  account.balances = {s.integer(0), s.integer(1), s.integer(2), s.integer(3)};
  account.pending = {s.integer(4), s.integer(5), s.integer(6), s.integer(7)};
  s.reset();
  return account;
}

std::optional<std::string> AccountStore::addCredential(int64_t userId, int64_t now) {
  auto secret = crypto::randomHex(32);
  if (!secret) {
    serverLog("accounts: the random source failed");
    return std::nullopt;
  }
  // Only the digest of the hex text is stored, so the returned secret cannot be read back later.
  if (!insertCredential_.bind(1, userId).bindBlob(2, crypto::sha256(*secret)).bind(3, now).run()) return std::nullopt;
  // Pruning follows the insert, so the new secret counts towards the limit. With a limit of 8, a
  // ninth login makes nine rows and the one with the lowest id goes; the device holding that
  // secret then fails secretMatches().
  if (!pruneCredentials_.bind(1, userId).bind(2, static_cast<int64_t>(settings_.maxCredentialsPerAccount)).run()) {
    return std::nullopt;
  }
  return secret;
}

std::optional<int64_t> AccountStore::openTransaction(int64_t userId) {
  if (!insertTransaction_.bind(1, userId).run()) return std::nullopt;
  // The id must be read before any other insert on this connection; the mutex held by the caller
  // keeps other users of this store from slipping one in.
  return db_.lastInsertId();
}

// In the loop the comparison stands to the left of ||, since the other order would skip it once a
// match was found. An account without credentials never matches.
bool AccountStore::secretMatches(int64_t userId, const std::string& secret) {
  std::string digest = crypto::sha256(secret);
  bool match = false;
  Statement& s = selectCredentials_;
  s.bind(1, userId);
  while (s.step()) {
    // Every stored digest is compared, so the time taken does not depend on which one matched.
    match = crypto::constantTimeEqual(s.blob(0), digest) || match;
  }
  s.reset();
  return match;
}

// Writes absolute values, not increments, so the caller must work them out from a row loaded under
// the same lock. Passing an empty p clears the pending credits, and passing the loaded ones keeps
// them. It also moves last_seen, which playersOnline() counts by.
bool AccountStore::storeBalances(int64_t userId, const Balances& b, const Balances& p, int64_t now) {
  return updateBalances_.bind(1, userId)
      .bind(2, b.coins)
      .bind(3, b.diamonds)
      .bind(4, b.tickets)
      .bind(5, b.cash)
      .bind(6, p.coins)
      .bind(7, p.diamonds)
      .bind(8, p.tickets)
      .bind(9, p.cash)
      .bind(10, now)
      .run();
}

// Issues the device's secret and transaction chain and reads back the account as the answer.
// Pending server credits are folded into the balances, since a login replaces the device's
// confirmed balances.
std::optional<Login> AccountStore::finishLogin(int64_t userId, int64_t now) {
  auto account = loadAccount(userId);
  if (!account) return std::nullopt;
  Balances money = account->balances;
  if (!addBalances(money, account->pending)) money = account->balances;
  // The pending credits are zeroed in the same update that raises the balances, so the next sync
  // cannot count them again: 500 coins with 200 pending become 700 and 0.
  if (!storeBalances(userId, money, Balances{}, now)) return std::nullopt;
  auto secret = addCredential(userId, now);
  auto txn = openTransaction(userId);
  if (!secret || !txn) return std::nullopt;
  Login login;
  login.userId = userId;
  login.secret = *secret;
  login.money = money;
  login.txnId = *txn;
  // The profile is read back from the row because the avatar is chosen inside insertAccount(), and
  // a social login with an empty name keeps the stored one.
  selectProfile_.bind(1, userId);
  if (selectProfile_.step()) {
    login.name = selectProfile_.text(0);
    login.avatar = selectProfile_.text(1);
  }
  selectProfile_.reset();
  return login;
}

std::optional<Login> AccountStore::createGuest(const PreviousAccount& previous, int64_t now) {
  std::lock_guard lock(db_.mutex());
  Database::Transaction transaction(db_);
  if (!transaction.begun()) return std::nullopt;
  // A device that held coins keeps them; a fresh one starts with the welcome amount.
  Balances start = fromPrevious(previous);
  // The test is for an absent value, not for zero: a device that reports 0 coins stays at 0, while
  // one that reports none gets startingCoins.
  if (!previous.coins) start.coins = settings_.startingCoins;
  auto userId = insertAccount("Guest", std::nullopt, start, previous, now);
  if (!userId) return std::nullopt;
  auto login = finishLogin(*userId, now);
  // The login is handed out only after the commit succeeds, so a device does not receive a secret
  // or transaction id that was not stored.
  if (!login || !transaction.commit()) return std::nullopt;
  return login;
}

std::optional<int64_t> AccountStore::insertAccount(const std::string& name, const std::optional<std::string>& socialId,
                                                   const Balances& start, const PreviousAccount& previous,
                                                   int64_t now) {
  Statement& s = insertAccount_;
  s.bind(1, std::string_view(name)).bind(2, randomAvatar());
  if (socialId) {
    s.bind(3, std::string_view(*socialId));
  } else {
    // A guest gets NULL here, which the equality test in selectBySocial_ never matches, so a
    // social login cannot pick up a guest's row.
    s.bindNull(3);
  }
  s.bind(4, start.coins).bind(5, start.diamonds).bind(6, start.tickets).bind(7, start.cash);
  s.bind(8, previous.legacyChips.value_or(0));
  if (previous.id) {
    s.bind(9, *previous.id);
  } else {
    s.bindNull(9);
  }
  s.bind(10, now);
  if (!s.run()) return std::nullopt;
  return db_.lastInsertId();
}

std::optional<Login> AccountStore::loginSocial(const std::string& socialId, const std::string& name,
                                               const PreviousAccount& previous, int64_t now, bool* outOfRange) {
  std::lock_guard lock(db_.mutex());
  Database::Transaction transaction(db_);
  if (!transaction.begun()) return std::nullopt;
  std::optional<int64_t> userId;
  selectBySocial_.bind(1, socialId);
  if (selectBySocial_.step()) userId = selectBySocial_.integer(0);
  // The statement is reset before any writing starts, so the lookup does not stay open through the
  // rest of the transaction.
  selectBySocial_.reset();

  Balances merged = fromPrevious(previous);
  if (userId) {
    // The device's balances (its confirmed part and its unsynced changes) move into the account.
    auto account = loadAccount(*userId);
    if (!account) return std::nullopt;
    Balances total = account->balances;
    if (!addBalances(total, merged)) {
      // The flag is only ever raised here, never lowered, so the caller must start it at false.
      // Other failures also return nullopt but leave it alone.
      if (outOfRange) *outOfRange = true;
      return std::nullopt;
    }
    // The pending credits are written back unchanged, because finishLogin() folds them in
    // afterwards. An account with 1000 coins and 200 pending, joined by a device with 300, is
    // stored as 1300 here and leaves finishLogin() with 1500.
    if (!storeBalances(*userId, total, account->pending, now)) return std::nullopt;
    if (!name.empty() && !updateName_.bind(1, *userId).bind(2, name).run()) return std::nullopt;
  } else {
    if (!previous.coins) merged.coins = settings_.startingCoins;
    // The bonus is added only when the account is created. With the default settings a fresh
    // device ends at 10000 + 10000 = 20000 coins, and one that reported 300 ends at 10300.
    if (!addWithin(merged.coins, settings_.socialBonusCoins, kInt64Min, kInt64Max)) {
      if (outOfRange) *outOfRange = true;
      return std::nullopt;
    }
    userId = insertAccount(name.empty() ? "Player" : name, socialId, merged, previous, now);
    if (!userId) return std::nullopt;
  }
  auto login = finishLogin(*userId, now);
  if (!login || !transaction.commit()) return std::nullopt;
  return login;
}

SyncAnswer AccountStore::sync(const SyncChanges& changes, int64_t now) {
  // Checked before the lock is taken, as it needs no database. It also keeps the diamonds and
  // tickets recorded with a transaction within 32 bits.
  if (changes.diamonds < kInt32Min || changes.diamonds > kInt32Max || changes.tickets < kInt32Min ||
      changes.tickets > kInt32Max) {
    return {SyncStatus::OutOfRange, {}, 0};
  }
  std::lock_guard lock(db_.mutex());
  auto account = loadAccount(changes.userId);
  if (!account) return {SyncStatus::UnknownAccount, {}, 0};
  if (!secretMatches(changes.userId, changes.secret)) return {SyncStatus::BadSecret, {}, 0};

  Statement& t = selectTransaction_;
  // The lookup requires the id to belong to this account, so an id issued to another account is
  // handled like one that no longer exists.
  t.bind(1, changes.txnId).bind(2, changes.userId);
  if (!t.step()) {
    t.reset();
    return answerStale(changes);
  }
  // All columns are copied out before the reset, after which the row can no longer be read.
  bool applied = t.integer(0) != 0;
  Balances recorded{t.integer(1), t.integer(2), t.integer(3), 0};
  Balances credits{t.integer(4), t.integer(5), t.integer(6), t.integer(7)};
  int64_t nextId = t.integer(8);
  t.reset();

  if (!applied) return applyNew(*account, changes, now);

  // Applied already: a retry while its successor is unused, stale once the device moved on.
  selectNextApplied_.bind(1, nextId);
  // If id 5 was applied and answered with 6, sending 5 again is a retry as long as 6 is unapplied.
  // Applying 6 also deletes row 5 through dropPredecessor_, so a later 5 normally fails the lookup
  // above already.
  bool successorUsed = selectNextApplied_.step() && selectNextApplied_.integer(0) != 0;
  selectNextApplied_.reset();
  if (successorUsed) return answerStale(changes);
  return applyRetry(*account, changes, recorded, credits, nextId, now);
}

// A stale id comes from a device whose state went back past its last answers (a restored or
// unflushed store): its change may be counted already, so none of it is applied. The device is
// told so (nothing taken, no credits) and handed a fresh transaction to go on with; the same
// stale id gets that same transaction while it is unused, so a repeated request changes nothing.
SyncAnswer AccountStore::answerStale(const SyncChanges& changes) {
  Statement& s = selectStale_;
  s.bind(1, changes.userId).bind(2, changes.txnId);
  std::optional<int64_t> next;
  // The query finds the replacement only while that one is unapplied. Once the device has used it,
  // the same stale id is given a new one.
  if (s.step()) next = s.integer(0);
  s.reset();
  if (!next) {
    // The new transaction and the note linking it to the stale id are committed together; without
    // the note, a repeated request would open another transaction each time.
    Database::Transaction transaction(db_);
    // An empty answer carries the default status, SyncStatus::Failed, here and in the methods
    // below.
    if (!transaction.begun()) return {};
    next = openTransaction(changes.userId);
    if (!next || !recordStale_.bind(1, changes.userId).bind(2, changes.txnId).bind(3, *next).run() ||
        !transaction.commit()) {
      return {};
    }
    serverLog("accounts: account %lld sent the stale transaction %lld; its change is not applied",
              static_cast<long long>(changes.userId), static_cast<long long>(changes.txnId));
  }
  return {SyncStatus::Ok, Balances{}, *next};
}

SyncAnswer AccountStore::applyNew(const Account& account, const SyncChanges& changes, int64_t now) {
  Balances credits = account.pending;
  Balances total = account.balances;
  // Both sums are checked before the transaction begins, so a refused change writes nothing and
  // leaves its id unapplied.
  if (!addBalances(total, {changes.coins, changes.diamonds, changes.tickets, 0}) || !addBalances(total, credits)) {
    return {SyncStatus::OutOfRange, {}, 0};
  }
  Database::Transaction transaction(db_);
  if (!transaction.begun()) return {};
  auto nextId = openTransaction(changes.userId);
  // The pending credits are cleared because total already contains them.
  if (!nextId || !storeBalances(changes.userId, total, Balances{}, now)) return {};
  // The device's amounts and the credits are recorded separately: applyRetry() measures growth
  // against the former and repeats the latter in its answer.
  if (!recordTransaction_.bind(1, changes.txnId)
           .bind(2, changes.coins)
           .bind(3, changes.diamonds)
           .bind(4, changes.tickets)
           .bind(5, credits.coins)
           .bind(6, credits.diamonds)
           .bind(7, credits.tickets)
           .bind(8, credits.cash)
           .bind(9, *nextId)
           .run()) {
    return {};
  }
  // The transaction before this one can no longer be retried by a device that sent this one.
  if (!dropPredecessor_.bind(1, changes.txnId).bind(2, changes.userId).run()) return {};
  if (!transaction.commit()) return {};

  // The answer is the device's own change plus the credits: -50 coins with 200 pending reports
  // 150, which is also how far the stored balance moved. Cash comes from credits alone, since a
  // sync carries no cash change.
  Balances server{changes.coins, changes.diamonds, changes.tickets, 0};
  addBalances(server, credits);
  return {SyncStatus::Ok, server, *nextId};
}

SyncAnswer AccountStore::applyRetry(const Account& account, const SyncChanges& changes, const Balances& recorded,
                                    const Balances& credits, int64_t nextId, int64_t now) {
  // The device resends its whole unsynced change, which may have grown since: only the growth is new.
  Balances difference{};
  // Say 1000 coins became 950 through a recorded change of -50, and the retry now says -80. The
  // difference is -30, so the balance becomes 920, the same as applying -80 once. A change resent
  // as it was gives zero and moves nothing.
  Balances total = account.balances;
  if (__builtin_sub_overflow(changes.coins, recorded.coins, &difference.coins) ||
      __builtin_sub_overflow(changes.diamonds, recorded.diamonds, &difference.diamonds) ||
      __builtin_sub_overflow(changes.tickets, recorded.tickets, &difference.tickets) ||
      !addBalances(total, difference)) {
    return {SyncStatus::OutOfRange, {}, 0};
  }
  // The answer repeats the whole change and the original credits, not just the difference, because
  // the device may never have received the first answer.
  Balances server{changes.coins, changes.diamonds, changes.tickets, 0};
  if (!addBalances(server, credits)) return {SyncStatus::OutOfRange, {}, 0};

  Database::Transaction transaction(db_);
  if (!transaction.begun()) return {};
  // Credits that arrived after the first attempt stay pending. They are not in the recorded
  // credits, so they wait for the next new transaction or login.
  if (!storeBalances(changes.userId, total, account.pending, now)) return {};
  // The recorded amounts move up to the ones just applied, so a further retry is measured against
  // these and not against the first attempt.
  if (!updateRetry_.bind(1, changes.txnId)
           .bind(2, changes.coins)
           .bind(3, changes.diamonds)
           .bind(4, changes.tickets)
           .run()) {
    return {};
  }
  if (!transaction.commit()) return {};
  // The successor id is the one handed out the first time, which keeps the chain from branching.
  return {SyncStatus::Ok, server, nextId};
}

AccountStore::Authentication AccountStore::authenticate(int64_t userId, const std::string& secret) {
  std::lock_guard lock(db_.mutex());
  // The account is looked up first, since an unknown id and a wrong secret both end without a
  // matching digest.
  if (!loadAccount(userId)) return Authentication::UnknownAccount;
  return secretMatches(userId, secret) ? Authentication::Ok : Authentication::BadSecret;
}

bool AccountStore::recordRating(int64_t userId) {
  std::lock_guard lock(db_.mutex());
  // An UPDATE that matches no row still succeeds in SQLite, so the lookup is what makes an unknown
  // account return false.
  if (!loadAccount(userId)) return false;
  return updateRated_.bind(1, userId).run();
}

bool AccountStore::exists(int64_t userId) {
  std::lock_guard lock(db_.mutex());
  return loadAccount(userId).has_value();
}

bool AccountStore::credit(int64_t userId, const Balances& amount) {
  std::lock_guard lock(db_.mutex());
  auto account = loadAccount(userId);
  if (!account) return false;
  Balances pending = account->pending;
  Balances total = account->balances;
  // total is a trial sum and is not stored: the credit is refused if everything pending would not
  // fit on top of the current balances.
  if (!addBalances(pending, amount) || !addBalances(total, pending)) return false;
  // Writes the new pending sums, not the amount itself. The balances and last_seen stay as they
  // are, so a credit does not make a player count as online.
  return addPending_.bind(1, userId)
      .bind(2, pending.coins)
      .bind(3, pending.diamonds)
      .bind(4, pending.tickets)
      .bind(5, pending.cash)
      .run();
}

std::optional<Balances> AccountStore::balances(int64_t userId) {
  std::lock_guard lock(db_.mutex());
  auto account = loadAccount(userId);
  if (!account) return std::nullopt;
  // Credits still pending are left out; they show up here once a sync or login has folded them in.
  return account->balances;
}

int64_t AccountStore::playersOnline(int64_t now, int64_t windowSeconds) {
  std::lock_guard lock(db_.mutex());
  int64_t count = 0;
  // The lower bound is inclusive: with now at 1000 and a window of 300, an account last seen at
  // 700 still counts. A failed query gives 0.
  countOnline_.bind(1, now - windowSeconds);
  if (countOnline_.step()) count = countOnline_.integer(0);
  countOnline_.reset();
  return count;
}

}  // namespace quorvin::server
