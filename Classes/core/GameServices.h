#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class AudioEngine;
class Device;
class Dialogs;
class Downloader;
class HttpClient;
class PluginManager;
class UserDefault;
class WebSocket;
class WebSocketFactory;
}  // namespace engine

// The addresses and identifiers the phone build fixed at build time; the desktop program overrides
// them from flags and the environment.
struct GameSettings {
  std::string apiHost = "http://127.0.0.1:8080";    // scheme, host and any path prefix
  std::string assetHost = "http://127.0.0.1:8080";  // the same for the asset packs
  std::string pushHost = "http://127.0.0.1:8080";   // the push-subscription service
  std::string pushAppId = "com.quorvinlabs.slots";
  std::string applicationId = "com.quorvinlabs.slots";
  std::string supportAddress = "support@quorvinlabs.invalid";
  std::string storeKey;
  // A fixed start for the device's game draws (the desktop's --seed); none: entropy and the clock.
  std::optional<uint32_t> seed;

  // Every address the game asks for is built here, one way: the setting (which holds the scheme)
  // and the path, with no doubled "/" where a setting ends in one.
  std::string apiUrl(std::string_view path) const { return join(apiHost, path); }
  std::string assetUrl(std::string_view path) const { return join(assetHost, path); }
  std::string pushUrl(std::string_view path) const { return join(pushHost, path); }

 private:
  static std::string join(std::string_view host, std::string_view path) {
    if (!host.empty() && host.back() == '/' && !path.empty() && path.front() == '/') host.remove_suffix(1);
    return std::string(host) + std::string(path);
  }
};

// The services the game reaches, installed by the platform layer (or a test) before the first
// screen is made. The objects are owned by whoever installed them and must outlive their use.
class GameServices {
 public:
  using DownloaderFactory = std::function<std::unique_ptr<engine::Downloader>()>;

  struct Set {
    engine::UserDefault* userDefault = nullptr;
    engine::HttpClient* http = nullptr;
    engine::Dialogs* dialogs = nullptr;
    engine::Device* device = nullptr;
    engine::PluginManager* plugins = nullptr;
    engine::AudioEngine* audio = nullptr;
    DownloaderFactory makeDownloader;
    // The table sessions' WebSocket clients (Beast on the desktop, the recording double in tests).
    engine::WebSocketFactory* webSockets = nullptr;
    // The way back from a game screen to the lobby; the lobby installs it.
    std::function<void()> launchLobby;
    GameSettings settings;
  };

  GameServices() = delete;

  static void install(Set services);
  static void uninstall() { install({}); }
  static bool isInstalled();

  static engine::UserDefault& userDefault();
  static engine::HttpClient& http();
  static engine::Dialogs& dialogs();
  static engine::Device& device();
  // Null where the platform has no plugins or no audio.
  static engine::PluginManager* plugins();
  static engine::AudioEngine* audio();
  // A new downloader, or null when the platform has none.
  static std::unique_ptr<engine::Downloader> makeDownloader();
  // A new WebSocket client, or null when the platform has none.
  static std::unique_ptr<engine::WebSocket> makeWebSocket();
  // Returns to the lobby; logged and skipped when nothing is installed.
  static void launchLobby();
  static const GameSettings& settings();
};
