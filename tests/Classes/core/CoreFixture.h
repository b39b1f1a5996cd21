#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/PluginManager.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingDownloader.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/RecordingSocialPlugin.h"
#include "tests/support/HeadlessDirector.h"
#include "tests/support/TemporaryDirectory.h"

namespace core_test {

// The game's services as doubles on a headless Director, with the log and the app-wide events
// recorded. The singletons start afresh in every test.
class CoreFixture : public ::testing::Test {
 protected:
  static constexpr const char* kApiHost = "http://api.test";
  static constexpr const char* kAssetHost = "http://assets.test/packs";

  CoreFixture();
  ~CoreFixture() override;

  // Events raised so far by name, counted from the start of the test.
  int raised(const std::string& event) const;
  void clearRaised() { raised_.clear(); }
  // Log lines so far.
  std::vector<std::string> logLines() const;
  bool logged(const std::string& line) const;
  bool anyLogLineContains(const std::string& text) const;

  // The doubles below as a set to install (what the constructor installs), for fixtures that add more.
  GameServices::Set serviceSet();

  // The only pending request; fails the test when there is not exactly one.
  engine::HttpRequest* onlyPending() const;

  void setWallClock(double now) { director_.wallClock().set(now); }

  engine::testing::HeadlessDirector director_;
  engine::testing::TemporaryDirectory writable_;
  engine::MemoryUserDefault store_;
  engine::RecordingHttpClient http_;
  engine::RecordingDialogs dialogs_;
  engine::RecordingDevice device_;
  engine::PluginManager plugins_;
  engine::RecordingSocialPlugin* social_ = nullptr;  // made when the plugin is first loaded
  std::vector<engine::RecordingDownloader*> downloaders_;

 private:
  std::map<std::string, int> raised_;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};

}  // namespace core_test
