// The account server's answers as the player's account reads them, the same bytes as each of: the
// guest login answer, the social platform's "/me" profile and the sync answer. Nothing may crash;
// a refused login stores nothing, an accepted one leaves a usable account, and a sync answer that
// is refused leaves the wallet as it was, with the changes still waiting to be sent.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "core/GameServices.h"
#include "core/User.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/runtime/Director.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/PluginManager.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/RecordingSocialPlugin.h"

namespace {

constexpr const char* kGoodLogin = R"({"userid":7,"secret":"s3cret","money":{"txn_id":1,"coins":1000}})";

void check(bool condition) {
  if (!condition) std::abort();
}

bool logLineSeen(std::string_view wanted);

// The game's services as doubles, new for every input so that inputs do not affect each other.
struct Account {
  engine::MemoryUserDefault store;
  engine::RecordingHttpClient http;
  engine::RecordingDialogs dialogs;
  engine::RecordingDevice device;
  engine::PluginManager plugins;
  engine::RecordingSocialPlugin* social = nullptr;

  Account() {
    plugins.registerSocialPlugin(engine::PluginManager::kSocialPluginName, [this] {
      auto plugin = std::make_unique<engine::RecordingSocialPlugin>();
      social = plugin.get();
      return plugin;
    });
    GameServices::Set services;
    services.userDefault = &store;
    services.http = &http;
    services.dialogs = &dialogs;
    services.device = &device;
    services.plugins = &plugins;
    GameServices::install(std::move(services));
  }
  ~Account() {
    User::destroyInstance();
    GameServices::uninstall();
  }

  // Answers the one pending request with this tag; false when there is none.
  bool answer(const char* tag, const std::string& body) {
    engine::HttpRequest* request = http.pendingWithTag(tag);
    return request && http.respond(request, 200, body);
  }
};

std::string* lastLines() {
  static std::string lines;
  return &lines;
}

bool logLineSeen(std::string_view wanted) {
  return lastLines()->find(wanted) != std::string::npos;
}

void guestLogin(const std::string& body) {
  Account account;
  User* user = User::getInstance();
  user->loginAsGuest();
  check(account.answer("login_guest", body));
  if (user->isLoggedIn()) {
    check(!user->getSecret().empty() && user->getUserId() != -1);
  } else {
    check(user->getUserId() == -1 && user->getSecret().empty() && user->getCoins() == 0);
  }
}

void socialProfile(const std::string& body) {
  Account account;
  User* user = User::getInstance();
  user->loginUsingFacebook();
  check(account.social != nullptr && account.social->finishLogin(engine::kSocialSuccess));
  check(account.social->finishApi(engine::kSocialSuccess, body));
  // A profile without an id never reaches the account server.
  if (!account.answer("facebook_me", kGoodLogin)) {
    check(!user->isLoggedIn());
    return;
  }
  check(user->isFacebook() && !user->getFBId().empty());
}

void syncAnswer(const std::string& body) {
  Account account;
  User* user = User::getInstance();
  user->loginAsGuest();
  check(account.answer("login_guest", kGoodLogin) && user->isLoggedIn());
  user->addCoins(250);
  user->addDiamonds(3);
  const uint64_t coins = user->getCoins();
  const int diamonds = user->getDiamonds();
  lastLines()->clear();
  user->sync();
  check(account.answer("user_sync", body));
  check(!user->isSyncInFlight());
  if (logLineSeen("Sync answer unusable")) {
    check(user->getCoins() == coins && user->getDiamonds() == diamonds);
    // Still unsynced: the next sync carries them again.
    user->sync();
    const auto pending = account.http.pending();
    check(pending.size() == 1 && pending[0]->getRequestData().find("&coins=250") != std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = [] {
    engine::setLogSink([](engine::LogLevel, std::string_view line) { lastLines()->append(line).push_back('\n'); });
    engine::Director::getInstance()->reset();
    return true;
  }();
  (void)ready;
  constexpr size_t kLargestAnswer = 256 * 1024;  // beyond the account's own cap, so the cap is exercised
  if (size > kLargestAnswer) return 0;
  const std::string body(reinterpret_cast<const char*>(data), size);
  engine::AutoreleasePool pool;
  lastLines()->clear();
  guestLogin(body);
  socialProfile(body);
  syncAnswer(body);
  return 0;
}
