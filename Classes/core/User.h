#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"

namespace engine {
class HttpClient;
class HttpResponse;
}  // namespace engine

// The player: identity on the account server (guest or social login), the wallet, experience and
// level, and the account's prompts. Every value lives in the settings store; a balance is the
// confirmed part the server last reported plus the unsynced change made on the device since.
// Creating the instance starts the 30-second synchronisation with the account server.
class User : public engine::Ref {
 public:
  static User* getInstance();
  // Drops the instance and its timer, so that the next getInstance() starts afresh (tests).
  static void destroyInstance();

  // Identity.
  int getUserId() const;
  std::string getSecret() const;
  std::string getName() const;
  std::string getAvatar() const;
  std::string getFBId() const;
  bool isLoggedIn() const;
  bool isFacebook() const;
  bool isGuest() const;

  // Wallet. Every change flushes the store and raises "qv_money_changed".
  uint64_t getCoins() const;
  int getDiamonds() const;
  int getTickets() const;
  int64_t getCash() const;
  void addCoins(int64_t n);
  void addDiamonds(int n);
  void addTickets(int n);
  // Each takes what the balance holds, at most n and never less than 0, and returns it.
  uint64_t withdrawCoins(uint64_t n);
  int withdrawDiamonds(int n);
  int withdrawTickets(int n);

  // Experience: 64-bit, saturating at kMaxExperience (the largest whole number the store keeps
  // exactly) and at 0; raises "qv_xp_changed".
  static constexpr int64_t kMaxExperience = int64_t{1} << 53;
  void xp(int64_t n);
  int64_t getXP() const;
  // 500 x level x (level - 1): where the level begins.
  static int64_t getXPForLevel(int level);
  // The highest level that the experience has reached (level 1 from 0).
  int getLevel() const;
  float getLevelProgress() const;

  // Prompts and the chips of an older version of the application.
  bool hasRated() const;
  void maybeShowRatingPopup();
  void rate();
  void giveWelcomeBonus();

  // The account server.
  void loginAsGuest();
  void loginUsingFacebook();
  void sync() { internalSync(0); }
  void internalSync(float dt);
  void loginResponse(engine::HttpClient* client, engine::HttpResponse* response);
  void addLeaderboardScore(const std::string& board, int64_t score);
  bool isSyncInFlight() const { return syncInFlight_; }

  static std::string writeCommonInfo();
  std::string writeOldCoinsInfo() const;

 private:
  User() = default;
  ~User() override = default;

  struct SentChanges {
    int userId = -1;
    int64_t coins = 0;
    int diamonds = 0;
    int tickets = 0;
  };

  void startSyncTimer();
  void postSocialLogin(const std::string& meJson, const std::string& token);
  // A login answer; the social id, when the login was social, is stored only if the server accepts.
  void finishLogin(engine::HttpResponse* response, const std::string& socialId);
  void loginFailed();
  void syncResponse(const SentChanges& sent, engine::HttpResponse* response);
  void applySyncAnswer(const SentChanges& sent, const std::string& body);
  void loseAccount();

  bool syncInFlight_ = false;
};
