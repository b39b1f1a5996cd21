#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/MainThreadQueue.h"
#include "engine/services/PurchasePlugin.h"
#include "engine/services/SandboxSettings.h"
#include "engine/services/SocialPlugin.h"

namespace engine {

// Plugins by name. The platform registers what it has ("IAPGooglePlay" is the sandbox store on
// the desktop); loading makes the plugin once and hands out the same object until it is unloaded.
class PluginManager {
 public:
  using PurchaseFactory = std::function<std::unique_ptr<PurchasePlugin>()>;
  using SocialFactory = std::function<std::unique_ptr<SocialPlugin>()>;

  static constexpr const char* kPurchasePluginName = "IAPGooglePlay";
  static constexpr const char* kSocialPluginName = "SocialLogin";

  // The desktop's plugins under those names: the sandbox store and the sandbox social account,
  // answering through the queue as the settings choose.
  void registerSandboxPlugins(MainThreadQueue& queue, const SandboxSettings& settings);

  void registerPurchasePlugin(const std::string& name, PurchaseFactory factory);
  void registerSocialPlugin(const std::string& name, SocialFactory factory);

  // Null when no plugin of that name is registered.
  PurchasePlugin* loadPlugin(const std::string& name);
  SocialPlugin* loadSocialPlugin(const std::string& name);
  // Destroys the plugin; pending answers of it are dropped.
  void unloadPlugin(const std::string& name);
  bool isLoaded(const std::string& name) const;

 private:
  std::map<std::string, PurchaseFactory> purchaseFactories_;
  std::map<std::string, SocialFactory> socialFactories_;
  std::map<std::string, std::unique_ptr<PurchasePlugin>> purchasePlugins_;
  std::map<std::string, std::unique_ptr<SocialPlugin>> socialPlugins_;
};

}  // namespace engine
