#pragma once

#include <functional>
#include <map>
#include <string>

namespace engine {

// Result codes of the social platform; 0 is success, anything else a failure.
enum SocialResult : int { kSocialSuccess = 0, kSocialFailure = 1, kSocialCancelled = 2 };

enum class SocialApiMethod { Get, Post, Delete };

// The social-login plugin: log in, call the platform's graph API ("/me"), read the access token.
// Callbacks come on the main thread.
class SocialPlugin {
 public:
  using LoginCallback = std::function<void(int code)>;
  using ApiCallback = std::function<void(int code, const std::string& json)>;

  virtual ~SocialPlugin() = default;
  virtual void login(LoginCallback callback) = 0;
  virtual void logout() = 0;
  virtual bool isLoggedIn() const = 0;
  virtual void api(const std::string& path, SocialApiMethod method, const std::map<std::string, std::string>& params,
                   ApiCallback callback) = 0;
  // Empty while not logged in.
  virtual std::string getAccessToken() const = 0;
};

}  // namespace engine
