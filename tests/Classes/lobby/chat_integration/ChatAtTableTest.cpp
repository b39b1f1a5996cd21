#include <gtest/gtest.h>

#include <chrono>

#include "core/User.h"
#include "engine/base/RefPtr.h"
#include "engine/scene/MenuItemSprite.h"
#include "lobby/ChatLayer.h"
#include "server/tables/GameCatalog.h"
#include "teenpatti/TeenpattiLayer.h"
#include "tests/support/LiveTableFixture.h"
#include "ui/QVListLayer.h"
#include "ui/QVTabPanel.h"

namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;

class ChatAtTableTest : public quorvin::server::tables::testing::LiveTableFixture {
 protected:
  static quorvin::server::tables::TableSettings quietTables() {
    quorvin::server::tables::TableSettings settings;
    settings.botFill = 0;  // the two players only
    return settings;
  }

  ChatAtTableTest()
      : LiveTableFixture(quorvin::server::tables::GameCatalog::standard(), quietTables(),
                         {"teenpatti/sprites.plist", "teenpatti/tutorial.plist", "teenpatti/cards.plist"}) {}

  engine::RefPtr<TeenpattiLayer> layer_;
};

// The table screen's chat button opens the chat; a line of the served phrase book, sent, reaches
// another player at the table as the table's CHAT from the sender's seat, and lands in RECENT.
TEST_F(ChatAtTableTest, ALineSentFromTheChatReachesAnotherPlayerAtTheTable) {
  ASSERT_TRUE(logInAsGuest());
  const std::string table = findTable("teenpatti", "variant=0&boot=100");
  ASSERT_FALSE(table.empty());
  layer_ = TeenpattiLayer::create(table);
  ASSERT_TRUE(layer_);
  show(layer_.get());
  ASSERT_TRUE(runUntil([&] { return layer_->getMySeat() >= 0; }, 10));

  const auto other = harness_.guest();
  const std::string otherTable = harness_.findTable(other, "teenpatti", "variant=0&boot=100");
  ASSERT_EQ(otherTable.substr(0, otherTable.rfind('/')), table.substr(0, table.rfind('/'))) << "the same table";
  auto client = harness_.join(otherTable, other, "Other");
  ASSERT_TRUE(client);
  // The handshake's answer comes before the table seats him; a line sent before that reaches
  // only the seats already taken. His RESET says he sits.
  ASSERT_TRUE(client->waitFor(
      [](const MessagePacket& p) { return p.has_control() && p.control().command() == ControlPacket::RESET; }));

  auto* chat = dynamic_cast<ChatLayer*>(layer_->getChildByName("chat"));
  ASSERT_NE(chat, nullptr);
  EXPECT_FALSE(chat->isVisible());
  director_.tap(centreOf(layer_->getChatButton()));
  EXPECT_TRUE(chat->isVisible());
  EXPECT_FALSE(layer_->getChatButton()->isVisible());
  chat->getTabPanel()->selectTab(1);
  ASSERT_TRUE(runUntil([&] { return chat->numGroups() > 0; }, 10)) << "the phrase book from the API host";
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
