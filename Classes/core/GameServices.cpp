/*
 * Holds one process-wide set of service pointers, factories and settings, which the accessors look
 * up afresh on each call. Required services come back as references and end the program when
 * absent, while optional ones yield null or skip the action.
 */
#include "core/GameServices.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/services/Downloader.h"
#include "engine/services/WebSocketFactory.h"

namespace {

GameServices::Set& current() {
  // Built on first use, so it does not depend on the initialisation order of other statics.
  static GameServices::Set services;
  return services;
}

// A missing service is a wiring mistake of the platform layer, found at its first use.
template <typename T>
T& required(T* service, const char* name) {
  if (!service) {
    engine::log(engine::LogLevel::Error, "GameServices: %s is not installed", name);
    std::abort();
  }
  return *service;
}

}  // namespace

void GameServices::install(Set services) {
  // Replaces the whole set without merging: a field left at its default clears what was installed
  // before.
  current() = std::move(services);
}

bool GameServices::isInstalled() {
  const Set& services = current();
  // Counts only the four services whose accessors abort when they are missing.
  return services.userDefault && services.http && services.dialogs && services.device;
}

engine::UserDefault& GameServices::userDefault() {
  return required(current().userDefault, "the settings store");
}
engine::HttpClient& GameServices::http() {
  return required(current().http, "the HTTP client");
}
engine::Dialogs& GameServices::dialogs() {
  return required(current().dialogs, "the dialogs");
}
engine::Device& GameServices::device() {
  return required(current().device, "the device");
}
engine::PluginManager* GameServices::plugins() {
  return current().plugins;
}
engine::AudioEngine* GameServices::audio() {
  return current().audio;
}

std::unique_ptr<engine::Downloader> GameServices::makeDownloader() {
  const Set& services = current();
  // Calling an empty std::function would throw, hence the test.
  return services.makeDownloader ? services.makeDownloader() : nullptr;
}

std::unique_ptr<engine::WebSocket> GameServices::makeWebSocket() {
  engine::WebSocketFactory* factory = current().webSockets;
  return factory ? factory->create() : nullptr;
}

void GameServices::launchLobby() {
  if (!current().launchLobby) {
    engine::log(engine::LogLevel::Warning, "GameServices: no lobby to return to");
    return;
  }
  // A copy: the lobby may install new services while it is launched.
  const std::function<void()> launch = current().launchLobby;
  launch();
}

const GameSettings& GameServices::settings() {
  // Refers to the stored set, so a reference kept across install() shows the new settings.
  return current().settings;
}
