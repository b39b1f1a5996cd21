/*
 * Sets up the surroundings the slot tests run in: recording or in-memory services are installed
 * through GameServices, the slot sheets are loaded and an empty scene is started, and the
 * destructor withdraws what was installed. Code under test reaches the services through
 * GameServices, while a test reads the same objects directly to see what was stored, played or
 * logged. The log arrives through a sink that captures the fixture, so its lines are guarded by a
 * mutex and the sink is cleared before the fixture's members go.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "core/User.h"
#include "core/resource_manager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/SilentAudioEngine.h"
#include "slots/SymbolMeta.h"
#include "tests/support/HeadlessDirector.h"

namespace slots_test {

// A headless Director on an empty scene with the sheets of the slot screens and menus loaded, the
// wallet in a memory store, the silent audio engine and the log recorded.
class SlotsFixture : public ::testing::Test {
 protected:
  SlotsFixture() {
    GameServices::Set services;
    services.userDefault = &store_;
    services.http = &http_;
    services.dialogs = &dialogs_;
    services.device = &device_;
    services.audio = &audio_;
    GameServices::install(std::move(services));
    // Set before the sheets are loaded, so messages from loading them are recorded too.
    engine::setLogSink([this](engine::LogLevel, std::string_view line) {
      std::lock_guard<std::mutex> lock(logMutex_);
      log_.emplace_back(line);
    });
    resource_manager::setupInitial();
    for (const char* machine : {"classic", "tickets", "wheel"}) resource_manager::setupSlots(machine);
    engine::seedRandomEngine(12345);
    scene_ = director_.runEmptyScene();
  }
  // Members are destroyed after this body, so the services and the log are still alive while the
  // user is destroyed and the pointers to them are withdrawn.
  ~SlotsFixture() override {
    User::destroyInstance();
    GameServices::uninstall();
    engine::setLogSink({});
  }

  bool played(const std::string& file) const { return playCount(file) > 0; }
  int playCount(const std::string& file) const {
    const auto& calls = audio_.calls();
    // Compares the whole recorded call, so a part of a file name counts nothing.
    return static_cast<int>(std::count(calls.begin(), calls.end(), "playEffect " + file));
  }
  bool logContains(const std::string& text) {
    std::lock_guard<std::mutex> lock(logMutex_);
    return std::any_of(log_.begin(), log_.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  void setCoins(int64_t coins) {
    User* user = User::getInstance();
    // Emptying the wallet first turns the addition into an assignment: to go from 500 to 200 it
    // takes 500 and adds 200.
    user->withdrawCoins(user->getCoins());
    user->addCoins(coins);
  }

  engine::testing::HeadlessDirector director_;
  engine::MemoryUserDefault store_;
  engine::RecordingHttpClient http_;
  engine::RecordingDialogs dialogs_;
  engine::RecordingDevice device_;
  engine::SilentAudioEngine audio_;
  engine::Scene* scene_ = nullptr;

 private:
  std::mutex logMutex_;
  std::vector<std::string> log_;
};

// One symbol from its description fields.
inline SymbolMeta* symbol(const std::string& name, const std::string& counts, const std::string& winnings = "",
                          const std::string& special = "") {
  engine::ValueMap data{{"name", engine::Value(name)}, {"counts", engine::Value(counts)}};
  // An empty text leaves its key out of the map, so SymbolMeta sees a missing field and not an
  // empty one.
  if (!winnings.empty()) data["winnings"] = engine::Value(winnings);
  if (!special.empty()) data["special"] = engine::Value(special);
  return SymbolMeta::create(data);
}

}  // namespace slots_test
