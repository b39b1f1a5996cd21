#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/base/MainThreadQueue.h"
#include "engine/services/SandboxSettings.h"
#include "engine/services/SocialPlugin.h"

namespace engine {

// The desktop's social account: logs in (or fails, or is cancelled) as its settings choose, answers
// "/me" with the account's id, name and email, and issues access tokens that the local server can
// check (SandboxSocialToken). Answers come through the main-thread queue.
class SandboxSocialAccount : public SocialPlugin {
 public:
  using Clock = std::function<int64_t()>;  // Unix seconds

  SandboxSocialAccount(MainThreadQueue& queue, SandboxSettings settings, Clock clock = {});
  ~SandboxSocialAccount() override;

  void login(LoginCallback callback) override;
  void logout() override;
  bool isLoggedIn() const override { return !token_.empty(); }
  void api(const std::string& path, SocialApiMethod method, const std::map<std::string, std::string>& params,
           ApiCallback callback) override;
  std::string getAccessToken() const override { return token_; }

  SandboxSettings& settings() { return settings_; }

 private:
  void later(std::function<void()> task);
  std::string meJson() const;

  MainThreadQueue& queue_;
  SandboxSettings settings_;
  Clock clock_;
  std::string token_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace engine
