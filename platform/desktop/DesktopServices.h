#pragma once

#include <memory>
#include <string>

#include "core/GameServices.h"
#include "platform/desktop/DesktopOptions.h"

namespace engine {
class AudioEngine;
class BeastWebSocketFactory;
class CurlHttpClient;
class DesktopDevice;
class Dialogs;
class PluginManager;
class SqliteUserDefault;
}  // namespace engine

// The game's services on the desktop, owned for one run: the SQLite settings store in the data
// directory, curl's HTTP client and downloaders, Beast's WebSocket clients for the table sessions,
// the desktop device, the sandbox store and social plugins, the way back to the lobby, and the
// host settings from the flags. install() hands them (with the session's audio and
// dialogs) to GameServices; the destructor takes them back.
class DesktopServices {
 public:
  static constexpr const char* kSettingsFile = "settings.sqlite";

  // Null, with `error` set, when the settings store cannot be opened.
  static std::unique_ptr<DesktopServices> open(const DesktopOptions& options, std::string& error);
  ~DesktopServices();
  DesktopServices(const DesktopServices&) = delete;
  DesktopServices& operator=(const DesktopServices&) = delete;

  void install(engine::AudioEngine* audio, engine::Dialogs* dialogs);

  static GameSettings settingsFrom(const DesktopOptions& options);

 private:
  DesktopServices() = default;

  GameSettings settings_;
  std::unique_ptr<engine::SqliteUserDefault> store_;
  std::unique_ptr<engine::CurlHttpClient> http_;
  std::unique_ptr<engine::BeastWebSocketFactory> webSockets_;
  std::unique_ptr<engine::DesktopDevice> device_;
  std::unique_ptr<engine::PluginManager> plugins_;
  bool installed_ = false;
};
