/*
 * Plays a social network inside the process. login() and api() settle their answer at the time of
 * the call, and only the callback is delayed through the queue. A non-empty token_ is what counts
 * as logged in, so logout() just clears it and api() checks it first. Settings are read on each
 * call, so a change made through settings() affects the next one.
 */
#include "engine/services/SandboxSocialAccount.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <ctime>

#include "engine/base/Log.h"
#include "engine/services/SandboxSocialToken.h"

namespace engine {
namespace {

// For the text "not logged in" this yields {"error":{"message":"not logged in"}}; the writer does
// the escaping.
std::string errorJson(const char* message) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("error");
  writer.StartObject();
  writer.Key("message");
  writer.String(message);
  writer.EndObject();
  writer.EndObject();
  return buffer.GetString();
}

}  // namespace

SandboxSocialAccount::SandboxSocialAccount(MainThreadQueue& queue, SandboxSettings settings, Clock clock)
    : queue_(queue), settings_(std::move(settings)), clock_(std::move(clock)) {
  // An empty clock is replaced by the system time, so login() can call it unchecked.
  if (!clock_) clock_ = [] { return static_cast<int64_t>(std::time(nullptr)); };
}

SandboxSocialAccount::~SandboxSocialAccount() = default;

// Queued answers of an account that is gone are dropped.
void SandboxSocialAccount::later(std::function<void()> task) {
  // alive_ is destroyed with the account, after which lock() gives null; the weak pointer itself
  // does not prolong its life.
  queue_.post([alive = std::weak_ptr<bool>(alive_), task = std::move(task)] {
    if (alive.lock()) task();
  });
}

void SandboxSocialAccount::login(LoginCallback callback) {
  int code = kSocialSuccess;
  switch (settings_.login) {
    case SandboxOutcome::Failure:
      code = kSocialFailure;
      break;
    case SandboxOutcome::Cancelled:
      code = kSocialCancelled;
      break;
    default:
      // With the clock at 1000 and the default lifetime of 86400 seconds, the token expires at
      // 87400.
      token_ =
          SandboxSocialToken::make(settings_.socialId, clock_() + settings_.tokenLifetimeSeconds, settings_.socialKey);
      break;
  }
  log(LogLevel::Info, "sandbox social: login answers %d", code);
  later([callback = std::move(callback), code] {
    if (callback) callback(code);
  });
}

void SandboxSocialAccount::logout() {
  token_.clear();
}

std::string SandboxSocialAccount::meJson() const {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.StartObject();
  writer.Key("id");
  writer.String(settings_.socialId.c_str());
  writer.Key("name");
  writer.String(settings_.socialName.c_str());
  writer.Key("email");
  writer.String(settings_.socialEmail.c_str());
  writer.EndObject();
  return buffer.GetString();
}

void SandboxSocialAccount::api(const std::string& path, SocialApiMethod method,
                               const std::map<std::string, std::string>& /*params*/, ApiCallback callback) {
  // Starts as failure, so only the last branch reports success. The order matters: without a login
  // even an unsupported path answers "not logged in".
  int code = kSocialFailure;
  std::string json;
  if (!isLoggedIn()) {
    json = errorJson("not logged in");
  } else if (path != "/me" || method != SocialApiMethod::Get) {
    json = errorJson("unsupported request");
  } else if (settings_.me == SandboxOutcome::Failure) {
    json = errorJson("sandbox /me failure");
  } else {
    code = kSocialSuccess;
    json = meJson();
  }
  log(LogLevel::Info, "sandbox social: %s answers %d", path.c_str(), code);
  // The code and JSON are captured now, so a logout before delivery does not alter this answer.
  later([callback = std::move(callback), code, json = std::move(json)] {
    if (callback) callback(code, json);
  });
}

}  // namespace engine
