#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <vector>

#include "engine/base/RefPtr.h"
#include "engine/base/Vec2.h"
#include "engine/services/BeastWebSocketFactory.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/SilentAudioEngine.h"
#include "server/tables/GameCatalog.h"
#include "tests/support/HeadlessDirector.h"
#include "tests/support/TableHarness.h"
#include "tests/support/TemporaryDirectory.h"

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace quorvin::server::tables::testing {

// A table screen against the real services: quorvin-server in-process (a TableHarness with the
// given games and table settings) and the game's services on the real clients (curl for HTTP,
// Beast for the table's WebSocket) pointed at it, an in-memory settings store, recording dialogs
// and device, silent audio, the sheets the table screens read, and a running empty scene. The
// server's log is kept and shown when the test fails.
class LiveTableFixture : public ::testing::Test {
 protected:
  // The table, menu and avatar sheets, with the game's own `sheets`.
  LiveTableFixture(GameCatalog games, TableSettings settings, std::initializer_list<const char*> sheets);
  ~LiveTableFixture() override;

  // A guest account logged in through User and the account server.
  ::testing::AssertionResult logInAsGuest();
  // The address the table search gives the logged-in player, or empty.
  std::string findTable(const std::string& game, const std::string& arguments);
  // Puts the screen on the scene; it leaves before the services do.
  void show(engine::Node* screen);
  // Frames of the time that really passed, until done() holds; false after `seconds`. The
  // server's clocks run in real time, so the screen's must too: a screen stepped faster would
  // take the server's silence for a lost connection.
  bool runUntil(const std::function<bool()>& done, double seconds);
  static engine::Vec2 centreOf(const engine::Node* node);

  engine::testing::HeadlessDirector director_;
  engine::testing::TemporaryDirectory writable_;
  TableHarness harness_;
  engine::MemoryUserDefault store_;
  engine::CurlHttpClient http_;
  engine::BeastWebSocketFactory sockets_;
  engine::RecordingDialogs dialogs_;
  engine::RecordingDevice device_;
  engine::SilentAudioEngine audio_;
  engine::Scene* scene_ = nullptr;
  int lobbyLaunches_ = 0;

 private:
  engine::RefPtr<engine::Node> screen_;
  std::mutex logMutex_;
  std::vector<std::string> serverLog_;
};

}  // namespace quorvin::server::tables::testing
