/*
 * Checks the leaderboard overlay from request to rows. Opening it sends one request to the API
 * host; the answer fills the time label and the list and selects the player's own row. Selecting
 * the tab again reuses a board that has loaded and asks anew if none has, which the tests use to
 * get another request after a bad answer. The fixture logs in first because the user id is part of
 * the address and decides which row is highlighted.
 */
#include <gtest/gtest.h>

#include "LobbyFixture.h"
#include "com/quorvinlabs/leaderboard.pb.h"
#include "core/Utils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/HttpRequest.h"
#include "lobby/LeaderboardLayer.h"
#include "lobby/MainMenuLayer.h"
#include "ui/QVListLayer.h"
#include "ui/QVTabPanel.h"

namespace lobby_test {
namespace {

using com::quorvinlabs::LeaderboardPacket;

// Ranks start at 1, so the default ownRank of -1 matches no entry and the player is not on the
// board. A matching rank gets user id 42, the one logged in; the others get 1001 and up. Scores
// fall by one per rank, so the order by score is the order by rank.
LeaderboardPacket boardOf(int entries, int minutes, int ownRank = -1) {
  LeaderboardPacket board;
  board.set_board_name("slots_mc");
  board.set_minutes_remaining(minutes);
  for (int i = 1; i <= entries; ++i) {
    auto* entry = board.add_entry();
    entry->set_user_id(i == ownRank ? 42 : 1000 + i);
    entry->set_user_name("player " + std::to_string(i));
    entry->set_user_picture("");
    entry->set_rank(i);
    entry->set_score(static_cast<uint64_t>(1'000'000 - i));
  }
  return board;
}

class LeaderboardLayerTest : public LobbyFixture {
 protected:
  LeaderboardLayerTest() { logIn(); }
  LeaderboardLayer* open() {
    LeaderboardLayer* board = LeaderboardLayer::create();
    director_.director()->getRunningScene()->addChild(board, 500);
    return board;
  }
  // Collects the labels in child order, which the tests rely on: index 0 is the rank and index 2
  // the score.
  static std::vector<engine::Label*> labelsOf(engine::Node* row) {
    std::vector<engine::Label*> labels;
    for (engine::Node* child : row->getChildren()) {
      if (auto* label = dynamic_cast<engine::Label*>(child)) labels.push_back(label);
    }
    return labels;
  }
};

TEST_F(LeaderboardLayerTest, TheBoardComesFromTheApiHostWithTheOwnRowHighlighted) {
  LeaderboardLayer* layer = open();
  const auto requests = pendingTo("/leaderboard/top");
  ASSERT_EQ(requests.size(), 1u) << "one request, made when shown";
  EXPECT_EQ(requests[0]->getUrl(), std::string(kApiHost) + "/leaderboard/top?name=slots%5Fmc&userid=42");
  EXPECT_FALSE(layer->getTimeLabel()->isVisible());

  // 1530 minutes are 1440 for one day plus 90, so one hour is shown and the remaining 30 minutes
  // are dropped. Rank 7 is the player's, at index 6 of the list.
  http_.respond(requests[0], 200, boardOf(10, 1530, 7).SerializeAsString());
  EXPECT_EQ(layer->getTimeLabel()->getString(), "1 DAYS, 01 HOURS LEFT");
  EXPECT_TRUE(layer->getTimeLabel()->isVisible());
  QVListLayer* list = layer->getList();
  ASSERT_EQ(list->getItemCount(), 10);
  EXPECT_EQ(list->getSelectedItemIndex(), 6);
  for (int i : {0, 6}) {
    const auto labels = labelsOf(list->getItem(i));
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->getString(), std::to_string(i + 1) + ".");
    EXPECT_EQ(labels[2]->getString(), Utils::currency(1'000'000 - (i + 1)));
    // Compares two truth values: the text must be black in the player's row and must not be black
    // in the other one.
    for (engine::Label* label : labels) EXPECT_EQ(label->getColor() == engine::Color3B(0, 0, 0), i == 6) << i;
  }

  // Back to a loaded board: shown at once, no request.
  layer->getTabPanel()->selectTab(0);
  EXPECT_TRUE(pendingTo("/leaderboard/top").empty());
  EXPECT_EQ(list->getItemCount(), 10);
}

TEST_F(LeaderboardLayerTest, EmptyBadAndLateAnswers) {
  LeaderboardLayer* layer = open();
  http_.respond(pendingTo("/leaderboard/top")[0], 200, boardOf(0, 60).SerializeAsString());
  EXPECT_EQ(layer->getList()->getItemCount(), 0);
  EXPECT_EQ(layer->getList()->getSelectedItemIndex(), -1) << "the player is not listed";
  // The message for an empty board is not a list item, so it is looked up by its tag in the
  // container while the item count stays 0.
  engine::Node* empty = layer->getList()->getContainer()->getChildByTag(QVListLayer::kEmptyMessageTag);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(static_cast<engine::Label*>(empty)->getString(), "No one here. You can be the first one.");

  // A second overlay: a 500 and a body that is not a complete board leave it as it was.
  LeaderboardLayer* second = open();
  // The body is a valid board, so it is the status alone that makes the overlay ignore it. The
  // first overlay already has its answer, which makes request 0 the second one's.
  http_.respond(pendingTo("/leaderboard/top")[0], 500, boardOf(3, 60).SerializeAsString());
  EXPECT_FALSE(second->getTimeLabel()->isVisible());
  second->getTabPanel()->selectTab(0);
  http_.respond(pendingTo("/leaderboard/top")[0], 200, "\x0a\x02junk");
  // A board that lacks required fields does not count as loaded, so selecting the tab below sends
  // another request.
  EXPECT_FALSE(second->getBoard(0).IsInitialized());
  EXPECT_FALSE(second->getTimeLabel()->isVisible());

  // An answer after the overlay was closed is dropped.
  second->getTabPanel()->selectTab(0);
  // Closing removes the overlay from the scene while its request is still open; this reference
  // keeps it valid so that its list can be checked after the late answer.
  engine::RefPtr<LeaderboardLayer> keep(second);
  director_.tap(engine::Vec2(second->getCloseButton()->getBoundingBox().getMidX(),
                             second->getCloseButton()->getBoundingBox().getMidY()));
  EXPECT_EQ(second->getParent(), nullptr);
  http_.respond(pendingTo("/leaderboard/top")[0], 200, boardOf(3, 60).SerializeAsString());
  EXPECT_EQ(second->getList()->getItemCount(), 0);
}

TEST_F(LeaderboardLayerTest, TheLobbyButtonOpensIt) {
  // Stored before the lobby is created, so the lobby finds today's daily bonus already taken.
  store_.setIntegerForKey("last_daily_bonus", Utils::getEpochDay());
  MainMenuLayer* lobby = MainMenuLayer::create({});
  director_.director()->getRunningScene()->addChild(lobby);
  const engine::Rect button = lobby->getLeaderboardButton()->getBoundingBox();
  director_.tap(engine::Vec2(button.getMidX(), button.getMidY()));
  LeaderboardLayer* layer = find<LeaderboardLayer>();
  ASSERT_NE(layer, nullptr);
  // The overlay is a child of the lobby and not of the scene, so it goes away together with the
  // lobby.
  EXPECT_EQ(layer->getParent(), lobby);
  EXPECT_EQ(layer->getLocalZOrder(), 500);
}

}  // namespace
}  // namespace lobby_test
