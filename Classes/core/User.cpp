/*
 * Keeps the player's account, wallet and experience in the key-value store and settles them with
 * the account server. Coins, diamonds and tickets each have a confirmed amount from the server and
 * a pending local change, and the getters return the sum. The add and withdraw methods touch only
 * the pending part; a repeating timer sends it through internalSync(), and applySyncAnswer() moves
 * it over to the confirmed part. Logins run asynchronously and meet in finishLogin(), which
 * replaces the account data. Other code learns of changes through custom events. Request callbacks
 * hold a reference to the user, and those that change the account first check that it is still the
 * current instance.
 */
#include "core/User.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>

#include "core/Analytics.h"
#include "core/GameServices.h"
#include "core/PlayTime.h"
#include "core/Utils.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/services/Device.h"
#include "engine/services/Dialogs.h"
#include "engine/services/HttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/PluginManager.h"
#include "engine/services/SocialPlugin.h"
#include "engine/services/UserDefault.h"

namespace {

constexpr const char* kUserIdKey = "quorvin_userid";
constexpr const char* kSecretKey = "quorvin_secret";
constexpr const char* kNameKey = "quorvin_name";
constexpr const char* kAvatarKey = "quorvin_avatar";
constexpr const char* kSocialIdKey = "quorvin_fbid";
// The keys with "_x_" hold the amounts confirmed by the server. Their partners without it hold
// local changes that are still to be settled, and these may be negative.
constexpr const char* kConfirmedCoinsKey = "quorvin_x_coins";
constexpr const char* kCoinsKey = "quorvin_coins";
constexpr const char* kConfirmedDiamondsKey = "quorvin_x_diamonds";
constexpr const char* kDiamondsKey = "quorvin_diamonds";
constexpr const char* kConfirmedTicketsKey = "quorvin_x_tickets";
constexpr const char* kTicketsKey = "quorvin_tickets";
constexpr const char* kConfirmedCashKey = "quorvin_x_cash";
constexpr const char* kCashKey = "quorvin_cash";
constexpr const char* kTxnIdKey = "quorvin_txn_id";
constexpr const char* kXpKey = "xp";
constexpr const char* kRatingDoneKey = "rating_done";
constexpr const char* kRatingShownKey = "rating_shown";
constexpr const char* kRatingAKey = "rating_a";
constexpr const char* kRatingBKey = "rating_b";
constexpr const char* kRatingLastKey = "rating_last_ts";
constexpr const char* kRatingMessageKey = "rating_msg";
constexpr const char* kLegacyChipsKey = "chips";
constexpr const char* kOldChipsKey = "oldchips";
constexpr const char* kWelcomeBonusKey = "welcome_bonus";

constexpr const char* kDefaultName = "Guest";
constexpr const char* kDefaultAvatar = "guy_1.jpg";
constexpr const char* kDefaultRatingMessage =
    "Your love keeps us going. Please rate us on Appstore and leave us 5 stars. It only takes a minute and it "
    "really means a lot.";

constexpr const char* kSyncTimerKey = "user-sync";
constexpr float kSyncInterval = 30;
constexpr double kRatingMinimumGap = 300;
constexpr int kClientVersion = 10;
// The account server's answers are small JSON objects.
constexpr size_t kMaxAnswerBytes = 64 * 1024;

User* instance = nullptr;

engine::UserDefault& store() {
  return GameServices::userDefault();
}

void raise(const char* event) {
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(event);
}

// Amounts are doubles holding whole numbers in the store; read back truncated, and pinned to the
// 64-bit range should a stored value lie beyond it.
int64_t whole(double value) {
  constexpr double kTwoTo63 = 9223372036854775808.0;
  if (std::isnan(value)) return 0;
  if (value >= kTwoTo63) return std::numeric_limits<int64_t>::max();
  if (value < -kTwoTo63) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

int64_t readWhole(const char* key) {
  return whole(store().getDoubleForKey(key, 0));
}
// A double holds whole numbers exactly up to 2^53, which is 9007199254740992; larger amounts may
// be rounded when stored.
void writeWhole(const char* key, int64_t value) {
  store().setDoubleForKey(key, static_cast<double>(value));
}

int64_t addSaturated(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Adding overflows upward only with a positive b and downward only with a negative one, so the
  // sign of b picks the limit.
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t subtractSaturated(int64_t a, int64_t b) {
  int64_t difference = 0;
  if (!__builtin_sub_overflow(a, b, &difference)) return difference;
  // The signs are the reverse of the addition: taking away a negative b is what pushes the result
  // past the maximum.
  return b < 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int clampToInt(int64_t value) {
  return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

void addToInt(const char* key, int64_t n) {
  // The addition is done in 64 bits and then pinned to the int range. The callers' amounts all
  // come from ints, so the sum itself can't overflow.
  store().setIntegerForKey(key, clampToInt(store().getIntegerForKey(key, 0) + n));
}

// Flushes the store and logs, just before, the wallet it makes durable: amounts only, never the
// account's secret. A killed program leaves the last wallet so logged, or the one before it when
// the kill came between the line and the commit; the client-kill fault test checks exactly that.
void flushWallet() {
  engine::log(
      engine::LogLevel::Debug,
      "Wallet flush: %s=%" PRId64 " %s=%" PRId64 " %s=%d %s=%d %s=%d %s=%d %s=%" PRId64 " %s=%" PRId64 " %s=%" PRId64,
      kConfirmedCoinsKey, readWhole(kConfirmedCoinsKey), kCoinsKey, readWhole(kCoinsKey), kConfirmedDiamondsKey,
      store().getIntegerForKey(kConfirmedDiamondsKey, 0), kDiamondsKey, store().getIntegerForKey(kDiamondsKey, 0),
      kConfirmedTicketsKey, store().getIntegerForKey(kConfirmedTicketsKey, 0), kTicketsKey,
      store().getIntegerForKey(kTicketsKey, 0), kConfirmedCashKey, readWhole(kConfirmedCashKey), kCashKey,
      readWhole(kCashKey), kTxnIdKey, readWhole(kTxnIdKey));
  store().flush();
}

std::string decimal(int64_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%" PRId64, value);
  return text;
}

// Default stream formatting ("1024", "1.5"), whatever the process locale.
std::string streamNumber(float value) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

std::string apiAddress(const char* path) {
  return GameServices::settings().apiUrl(path);
}

engine::RefPtr<engine::HttpRequest> makePost(const std::string& url, std::string body, const char* tag) {
  engine::RefPtr<engine::HttpRequest> request(new engine::HttpRequest());
  request->release();  // the RefPtr holds the one reference
  request->setRequestType(engine::HttpRequest::Type::Post);
  request->setUrl(url);
  request->setRequestData(std::move(body));
  request->setTag(tag);
  // An answer over this limit would be refused by parseObject() as well, which checks the same
  // constant.
  request->setMaxResponseBytes(kMaxAnswerBytes);
  return request;
}

// False for oversized text, for broken JSON and for valid JSON that is not an object, such as an
// array. Callers must not look up members after a false result.
bool parseObject(const std::string& text, rapidjson::Document& document) {
  if (text.size() > kMaxAnswerBytes) return false;
  document.Parse(text.data(), text.size());
  return !document.HasParseError() && document.IsObject();
}

// An optional member: absent is fine, present with another type is not.
template <typename T, typename Is, typename Get>
bool optionalMember(const rapidjson::Value& object, const char* name, T& out, Is is, Get get) {
  // When the member is absent, out keeps the caller's default. Callers that must tell "absent"
  // from 0 therefore also ask HasMember().
  auto member = object.FindMember(name);
  if (member == object.MemberEnd()) return true;
  if (!is(member->value)) return false;
  out = get(member->value);
  return true;
}

bool optionalInt64(const rapidjson::Value& object, const char* name, int64_t& out) {
  return optionalMember(
      object, name, out, [](const rapidjson::Value& v) { return v.IsInt64(); },
      [](const rapidjson::Value& v) { return v.GetInt64(); });
}

bool optionalInt(const rapidjson::Value& object, const char* name, int& out) {
  return optionalMember(
      object, name, out, [](const rapidjson::Value& v) { return v.IsInt(); },
      [](const rapidjson::Value& v) { return v.GetInt(); });
}

// A missing member and one of another type both give an empty string. The length is passed along,
// so a string with an embedded zero character is kept whole.
std::string stringMember(const rapidjson::Value& object, const char* name) {
  auto member = object.FindMember(name);
  if (member == object.MemberEnd() || !member->value.IsString()) return {};
  return std::string(member->value.GetString(), member->value.GetStringLength());
}

}  // namespace

// Created on first use. The sync timer starts only here, so after destroyInstance() the next call
// makes a new object with a timer of its own.
User* User::getInstance() {
  if (!instance) {
    instance = new User();
    instance->startSyncTimer();
  }
  return instance;
}

void User::destroyInstance() {
  if (!instance) return;
  // The timer's function holds a plain pointer, so it has to go before the object is released.
  engine::Director::getInstance()->getScheduler()->unschedule(kSyncTimerKey, instance);
  User* old = instance;
  // Cleared before the release: a request still under way may keep the old object alive, and its
  // answer is then ignored because the instance no longer matches.
  instance = nullptr;
  old->release();
}

void User::startSyncTimer() {
  engine::Director::getInstance()->getScheduler()->schedule([this](float dt) { internalSync(dt); }, this, kSyncInterval,
                                                            engine::Scheduler::kRepeatForever, 0, false, kSyncTimerKey);
}

// Identity.

int User::getUserId() const {
  return store().getIntegerForKey(kUserIdKey, -1);
}
std::string User::getSecret() const {
  return store().getStringForKey(kSecretKey, "");
}
std::string User::getName() const {
  return store().getStringForKey(kNameKey, kDefaultName);
}
std::string User::getAvatar() const {
  return store().getStringForKey(kAvatarKey, kDefaultAvatar);
}
std::string User::getFBId() const {
  return store().getStringForKey(kSocialIdKey, "");
}
bool User::isLoggedIn() const {
  // Both halves are needed. loseAccount() resets the id to -1 and empties the secret, and either
  // one alone already counts as logged out.
  return getUserId() != -1 && !getSecret().empty();
}
bool User::isFacebook() const {
  return isLoggedIn() && !getFBId().empty();
}
bool User::isGuest() const {
  return isLoggedIn() && getFBId().empty();
}

// Wallet.

uint64_t User::getCoins() const {
  // Pending spending can exceed the confirmed amount. With 100 confirmed and -150 pending the sum
  // is -50, and 0 is returned.
  int64_t total = addSaturated(readWhole(kConfirmedCoinsKey), readWhole(kCoinsKey));
  return total > 0 ? static_cast<uint64_t>(total) : 0;
}

int User::getDiamonds() const {
  // Widening the first operand makes the sum 64-bit, so two large ints can't overflow before the
  // clamp. Unlike coins, a negative total is returned as it is.
  return clampToInt(int64_t{store().getIntegerForKey(kConfirmedDiamondsKey, 0)} +
                    store().getIntegerForKey(kDiamondsKey, 0));
}

int User::getTickets() const {
  return clampToInt(int64_t{store().getIntegerForKey(kConfirmedTicketsKey, 0)} +
                    store().getIntegerForKey(kTicketsKey, 0));
}

int64_t User::getCash() const {
  return addSaturated(readWhole(kConfirmedCashKey), readWhole(kCashKey));
}

void User::addCoins(int64_t n) {
  if (n == 0) return;
  // Only the pending amount changes, and the next sync carries it to the server. The flush comes
  // before the event, so listeners run when the new amount has already been handed to the store.
  writeWhole(kCoinsKey, addSaturated(readWhole(kCoinsKey), n));
  flushWallet();
  raise("qv_money_changed");
}

void User::addDiamonds(int n) {
  if (n == 0) return;
  addToInt(kDiamondsKey, n);
  flushWallet();
  raise("qv_money_changed");
}

void User::addTickets(int n) {
  if (n == 0) return;
  addToInt(kTicketsKey, n);
  flushWallet();
  raise("qv_money_changed");
}

// Takes at most what is there and returns the amount really taken, so the caller has to use the
// result. Asking for 500 with 300 in the wallet books -300 and returns 300.
uint64_t User::withdrawCoins(uint64_t n) {
  // getCoins() never exceeds the signed range, so the negation below is exact.
  const uint64_t take = std::min(n, getCoins());
  addCoins(-static_cast<int64_t>(take));
  return take;
}

int User::withdrawDiamonds(int n) {
  // The outer max turns a negative request or a negative balance into 0, and addDiamonds() then
  // returns without a flush or an event.
  const int take = std::max(0, std::min(n, getDiamonds()));
  addDiamonds(-take);
  return take;
}

int User::withdrawTickets(int n) {
  const int take = std::max(0, std::min(n, getTickets()));
  addTickets(-take);
  return take;
}

// Experience and level.

void User::xp(int64_t n) {
  // A negative n lowers the experience, but not below 0. The saturated sum keeps a huge n from
  // wrapping around before the clamp.
  const int64_t total = std::clamp<int64_t>(addSaturated(getXP(), n), 0, kMaxExperience);
  writeWhole(kXpKey, total);
  raise("qv_xp_changed");
}

int64_t User::getXP() const {
  return std::clamp<int64_t>(readWhole(kXpKey), 0, kMaxExperience);
}

// Experience needed to reach a level: 500 * level * (level - 1), so level 1 starts at 0, level 2
// at 1000 and level 3 at 3000. A product too large for 64 bits gives the largest int64 value.
int64_t User::getXPForLevel(int level) {
  int64_t product = 0;
  if (__builtin_mul_overflow(int64_t{500} * level, int64_t{level} - 1, &product)) {
    return std::numeric_limits<int64_t>::max();
  }
  return product;
}

// Inverts getXPForLevel(). At 1000 the root is sqrt(8 + 1) = 3, and (3 + 1) * 0.5 gives level 2;
// at 2999 the formula gives just under 3, which floors to 2.
int User::getLevel() const {
  const int64_t experience = getXP();
  // The closed form gives the level to within one; integer steps make it exact at every boundary.
  int level = std::max(1, static_cast<int>(std::floor((std::sqrt(experience * 0.008 + 1) + 1) * 0.5)));
  while (level > 1 && getXPForLevel(level) > experience) --level;
  while (getXPForLevel(level + 1) <= experience) ++level;
  return level;
}

float User::getLevelProgress() const {
  const int64_t experience = getXP();
  const int level = getLevel();
  const int64_t low = getXPForLevel(level);
  const int64_t high = getXPForLevel(level + 1);
  if (experience < low) return 0;
  if (experience > high) return 1;
  // The share of the current level that is done. At 2000 experience the level is 2, and (2000 -
  // 1000) / (3000 - 1000) gives 0.5.
  return static_cast<float>(static_cast<double>(experience - low) / static_cast<double>(high - low));
}

// Prompts and migration.

bool User::hasRated() const {
  return store().getBoolForKey(kRatingDoneKey, false);
}

void User::maybeShowRatingPopup() {
  if (hasRated()) return;
  const int shown = store().getIntegerForKey(kRatingShownKey, 0);
  const double a = store().getIntegerForKey(kRatingAKey, 5);
  const double b = store().getIntegerForKey(kRatingBKey, 5);
  // The play time needed grows with the square of the prompts already shown. With the defaults of
  // 5 and 5 it is 5 * 60 = 300 before the first prompt, 10 * 60 = 600 before the second and 25 *
  // 60 = 1500 before the third.
  if (PlayTime::total() < (a * shown * shown + b) * 60) return;
  const double now = engine::Director::getInstance()->now();
  if (now - store().getDoubleForKey(kRatingLastKey, 0) < kRatingMinimumGap) return;
  // Time and count are stored before the dialog opens, so a prompt that is dismissed or never
  // answered still counts as shown.
  store().setDoubleForKey(kRatingLastKey, now);
  store().setIntegerForKey(kRatingShownKey, shown + 1);
  store().flush();
  engine::RefPtr<User> self(this);
  GameServices::dialogs().showPrompt(store().getStringForKey(kRatingMessageKey, kDefaultRatingMessage), "Rate Us",
                                     "Later", "Rate Us", [self](int choice) {
                                       if (choice == 1) self->rate();
                                     });
}

void User::rate() {
  // Set before the request goes out, so the prompt doesn't return even when the server can't be
  // reached.
  store().setBoolForKey(kRatingDoneKey, true);
  store().flush();
  // The secret lets the server check that the rating comes from the account it names.
  auto request =
      makePost(apiAddress("/users/rating"),
               "userid=" + decimal(getUserId()) + "&response=1&secret=" + Utils::UriEncode(getSecret()), "rating");
  // The status is not looked at: the store page opens whatever the server answered.
  request->setResponseCallback([](engine::HttpClient*, engine::HttpResponse*) {
    const std::string& applicationId = GameServices::settings().applicationId;
    engine::log(engine::LogLevel::Info, "Coming here %s", applicationId.c_str());
    GameServices::device().openUrl("market://details?id=" + applicationId);
  });
  GameServices::http().sendImmediate(request);
}

void User::giveWelcomeBonus() {
  // The first call takes this branch and sets the flag at its end, also when there were no old
  // chips. Later calls skip it and reach the check further down.
  if (!store().getBoolForKey(kWelcomeBonusKey, false)) {
    const int64_t old = readWhole(kLegacyChipsKey);
    if (old > 0) {
      addCoins(old);
      writeWhole(kOldChipsKey, old);
      // Zeroing the legacy amount is what stops the next call from crediting it again; the
      // credited amount stays readable under the other key.
      writeWhole(kLegacyChipsKey, 0);
      store().flush();
      GameServices::dialogs().showMessageBox(
          "Thank you for updating. You have received your old chips and a welcome bonus.", "Welcome Back");
    }
    store().setBoolForKey(kWelcomeBonusKey, true);
    return;
  }
  // Chips that turn up under the legacy key after the first call are still moved over. This path
  // also reports the amount to analytics.
  const int64_t old = readWhole(kLegacyChipsKey);
  if (old <= 0) return;
  addCoins(old);
  writeWhole(kOldChipsKey, old);
  writeWhole(kLegacyChipsKey, 0);
  store().flush();
  GameServices::dialogs().showMessageBox("Thank you for updating. If you lost your chips before, they should be back",
                                         "Welcome Back");
  quorvin::Analytics::getInstance()->custom("oldchips", "amount", Utils::currency(static_cast<double>(old)));
}

// The account server.

std::string User::writeCommonInfo() {
  const engine::Device& device = GameServices::device();
  const engine::FrameSize frame = device.frameSize();
  return "store=play&p=" + Utils::UriEncode(device.systemInfo()) + "&l=" + device.languageCode() +
         "&w=" + streamNumber(frame.width) + "&h=" + streamNumber(frame.height) + "&dpi=" + streamNumber(device.dpi()) +
         "&v=" + std::to_string(kClientVersion) + "&app=slots";
}

// Tells the server what this device holds at login. A user without an account but with 500 coins
// adds only "&old_coins=500"; the id is sent only when logged in, and zero amounts are left out.
std::string User::writeOldCoinsInfo() const {
  std::string fields;
  if (isLoggedIn()) fields += "&old_id=" + decimal(getUserId());
  if (const uint64_t coins = getCoins(); coins != 0) fields += "&old_coins=" + std::to_string(coins);
  if (const int tickets = getTickets(); tickets > 0) fields += "&old_tickets=" + decimal(tickets);
  if (const int64_t cash = getCash(); cash != 0) fields += "&old_cash=" + decimal(cash);
  if (const int diamonds = getDiamonds(); diamonds > 0) fields += "&old_diamonds=" + decimal(diamonds);
  if (const int64_t chips = readWhole(kLegacyChipsKey); chips > 0) {
    fields += "&";
    fields += "old_chips";
    fields += "=" + Utils::UriEncode(decimal(chips));
  }
  return fields;
}

void User::loginAsGuest() {
  // Returns without raising an event, so a caller waiting for a login result has to check
  // isLoggedIn() itself.
  if (isLoggedIn()) return;
  const std::string url = apiAddress("/users/guest2");
  auto request = makePost(url, writeCommonInfo() + writeOldCoinsInfo(), "login_guest");
  engine::RefPtr<User> self(this);
  request->setResponseCallback(
      [self](engine::HttpClient*, engine::HttpResponse* response) { self->finishLogin(response, {}); });
  engine::log(engine::LogLevel::Info, "login Guest %s", url.c_str());
  GameServices::http().sendImmediate(request);
}

void User::loginUsingFacebook() {
  // A guest passes this check, so a guest account can go on to the social login, and its id then
  // travels along as old_id.
  if (isFacebook()) return;
  engine::PluginManager* plugins = GameServices::plugins();
  engine::SocialPlugin* plugin =
      plugins ? plugins->loadSocialPlugin(engine::PluginManager::kSocialPluginName) : nullptr;
  if (!plugin) {
    engine::log(engine::LogLevel::Warning, "Social login: no social plugin");
    loginFailed();
    return;
  }
  engine::RefPtr<User> self(this);
  // Three steps follow one another: the platform login, the profile query and the post to the
  // account server. A failure in either of the first two raises the failure event and ends the
  // chain.
  plugin->login([self, plugin](int code) {
    if (code != engine::kSocialSuccess) {
      self->loginFailed();
      return;
    }
    plugin->api("/me", engine::SocialApiMethod::Get, {}, [self, plugin](int code, const std::string& json) {
      if (code != engine::kSocialSuccess) {
        self->loginFailed();
        return;
      }
      self->postSocialLogin(json, plugin->getAccessToken());
    });
  });
}

void User::postSocialLogin(const std::string& meJson, const std::string& token) {
  rapidjson::Document me;
  // Without an id there is nothing to store as the account's social identity, so broken JSON and a
  // missing id are handled alike. Email and name may be empty.
  const std::string socialId = parseObject(meJson, me) ? stringMember(me, "id") : std::string();
  if (socialId.empty()) {
    engine::log(engine::LogLevel::Warning, "Social login: the platform's profile has no id");
    loginFailed();
    return;
  }
  const std::string body = writeCommonInfo() + writeOldCoinsInfo() + "&token=" + Utils::UriEncode(token) +
                           "&email=" + Utils::UriEncode(stringMember(me, "email")) +
                           "&fbid=" + Utils::UriEncode(socialId) +
                           "&name=" + Utils::UriEncode(stringMember(me, "name"));
  const std::string url = apiAddress("/users/facebook2");
  auto request = makePost(url, body, "facebook_me");
  engine::RefPtr<User> self(this);
  request->setResponseCallback(
      [self, socialId](engine::HttpClient*, engine::HttpResponse* response) { self->finishLogin(response, socialId); });
  engine::log(engine::LogLevel::Info, "Posting to server %s", url.c_str());
  GameServices::http().sendImmediate(request);
}

void User::loginResponse(engine::HttpClient*, engine::HttpResponse* response) {
  finishLogin(response, {});
}

// Common end of the guest and social logins; socialId is empty for a guest. It ends in either the
// logged-in or the failure event, unless this user is no longer the current instance.
void User::finishLogin(engine::HttpResponse* response, const std::string& socialId) {
  if (instance != this) return;
  if (response->getResponseCode() != 200) {
    engine::log(engine::LogLevel::Warning, "Login refused: status %ld", response->getResponseCode());
    loginFailed();
    return;
  }
  // Everything is checked before anything is stored, so a refused answer leaves the account as it was.
  rapidjson::Document answer;
  int userId = -1;
  int64_t txnId = 0, coins = 0, cash = 0;
  int diamonds = 0, tickets = 0;
  // A failed parse leaves the secret empty, and the && chain below then stops before asking for
  // members, which rapidjson permits only on an object.
  const std::string secret = parseObject(response->getResponseData(), answer) ? stringMember(answer, "secret") : "";
  bool valid = !secret.empty() && answer.HasMember("userid") && answer["userid"].IsInt();
  if (valid) userId = answer["userid"].GetInt();
  // -1 marks "no account" in the store, so an answer with that id can't be accepted.
  valid = valid && userId != -1;
  const bool hasMoney = valid && answer.HasMember("money");
  if (hasMoney) {
    const rapidjson::Value& m = answer["money"];
    // The money part may be missing altogether. Once present, it needs a txn_id, and a single
    // amount of the wrong type rejects the whole login.
    valid = m.IsObject() && m.HasMember("txn_id") && optionalInt64(m, "txn_id", txnId) &&
            optionalInt64(m, "coins", coins) && optionalInt(m, "diamonds", diamonds) &&
            optionalInt(m, "tickets", tickets) && optionalInt64(m, "cash", cash);
  }
  if (!valid) {
    engine::log(engine::LogLevel::Warning, "Login answer unusable");
    loginFailed();
    return;
  }
  store().setStringForKey(kSecretKey, secret);
  store().setIntegerForKey(kUserIdKey, userId);
  if (answer.HasMember("name") && answer["name"].IsString())
    store().setStringForKey(kNameKey, stringMember(answer, "name"));
  if (answer.HasMember("avatar") && answer["avatar"].IsString()) {
    store().setStringForKey(kAvatarKey, stringMember(answer, "avatar"));
  }
  // The server's figures replace the confirmed amounts, and the pending ones restart at 0 so that
  // they aren't added on top. An amount left out of the answer keeps its stored confirmed value;
  // without a money part the wallet stays untouched.
  if (hasMoney) {
    const rapidjson::Value& m = answer["money"];
    writeWhole(kTxnIdKey, txnId);
    if (m.HasMember("coins")) writeWhole(kConfirmedCoinsKey, coins);
    if (m.HasMember("diamonds")) store().setIntegerForKey(kConfirmedDiamondsKey, diamonds);
    if (m.HasMember("tickets")) store().setIntegerForKey(kConfirmedTicketsKey, tickets);
    if (m.HasMember("cash")) writeWhole(kConfirmedCashKey, cash);
    writeWhole(kCoinsKey, 0);
    store().setIntegerForKey(kDiamondsKey, 0);
    store().setIntegerForKey(kTicketsKey, 0);
    writeWhole(kCashKey, 0);
  }
  if (!socialId.empty()) store().setStringForKey(kSocialIdKey, socialId);
  flushWallet();
  raise("qv_logged_in");
}

void User::loginFailed() {
  raise("qv_login_failed");
}

void User::internalSync(float) {
  // One sync runs at a time. A second request sent before the first answer would carry the same
  // pending amounts again.
  if (!isLoggedIn() || syncInFlight_) return;
  // A snapshot of what goes into the request. The callback keeps its own copy, because the stored
  // amounts may change before the answer arrives.
  SentChanges sent;
  sent.userId = getUserId();
  sent.coins = readWhole(kCoinsKey);
  sent.diamonds = store().getIntegerForKey(kDiamondsKey, 0);
  sent.tickets = store().getIntegerForKey(kTicketsKey, 0);
  const uint64_t txn = static_cast<uint64_t>(readWhole(kTxnIdKey));

  std::string body = "userid=" + decimal(sent.userId) + "&secret=" + Utils::UriEncode(getSecret()) +
                     "&txn_id=" + Utils::UriEncode(decimal(static_cast<int64_t>(txn)));
  if (sent.coins != 0) body += "&coins=" + Utils::UriEncode(decimal(sent.coins));
  if (sent.diamonds != 0) body += "&diamonds=" + decimal(sent.diamonds);
  if (sent.tickets != 0) body += "&tickets=" + decimal(sent.tickets);

  auto request = makePost(apiAddress("/users/sync"), std::move(body), "user_sync");
  engine::RefPtr<User> self(this);
  request->setResponseCallback(
      [self, sent](engine::HttpClient*, engine::HttpResponse* response) { self->syncResponse(sent, response); });
  syncInFlight_ = true;
  GameServices::http().send(request);
}

void User::syncResponse(const SentChanges& sent, engine::HttpResponse* response) {
  if (instance != this) return;
  // Cleared before the account check, so an answer that is dropped doesn't block the next tick.
  syncInFlight_ = false;
  if (getUserId() != sent.userId) {
    engine::log(engine::LogLevel::Info, "Sync answer for an earlier account dropped");
    return;
  }
  const long status = response->getResponseCode();
  if (status == 200) {
    applySyncAnswer(sent, response->getResponseData());
  } else if (status == 401 || status == 404) {
    loseAccount();
  }
}

void User::applySyncAnswer(const SentChanges& sent, const std::string& body) {
  rapidjson::Document answer;
  int64_t serverCoins = 0, serverCash = 0, txnId = 0;
  int serverDiamonds = 0, serverTickets = 0;
  // The whole answer is checked before the first write. Amounts that are missing stay 0 and count
  // as nothing confirmed.
  const bool usable = parseObject(body, answer) && optionalInt64(answer, "server_coins", serverCoins) &&
                      optionalInt(answer, "server_tickets", serverTickets) &&
                      optionalInt(answer, "server_diamonds", serverDiamonds) &&
                      optionalInt64(answer, "server_cash", serverCash) && optionalInt64(answer, "txn_id", txnId);
  if (!usable) {
    engine::log(engine::LogLevel::Warning, "Sync answer unusable; the changes are sent again");
    return;
  }
  if (answer.HasMember("txn_id")) writeWhole(kTxnIdKey, txnId);
  // Only what this request carried is taken off: changes made meanwhile stay unsynced.
  writeWhole(kCoinsKey, subtractSaturated(readWhole(kCoinsKey), sent.coins));
  addToInt(kTicketsKey, -int64_t{sent.tickets});
  addToInt(kDiamondsKey, -int64_t{sent.diamonds});
  // Example: 1000 confirmed and 50 pending are synced, and 20 more are earned meanwhile. A
  // server_coins of 50 leaves 70 - 50 = 20 pending and 1050 confirmed, so the total stays 1070.
  writeWhole(kConfirmedCoinsKey, addSaturated(readWhole(kConfirmedCoinsKey), serverCoins));
  writeWhole(kConfirmedCashKey, addSaturated(readWhole(kConfirmedCashKey), serverCash));
  addToInt(kConfirmedTicketsKey, serverTickets);
  addToInt(kConfirmedDiamondsKey, serverDiamonds);
  flushWallet();
  // When the server confirms exactly what was sent, amounts only move between the two keys and the
  // visible totals stay the same, so no event is needed. Cash is never sent, so any amount of it
  // is a change.
  if (serverCoins != sent.coins || serverDiamonds != sent.diamonds || serverTickets != sent.tickets ||
      serverCash != 0) {
    raise("qv_money_changed");
  }
}

// Clears the login, and with it isLoggedIn() turns false and the syncing stops. The pending coins,
// diamonds and tickets stay, so a later login can report them as old amounts.
void User::loseAccount() {
  store().setStringForKey(kSecretKey, "");
  store().setIntegerForKey(kUserIdKey, -1);
  writeWhole(kConfirmedCoinsKey, 0);
  store().setIntegerForKey(kConfirmedDiamondsKey, 0);
  store().setIntegerForKey(kConfirmedTicketsKey, 0);
  flushWallet();
  raise("qv_logged_out");
}

void User::addLeaderboardScore(const std::string& board, int64_t score) {
  auto request = makePost(apiAddress("/leaderboard/add"),
                          "name=" + board + "&userid=" + decimal(getUserId()) + "&score=" + decimal(score) +
                              "&secret=" + Utils::UriEncode(getSecret()),
                          "leaderboard_add");
  // The answer is ignored, so a score that fails to arrive is not sent again from here.
  request->setResponseCallback([](engine::HttpClient*, engine::HttpResponse*) {});
  GameServices::http().send(request);
}
