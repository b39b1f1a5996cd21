// The real Rummy screen against the real Rummy dealer: quorvin-server in-process on loopback, a
// guest account, the table search, the table session on a real WebSocket, bots at the table. The
// test plays the human through the screen's own operations and taps; the wallet must move by
// exactly the coins the server's packets name.

#include "core/User.h"
#include "engine/base/Create.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "rummy/RummyBottomBar.h"
#include "rummy/RummyLayer.h"
#include "rummy/RummyResultLayer.h"
#include "server/tables/GameCatalog.h"
#include "server/tables/rummy/RummyGame.h"
#include "table/TPSeat.h"
#include "table/TPTable.h"
#include "tests/support/LiveTableFixture.h"
#include "ui/PopupLayer.h"

namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::RummyPacket;
namespace tables = quorvin::server::tables;

// The screen, keeping every packet it was given.
class RecordingRummyLayer : public RummyLayer {
 public:
  static RecordingRummyLayer* create(const std::string& url) { return engine::create<RecordingRummyLayer>(url); }
  void onPacket(const MessagePacket& packet) override {
    received.push_back(packet);
    RummyLayer::onPacket(packet);
  }
  std::vector<MessagePacket> received;
};

tables::GameCatalog quickRummy() {
  RummyTable::Config timings;
  timings.botSeconds = 0.02;
  timings.resultSeconds = 1;
  timings.declareSeconds = 10;
  tables::GameCatalog catalog;
  catalog.add(tables::rummyGame(timings));
  return catalog;
}

tables::TableSettings quickTables() {
  tables::TableSettings settings;
  settings.roundStartDelay = 0.2;
  settings.botThinkTime = 0;
  settings.botFill = 3;
  return settings;
}

class RummyEndToEndTest : public tables::testing::LiveTableFixture {
 protected:
  RummyEndToEndTest() : LiveTableFixture(quickRummy(), quickTables(), {"rummy/sprites.plist"}) {
    account_ = harness_.guest();
    store_.setIntegerForKey("quorvin_userid", static_cast<int>(account_.userId));
    store_.setStringForKey("quorvin_name", "Me");
    store_.setStringForKey("quorvin_avatar", "guy_1.jpg");
    User::getInstance()->addCoins(kWallet);
  }

  static constexpr int64_t kWallet = 20000;

  void open(int variant) {
    ASSERT_NE(account_.userId, 0);
    const std::string url = harness_.findTable(account_, "rummy", "pv=10&variant=" + std::to_string(variant));
    ASSERT_FALSE(url.empty());
    layer_ = RecordingRummyLayer::create(url);
    ASSERT_NE(layer_, nullptr);
    show(layer_.get());
  }

  // The player's moves between frames until `done` holds; false after `seconds`.
  template <typename Done, typename Play>
  bool runUntil(Done done, Play play, double seconds) {
    return LiveTableFixture::runUntil(
        [&] {
          if (done()) return true;
          play();
          return false;
        },
        seconds);
  }

  std::vector<const RummyPacket*> received(RummyPacket::Command command) const {
    std::vector<const RummyPacket*> found;
    for (const MessagePacket& packet : layer_->received)
      if (packet.has_rummy() && packet.rummy().command() == command) found.push_back(&packet.rummy());
    return found;
  }
  bool mine(const RummyPacket* p) const { return p->seat() == layer_->getMySeat(); }

  // The coins the server's packets take from or give to the local player, from the packet at
  // `from` on.
  int64_t coinsNamed(size_t from = 0) const {
    int64_t sum = 0;
    for (size_t i = from; i < layer_->received.size(); ++i) {
      const MessagePacket& packet = layer_->received[i];
      if (packet.has_control() && packet.control().command() == ControlPacket::DEPOSIT) sum -= packet.control().coins();
      if (!packet.has_rummy()) continue;
      const RummyPacket& p = packet.rummy();
      const bool charged = p.command() == RummyPacket::DROP || p.command() == RummyPacket::INVALID ||
                           (p.command() == RummyPacket::SHOW && p.has_valid() && !p.valid());
      if (charged && mine(&p) && p.coins() < 0) sum += p.coins();
      if (p.command() == RummyPacket::RESULT && layer_->getGameType() == com::quorvinlabs::RUMMY_POINTS)
        for (const auto& score : p.scores())
          if (score.seat() == layer_->getMySeat()) sum += score.coins();
      if (p.command() == RummyPacket::FINAL_RESULT)
        for (const auto& score : p.scores())
          if (score.seat() == layer_->getMySeat() && score.coins() > 0) sum += score.coins();
    }
    return sum;
  }

