#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "core/GameServices.h"
#include "core/User.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/services/BeastWebSocketFactory.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/SilentAudioEngine.h"
#include "lobby/ChatLayer.h"
#include "server/tables/GameCatalog.h"
#include "teenpatti/TeenpattiLayer.h"
#include "tests/support/HeadlessDirector.h"
#include "tests/support/TableHarness.h"
#include "tests/support/TemporaryDirectory.h"
#include "ui/QVListLayer.h"
#include "ui/QVTabPanel.h"

namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;

class ChatAtTableTest : public ::testing::Test {
 protected:
  static quorvin::server::tables::TableSettings quietTables() {
    quorvin::server::tables::TableSettings settings;
    settings.botFill = 0;  // the two players only
    return settings;
  }

  ChatAtTableTest()
      : harness_(quorvin::server::tables::GameCatalog::standard(), quietTables(), QUORVIN_TEST_SERVER_ASSETS),
        http_(director_.director()->getMainThreadQueue()),
        sockets_(director_.director()->getMainThreadQueue()) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setWritablePath(writable_.pathWithSlash());
    files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
    for (const char* sheet : {"table/items.plist", "table/bet.plist", "menu/items.plist", "avatars/avatars.plist",
                              "teenpatti/sprites.plist", "teenpatti/tutorial.plist", "teenpatti/cards.plist"})
      EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet;
    GameServices::Set services;
    services.userDefault = &store_;
    services.http = &http_;
    services.dialogs = &dialogs_;
    services.device = &device_;
    services.audio = &audio_;
    services.webSockets = &sockets_;
    services.launchLobby = [] {};
    services.settings.apiHost = "http://127.0.0.1:" + std::to_string(harness_.port());
    GameServices::install(std::move(services));
    scene_ = director_.runEmptyScene();
  }
  ~ChatAtTableTest() override {
    if (layer_ && layer_->getParent()) layer_->removeFromParent();
    layer_ = nullptr;
    director_.step();
    User::destroyInstance();
    GameServices::uninstall();
  }

  bool runUntil(const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      director_.step();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  static engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
  }

  engine::testing::HeadlessDirector director_;
  engine::testing::TemporaryDirectory writable_;
  quorvin::server::tables::testing::TableHarness harness_;
  engine::MemoryUserDefault store_;
  engine::CurlHttpClient http_;
  engine::BeastWebSocketFactory sockets_;
  engine::RecordingDialogs dialogs_;
  engine::RecordingDevice device_;
  engine::SilentAudioEngine audio_;
  engine::Scene* scene_ = nullptr;
  engine::RefPtr<TeenpattiLayer> layer_;
};

// The table screen's chat button opens the chat; a line of the served phrase book, sent, reaches
// another player at the table as the table's CHAT from the sender's seat, and lands in RECENT.
TEST_F(ChatAtTableTest, ALineSentFromTheChatReachesAnotherPlayerAtTheTable) {
  User* user = User::getInstance();
  user->loginAsGuest();
  ASSERT_TRUE(runUntil([&] { return user->isLoggedIn(); }));
  const std::string table =
      harness_.findTable({user->getUserId(), user->getSecret()}, "teenpatti", "variant=0&boot=100");
  ASSERT_FALSE(table.empty());
  layer_ = TeenpattiLayer::create(table);
  ASSERT_TRUE(layer_);
  scene_->addChild(layer_.get());
  ASSERT_TRUE(runUntil([&] { return layer_->getMySeat() >= 0; }));

  const auto other = harness_.guest();
  const std::string otherTable = harness_.findTable(other, "teenpatti", "variant=0&boot=100");
  ASSERT_EQ(otherTable.substr(0, otherTable.rfind('/')), table.substr(0, table.rfind('/'))) << "the same table";
  auto client = harness_.join(otherTable, other, "Other");
  ASSERT_TRUE(client);

  auto* chat = dynamic_cast<ChatLayer*>(layer_->getChildByName("chat"));
  ASSERT_NE(chat, nullptr);
  EXPECT_FALSE(chat->isVisible());
  director_.tap(centreOf(layer_->getChatButton()));
  EXPECT_TRUE(chat->isVisible());
  EXPECT_FALSE(layer_->getChatButton()->isVisible());
  chat->getTabPanel()->selectTab(1);
  ASSERT_TRUE(runUntil([&] { return chat->numGroups() > 0; })) << "the phrase book from the API host";
  const std::string line = chat->message(0, 0);
  ASSERT_FALSE(line.empty());
  director_.tap(centreOf(chat->getSendButton()));
  EXPECT_FALSE(chat->isVisible()) << "the table hides the chat after a send";
  EXPECT_TRUE(layer_->getChatButton()->isVisible());

  const int seat = layer_->getMySeat();
  bool received = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!received && std::chrono::steady_clock::now() < deadline) {
    director_.step();
    const auto packet = client->waitFor(
        [](const MessagePacket& p) { return p.has_control() && p.control().command() == ControlPacket::CHAT; },
        std::chrono::milliseconds(50));
    if (!packet) continue;
    received = true;
    EXPECT_EQ(packet->control().message(), line);
    EXPECT_EQ(packet->control().seat(), seat);
  }
  EXPECT_TRUE(received);
  chat->getTabPanel()->selectTab(0);
  EXPECT_EQ(chat->message(0, 0), line) << "RECENT";
}

}  // namespace
