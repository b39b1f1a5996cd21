/*
 * Each finish call takes the oldest waiting callback and runs it with the given code; logins and
 * api calls wait in separate lists, so either kind can be finished first.
 */
#include "engine/services/RecordingSocialPlugin.h"

namespace engine {

void RecordingSocialPlugin::api(const std::string& path, SocialApiMethod method,
                                const std::map<std::string, std::string>& params, ApiCallback callback) {
  apiPaths.push_back(path);
  pendingApiCalls.push_back({path, method, params, std::move(callback)});
}

bool RecordingSocialPlugin::finishLogin(int code) {
  if (pendingLogins.empty()) return false;
  LoginCallback callback = std::move(pendingLogins.front());
  pendingLogins.erase(pendingLogins.begin());
  // Set before the callback runs, so it already sees the new login state; any code but success
  // also ends an earlier login.
  loggedIn_ = code == kSocialSuccess;
  if (callback) callback(code);
  return true;
}

bool RecordingSocialPlugin::finishApi(int code, const std::string& json) {
  if (pendingApiCalls.empty()) return false;
  ApiCallback callback = std::move(pendingApiCalls.front().callback);
  pendingApiCalls.erase(pendingApiCalls.begin());
  if (callback) callback(code, json);
  return true;
}

}  // namespace engine
