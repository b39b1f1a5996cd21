/*
 * Creates plugins on demand from registered factories and keeps them by name. Purchase and social
 * plugins live in separate maps but share one loading routine. A factory must be registered before
 * its name can be loaded, and the manager owns the results, so callers hold plain pointers that
 * end with unloading.
 */
#include "engine/services/PluginManager.h"

#include "engine/base/Log.h"
#include "engine/services/SandboxSocialAccount.h"
#include "engine/services/SandboxStore.h"

namespace engine {
namespace {

template <typename Plugin, typename Factories, typename Loaded>
Plugin* load(const std::string& name, const Factories& factories, Loaded& loaded) {
  if (auto found = loaded.find(name); found != loaded.end()) return found->second.get();
  const auto factory = factories.find(name);
  if (factory == factories.end()) {
    log(LogLevel::Warning, "plugin %s is not available", name.c_str());
    return nullptr;
  }
  std::unique_ptr<Plugin> plugin = factory->second();
  // A null result isn't stored, so the next load calls the factory again.
  if (!plugin) {
    log(LogLevel::Warning, "plugin %s could not be created", name.c_str());
    return nullptr;
  }
  return loaded.emplace(name, std::move(plugin)).first->second.get();
}

}  // namespace

void PluginManager::registerSandboxPlugins(MainThreadQueue& queue, const SandboxSettings& settings) {
  // The settings are copied into the factory, but the queue is held by reference and must outlive
  // its use.
  registerPurchasePlugin(kPurchasePluginName,
                         [&queue, settings] { return std::make_unique<SandboxStore>(queue, settings); });
  registerSocialPlugin(kSocialPluginName,
                       [&queue, settings] { return std::make_unique<SandboxSocialAccount>(queue, settings); });
}

void PluginManager::registerPurchasePlugin(const std::string& name, PurchaseFactory factory) {
  // Replaces an earlier factory of that name; a plugin already loaded stays until unloaded.
  purchaseFactories_[name] = std::move(factory);
}

void PluginManager::registerSocialPlugin(const std::string& name, SocialFactory factory) {
  socialFactories_[name] = std::move(factory);
}

PurchasePlugin* PluginManager::loadPlugin(const std::string& name) {
  return load<PurchasePlugin>(name, purchaseFactories_, purchasePlugins_);
}

SocialPlugin* PluginManager::loadSocialPlugin(const std::string& name) {
  return load<SocialPlugin>(name, socialFactories_, socialPlugins_);
}

void PluginManager::unloadPlugin(const std::string& name) {
  // Clears the name from both kinds. The factories remain, so loading again makes a new object.
  purchasePlugins_.erase(name);
  socialPlugins_.erase(name);
}

bool PluginManager::isLoaded(const std::string& name) const {
  return purchasePlugins_.count(name) > 0 || socialPlugins_.count(name) > 0;
}

}  // namespace engine
