#pragma once

#include <string>
#include <vector>

#include "engine/services/SocialPlugin.h"

namespace engine {

// Test double of the social-login plugin: keeps the callbacks of login and api calls until the
// test finishes them, in the order they were made.
class RecordingSocialPlugin : public SocialPlugin {
 public:
  struct ApiCall {
    std::string path;
    SocialApiMethod method;
    std::map<std::string, std::string> params;
    ApiCallback callback;
  };

  void login(LoginCallback callback) override { pendingLogins.push_back(std::move(callback)); }
  void logout() override { loggedIn_ = false; }
  bool isLoggedIn() const override { return loggedIn_; }
  void api(const std::string& path, SocialApiMethod method, const std::map<std::string, std::string>& params,
           ApiCallback callback) override;
  std::string getAccessToken() const override { return loggedIn_ ? accessToken : std::string(); }

  // Each returns false when nothing is pending.
  bool finishLogin(int code);
  bool finishApi(int code, const std::string& json);

  std::string accessToken = "recorded-token";
  std::vector<LoginCallback> pendingLogins;
  std::vector<ApiCall> pendingApiCalls;
  std::vector<std::string> apiPaths;  // every path asked for, answered or not

 private:
  bool loggedIn_ = false;
};

}  // namespace engine
