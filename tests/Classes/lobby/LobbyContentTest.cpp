/*
 * Loads six generated lobby messages and walks through their cards, running the action of each
 * game and table-search card against a menu in a running scene. Every card gets an empty scene, a
 * menu and a node of its own, and what game, search and drill cards lead to is noted as a short
 * key in one set shared by the whole walk. After the last lobby the set is compared with the keys
 * that must be reachable, so one card in one of the lobbies is enough for each key.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "LobbyFixture.h"
#include "engine/runtime/Director.h"
#include "lobby/LoadingLayer.h"
#include "lobby/MainMenuLayer.h"
#include "lobby/OBCardNode.h"
#include "lobby/SearchTableLayer.h"

namespace lobby_test {
namespace {

const char* const kLobbies[] = {"slots", "teenpatti", "rummy", "roulette", "videopoker", "more"};

// A file that cannot be opened leaves the bytes empty, which the parser may accept as a message
// without fields; the card count in the test then catches it.
LobbyPacket2 readLobby(const std::string& name) {
  std::ifstream in(std::string(QUORVIN_TEST_SERVER_ASSETS) + "/lobby/" + name + ".pb", std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  LobbyPacket2 lobby;
  EXPECT_TRUE(lobby.ParseFromString(bytes.str())) << name;
  return lobby;
}

// When a key occurs twice the last one wins, and a key that is absent gives an empty text.
std::string argument(const LobbyPacket2::CardAction& action, const std::string& key) {
  std::string value;
  for (const auto& arg : action.arg()) {
    if (arg.key() == key) value = arg.value();
  }
  return value;
}

class LobbyContentTest : public LobbyFixture {
 protected:
  LobbyContentTest() {
    logIn();
    setCoins(1e9);
  }
};

// The server's lobbies name every game and variant, and every card's action does its job on the
// generated content: a game opens the launch flow, a find-a-table card its dialog with named stakes,
// a sub-lobby card its lobby.
TEST_F(LobbyContentTest, EveryGameIsReachableAndEveryCardActs) {
  std::set<std::string> reached;
  for (const char* name : kLobbies) {
    const LobbyPacket2 lobby = readLobby(name);
    EXPECT_GT(lobby.card_size(), 0) << name;
    for (const auto& card : lobby.card()) {
      const auto& action = card.action();
      const std::string game = OBCardNode::gameTypeInString(action.game());
      // find returns the first match in the scene's tree, so layers opened by the previous card
      // must be gone. The frame makes the new scene the running one before the menu is added to
      // it.
      director_.director()->replaceScene(engine::Scene::create());
      nextFrame();
      MainMenuLayer* menu = MainMenuLayer::create({});
      director_.director()->getRunningScene()->addChild(menu);
      OBCardNode* node = OBCardNode::create(card);
      ASSERT_TRUE(node);
      EXPECT_GT(node->elementNodeCount(), 0u) << name << ": a card shows something";
      node->setLobby(menu);
      node->setUnitSize(240, 10);
      switch (action.type()) {
        case LobbyPacket2::GAME: {
          node->doAction();
          nextFrame();
          // The loading layer is looked up in the running scene, so a frame has to pass after the
          // action; the search dialog below is found without one.
          LoadingLayer* loading = find<LoadingLayer>();
          ASSERT_TRUE(loading) << name << " " << game;
          // A game of another kind is checked for its loading layer but adds no key, since its
          // variants are counted from the table-search cards.
          if (action.game() == LobbyPacket2::VIDEOPOKER) {
            reached.insert("videopoker/" + std::to_string(action.video_poker_variant()));
          } else if (action.game() == LobbyPacket2::SLOTS) {
            reached.insert("slots/" + loading->machine());
          }
          break;
        }
        case LobbyPacket2::FILTER_GAME: {
          node->doAction();
          SearchTableLayer* search = find<SearchTableLayer>();
          ASSERT_TRUE(search) << name << " " << game;
          EXPECT_FALSE(search->getOptions().empty());
          const std::set<std::string> keys = {"boot", "pv", "buyin", "min_bet"};
          EXPECT_TRUE(keys.count(search->getBootKey())) << search->getBootKey();
          const std::string variant = argument(action, "variant");
          EXPECT_FALSE(variant.empty()) << name << " " << game << ": the table search names its variant";
          reached.insert(game + "/" + variant);
          break;
        }
        // The drill is not run here, only noted by its game's name; MainMenuLayerTest follows one
        // into its lobby.
        case LobbyPacket2::DRILL:
          EXPECT_NE(game, "none");
          reached.insert("drill/" + game);
          break;
        case LobbyPacket2::APP: EXPECT_FALSE(action.android_package().empty()); break;
        case LobbyPacket2::BUY: EXPECT_FALSE(action.inapp_productid().empty()); break;
        default: break;
      }
    }
  }
  const char* const expected[] = {
      "teenpatti/0", "teenpatti/1", "teenpatti/2", "teenpatti/4", "teenpatti/5", "teenpatti/6", "teenpatti/7",
      "rummy/0", "rummy/1", "rummy/2", "roulette/0", "roulette/1", "slots/classic", "slots/tickets", "slots/wheel",
      "videopoker/0", "videopoker/1", "videopoker/2", "videopoker/3", "videopoker/4", "videopoker/5",
      "videopoker/6", "videopoker/7", "drill/teenpatti", "drill/rummy", "drill/roulette", "drill/videopoker"};
  // Keys beyond the expected ones do no harm: only a missing one fails.
  for (const char* game : expected) EXPECT_TRUE(reached.count(game)) << game << " is not in any lobby";
}

}  // namespace
}  // namespace lobby_test
