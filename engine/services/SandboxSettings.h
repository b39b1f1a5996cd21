#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace engine {

enum class SandboxOutcome { Success, Failure, Cancelled, Empty };

// How the desktop's sandbox store and sandbox social account answer, so that every path of the
// purchase and login flows can be played. Defaults, then QUORVIN_SOCIAL_KEY, then a settings file,
// then flags, each by the same keys:
//   store.products   success | failure | empty     the product request
//   store.pay        success | failure | cancelled the payment
//   store.currency   text put before display prices ("$")
//   store.price.<id> decimal price of one product
//   social.login     success | failure | cancelled
//   social.me        success | failure             the "/me" request
//   social.id, social.name, social.email           the sandbox account
//   social.key       key of the access token's signature
//   social.token_lifetime  seconds the access token is valid
// A settings file is one JSON object of those keys with string (or, for prices, number) values.
struct SandboxSettings {
  static constexpr const char* kDefaultSocialKey = "quorvin-sandbox-social-key";
  static constexpr size_t kMaxFileBytes = 64 * 1024;

  SandboxOutcome products = SandboxOutcome::Success;
  SandboxOutcome pay = SandboxOutcome::Success;
  std::string currency = "$";
  std::map<std::string, double> prices;
  SandboxOutcome login = SandboxOutcome::Success;
  SandboxOutcome me = SandboxOutcome::Success;
  std::string socialId = "100000000000001";
  std::string socialName = "Sandbox Player";
  std::string socialEmail = "player@sandbox.invalid";
  std::string socialKey = kDefaultSocialKey;
  int64_t tokenLifetimeSeconds = 24 * 3600;

  static SandboxSettings fromEnvironment();

  // One setting, as a flag gives it; false (and nothing changed) for an unknown key or bad value.
  bool set(std::string_view key, std::string_view value);
  // "key=value", the form of a command-line flag's argument.
  bool setFlag(std::string_view assignment);
  bool parseJson(std::string_view text);
  bool loadFile(const std::string& path);
};

}  // namespace engine
