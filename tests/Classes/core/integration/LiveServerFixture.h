#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/GameServices.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/PluginManager.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "server/core/Server.h"
#include "tests/support/HeadlessDirector.h"
#include "tests/support/TemporaryDirectory.h"

namespace core_integration {

// quorvin-server in-process on an ephemeral loopback port, and the game's services on the real
// HTTP client, downloader and sandbox plugins, with a headless Director on manual clocks.
class LiveServerFixture : public ::testing::Test {
 protected:
  LiveServerFixture();
  ~LiveServerFixture() override;

  std::string baseUrl() const;
  // Runs the main-thread queue, without moving game time, until done() holds (at most 10 s).
  bool pumpUntil(const std::function<bool()>& done);
  int raised(const std::string& event) const;
  // The settings store as a second device of the same player would see it after a restart.
  engine::MemoryUserDefault& store() { return store_; }
  // Rows of one SQL query on the server's database, each column as text.
  std::vector<std::vector<std::string>> query(const std::string& sql) const;
  // Requests the server logged so far whose line contains the text.
  size_t serverRequestsMatching(const std::string& text) const;
  // While answers are held, the server handles each request (its changes are stored) but sends
  // the answer only once they are released, so a test can act while a request is under way.
  void holdAnswers();
  void releaseAnswers();
  void writePack(int version, const std::string& pack, const std::vector<std::pair<std::string, std::string>>& entries);

  engine::testing::HeadlessDirector director_;
  engine::testing::TemporaryDirectory serverDir_;
  engine::testing::TemporaryDirectory writable_;
  std::unique_ptr<quorvin::server::Server> server_;
  engine::MemoryUserDefault store_;
  std::unique_ptr<engine::CurlHttpClient> http_;
  engine::RecordingDialogs dialogs_;
  engine::RecordingDevice device_;
  engine::PluginManager plugins_;

 private:
  std::map<std::string, int> raised_;
  std::vector<std::string> serverLog_;
  mutable std::mutex serverLogMutex_;
  std::mutex answersMutex_;
  std::condition_variable answersReleased_;
  bool answersHeld_ = false;
};

}  // namespace core_integration
