/*
 * Builds the services the game runs on and lends them to GameServices for one session. open()
 * first does the two steps that can fail, the data directory and the settings store, and only then
 * creates the rest. install() publishes raw pointers to objects this class still owns, so the
 * instance has to outlive their use through GameServices. The destructor withdraws them.
 */
#include "platform/desktop/DesktopServices.h"

#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/services/BeastWebSocketFactory.h"
#include "engine/services/CurlDownloader.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/DesktopDevice.h"
#include "engine/services/PluginManager.h"
#include "engine/services/SandboxSettings.h"
#include "engine/services/SqliteUserDefault.h"
#include "lobby/MainMenuLayer.h"

GameSettings DesktopServices::settingsFrom(const DesktopOptions& options) {
  GameSettings settings;
  settings.apiHost = options.apiHost;
  settings.assetHost = options.assetHost;
  settings.pushHost = options.pushHost;
  settings.pushAppId = options.pushAppId;
  settings.supportAddress = options.supportAddress;
  settings.storeKey = options.storeKey;
  settings.seed = options.seed;
  return settings;
}

std::unique_ptr<DesktopServices> DesktopServices::open(const DesktopOptions& options, std::string& error) {
  // The constructor is private, so std::make_unique cannot reach it. An early return below
  // destroys this half-built object; installed_ is still false then, so GameServices is left
  // alone.
  std::unique_ptr<DesktopServices> services(new DesktopServices());
  engine::FileUtils* files = engine::FileUtils::getInstance();
  const std::string writable = files->getWritablePath();
  if (!files->createDirectory(writable)) {
    error = "cannot create the data directory " + writable;
    return nullptr;
  }
  // The file name is appended without a separator, so the writable path has to end in one.
  services->store_ = engine::SqliteUserDefault::open(writable + kSettingsFile);
  if (!services->store_) {
    error = "cannot open the settings store in " + writable;
    return nullptr;
  }
  engine::MainThreadQueue& queue = engine::Director::getInstance()->getMainThreadQueue();
  services->settings_ = settingsFrom(options);
  services->http_ = std::make_unique<engine::CurlHttpClient>(queue);
  services->webSockets_ = std::make_unique<engine::BeastWebSocketFactory>(queue);
  engine::DesktopDevice::Options device;
  device.launchUrls = !options.headless;
  device.frameSize = {static_cast<float>(options.width), static_cast<float>(options.height)};
  services->device_ = std::make_unique<engine::DesktopDevice>(device);
  services->plugins_ = std::make_unique<engine::PluginManager>();
  services->plugins_->registerSandboxPlugins(queue, engine::SandboxSettings::fromEnvironment());
  return services;
}

DesktopServices::~DesktopServices() {
  // This body runs before the members are destroyed, so GameServices is told to let go while its
  // pointers are still valid.
  if (installed_) GameServices::uninstall();
}

void DesktopServices::install(engine::AudioEngine* audio, engine::Dialogs* dialogs) {
  GameServices::Set set;
  set.userDefault = store_.get();
  set.http = http_.get();
  set.webSockets = webSockets_.get();
  set.dialogs = dialogs;
  set.device = device_.get();
  set.plugins = plugins_.get();
  set.audio = audio;
  // Each call makes a new downloader owned by the caller, and the Director's queue is looked up at
  // that moment.
  set.makeDownloader = [] {
    return std::make_unique<engine::CurlDownloader>(engine::Director::getInstance()->getMainThreadQueue());
  };
  set.launchLobby = [] { MainMenuLayer::launchLobby(); };
  set.settings = settings_;
  GameServices::install(std::move(set));
  installed_ = true;
}