  void tapMyFirstCard() {
    const auto& groups = layer_->getTable()->getSeat(layer_->getMySeat())->getGroups();
    for (const auto& group : groups)
      if (!group.empty()) {
        director_.tap(centreOf(group.front().get()));
        return;
      }
  }

  // A popup on the scene (the DROP question) or on the screen (the pool's final result).
  PopupLayer* popup() const {
    for (const engine::Node* parent :
         {static_cast<const engine::Node*>(scene_), static_cast<const engine::Node*>(layer_.get())})
      for (engine::Node* child : parent->getChildren())
        if (auto* p = dynamic_cast<PopupLayer*>(child)) return p;
    return nullptr;
  }

  tables::testing::TableHarness::Account account_;
  engine::RefPtr<RecordingRummyLayer> layer_;
};

TEST_F(RummyEndToEndTest, APointsHandAgainstBotsPlayedToItsResult) {
  open(com::quorvinlabs::RUMMY_POINTS);
  // The player drops at his first turn, through the DROP popup's "Yes". The deal is the round's
  // own chance: both bots may drop, or one go out, before his turn comes; he then plays the next
  // deal, and the hand he dropped counts from its first packet on.
  bool dropped = false;
  size_t dropHand = 0;
  auto play = [&] {
    if (!dropped && layer_->mayDraw()) {
      for (size_t i = 0; i < layer_->received.size(); ++i)
        if (layer_->received[i].has_rummy() && layer_->received[i].rummy().command() == RummyPacket::NEW_ROUND)
          dropHand = i;
      layer_->onDrop();
      dropped = true;
    }
    if (PopupLayer* question = popup()) question->getConfirmButton()->activate();
  };
  auto droppedHandOver = [&] {
    if (!dropped) return false;
    for (size_t i = dropHand; i < layer_->received.size(); ++i)
      if (layer_->received[i].has_rummy() && layer_->received[i].rummy().command() == RummyPacket::RESULT) return true;
    return false;
  };
  ASSERT_TRUE(runUntil(droppedHandOver, play, 90));
  const RummyPacket* drop = nullptr;
  for (const RummyPacket* p : received(RummyPacket::DROP))
    if (mine(p)) drop = p;
  ASSERT_NE(drop, nullptr);
  EXPECT_EQ(drop->score(), 20);
  EXPECT_EQ(drop->coins(), -200);
  EXPECT_EQ(coinsNamed(dropHand), -200);
  EXPECT_EQ(static_cast<int64_t>(User::getInstance()->getCoins()), kWallet + coinsNamed());
  EXPECT_TRUE(layer_->getResults()->isVisible());
  EXPECT_EQ(lobbyLaunches_, 0);
}

TEST_F(RummyEndToEndTest, APoolGameAgainstBotsPlayedToItsFinalResult) {
  open(com::quorvinlabs::RUMMY_POOL_101);
  // At each turn the player draws, finishes with his first card and declares the hand as it lies:
  // a wrong declaration, 80 points; the second one busts him.
  size_t finishedInRound = 0, declaredInRound = 0;
  auto play = [&] {
    const size_t round = received(RummyPacket::NEW_ROUND).size();
    if (layer_->mayDraw()) layer_->onDeckClicked();
    if (layer_->hasDrawn() && finishedInRound != round) {
      finishedInRound = round;
      tapMyFirstCard();
      layer_->onFinish();
    }
    // Once a hand, when the server asks him to declare.
    if (layer_->isDeclaring() && !layer_->isEveryoneDeclaring() && declaredInRound != round) {
      declaredInRound = round;
      layer_->onDeclareClicked();
    }
  };
  ASSERT_TRUE(runUntil([&] { return !received(RummyPacket::FINAL_RESULT).empty(); }, play, 240));
  int wrong = 0;
  for (const RummyPacket* p : received(RummyPacket::SHOW))
    if (mine(p) && p->has_valid() && !p->valid()) ++wrong;
  EXPECT_GE(wrong, 1);
  EXPECT_EQ(coinsNamed(), -800) << "the buy-in; the pool went to a bot";
  EXPECT_EQ(static_cast<int64_t>(User::getInstance()->getCoins()), kWallet - 800);
  ASSERT_NE(popup(), nullptr);
  EXPECT_EQ(popup()->getMessage()->getString(), "Bad Day!! You lost 800 coins.");
}

}  // namespace
