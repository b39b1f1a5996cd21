/*
 * Drives the whole Rummy screen from the server's side: tests feed it serialized packets through a
 * recording WebSocket and check the table, bottom bar, results, wallet and the packets it sends
 * back. A test starts with open, which connects, sends RESET with the game type and seats two
 * players; newRound then deals and myTurn gives the local player the move. Buttons are either
 * tapped through the director or called directly on the layer. Delivery and animation depend on
 * the director being stepped, so each receive is followed by a step and timed effects need an
 * explicit advance. The wallet lives in the User singleton, which is destroyed after each test.
 */
#include "engine/scene/MenuItemSprite.h"
#include "lobby/MenuLayerSide.h"
#include "rummy/RummyTutorialLayer.h"
#include "ui/PopupLayer.h"
#include "ui/QVListLayer.h"
#include "rummy/RummyLayer.h"

#include "com/quorvinlabs/lobby2.pb.h"
#include "core/User.h"
#include "engine/scene/Label.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Sprite.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/RecordingWebSocketFactory.h"
#include "rummy/RummyBottomBar.h"
#include "rummy/RummyResultLayer.h"
#include "table/TPCard.h"
#include "table/TPSeat.h"
#include "table/TPTable.h"
#include "tests/Classes/rummy/RummyFixture.h"
#include "ui/PopupLayer.h"

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::RummyPacket;
using Status = RummyPacket::PlayerStatus;

namespace {

// Seat of the local player: the id "42" sent for it matches the stored quorvin_userid.
constexpr int kMe = 2;
constexpr int kOther = 0;

// The Rummy screen on a recording WebSocket, the server played by packet scripts, time stepped.
class RummyLayerTest : public rummy_test::RummyFixture {
 protected:
  // The base constructor has already installed a set with audio only. This second install replaces
  // it, so audio must be given again. The stored identity is written before the first
  // User::getInstance call, and the 5000 coins are the starting balance behind the wallet sums in
  // the tests.
  RummyLayerTest() : sockets_(director_.director()->getMainThreadQueue()) {
    store_.setIntegerForKey("quorvin_userid", 42);
    store_.setStringForKey("quorvin_name", "Me");
    store_.setStringForKey("quorvin_avatar", "guy_1.jpg");
    GameServices::Set services;
    services.audio = &audio_;
    services.userDefault = &store_;
    services.webSockets = &sockets_;
    services.dialogs = &dialogs_;
    services.http = &http_;  // the leaderboard posts of a win
    services.launchLobby = [this] { ++lobbyLaunches_; };
    GameServices::install(std::move(services));
    User::getInstance()->addCoins(5000);
  }
  // The body runs before the members are destroyed, so the layer leaves the scene and is released
  // while the socket, store and dialogs it was given still exist. The parent check covers tests in
  // which the layer has already left the scene. Destroying the User keeps its coins out of the
  // next test.
  ~RummyLayerTest() override {
    if (layer_ && layer_->getParent()) layer_->removeFromParent();
    layer_ = nullptr;
    User::destroyInstance();
  }

  void open(com::quorvinlabs::RummyGameType type) {
    layer_ = RummyLayer::create("ws://tables.test/tables/rummy/1/ticket");
    // A failure here returns from open only; the calling test goes on.
    ASSERT_NE(layer_, nullptr);
    scene_->addChild(layer_.get());
    // The connection must be accepted and stepped before the first packet, and RESET must come
    // before the seats because it carries the game type.
    sockets_.latest()->acceptConnection();
    director_.step();
    MessagePacket reset;
    reset.mutable_control()->set_command(ControlPacket::RESET);
    reset.mutable_control()->set_rummy_game_type(type);
    receive(reset);
    seat(kOther, "7", "Asha");
    seat(kMe, "42", "Me");
  }
  // The socket factory works through the director's main thread queue, so the step is needed for
  // the packet to reach the screen before the test goes on.
  void receive(const MessagePacket& packet) {
    sockets_.latest()->receive(packet.SerializeAsString());
    director_.step();
  }
  void receive(const RummyPacket& rummy) {
    MessagePacket packet;
    *packet.mutable_rummy() = rummy;
    receive(packet);
  }
  void seat(int seat, const std::string& id, const std::string& name) {
    MessagePacket packet;
    ControlPacket& control = *packet.mutable_control();
    control.set_command(ControlPacket::SEAT);
    control.set_seat(seat);
    control.mutable_player()->set_id(id);
    control.mutable_player()->set_name(name);
    control.mutable_player()->set_avatar("guy_2.jpg");
    receive(packet);
  }
  static RummyPacket command(RummyPacket::Command c, int seat = -1) {
    RummyPacket p;
    p.set_command(c);
    // A negative seat leaves the field unset, as for commands that concern the whole table.
    if (seat >= 0) p.set_seat(seat);
    return p;
  }
  // Deals to both seats as PLAYING, then sends my 13 cards in a separate HAND packet. The point
  // value of 10 sets the money in several tests: 80 points are worth 800 coins.
  void newRound(const std::string& discard, const std::string& belowTop = "") {
    RummyPacket p = command(RummyPacket::NEW_ROUND);
    p.set_point_value(10);
    p.set_joker("7c");
    p.set_discard(discard);
    if (!belowTop.empty()) p.set_discard_minus_one(belowTop);
    for (int s : {kOther, kMe}) {
      Status* status = p.add_status();
      status->set_seat(s);
      status->set_type(Status::PLAYING);
    }
    receive(p);
    RummyPacket hand = command(RummyPacket::HAND);
    hand.set_hand("Ah,2h,3h,5s,6s,8s,9d,9c,9h,Kd,Kc,Ks,4d");
    receive(hand);
  }
  // The turn packet already carries the next deck card, so a draw from the deck can be shown
  // without waiting for a reply. With drawn set, the player has taken a card and only the discard
  // is left to do.
  void myTurn(bool drawn, const std::string& deck = "Qs") {
    RummyPacket p = command(RummyPacket::TURN, kMe);
    p.set_total_duration(30);
    p.set_start_duration(0);
    p.set_drawn(drawn);
    if (!deck.empty()) p.set_deck(deck);
    receive(p);
  }
  // The Rummy packets the screen sent, in order.
  std::vector<RummyPacket> sent() const {
    std::vector<RummyPacket> out;
    for (const std::string& bytes : sockets_.latest()->sent()) {
      MessagePacket packet;
      EXPECT_TRUE(packet.ParseFromString(bytes));
      // Other packets, such as control ones, are skipped, so size and back in the tests refer to
      // game moves only.
      if (packet.has_rummy()) out.push_back(packet.rummy());
    }
    return out;
  }
  // Looks only in the first group of my hand; at throws if the group or the card is not there.
  TPCard* myCard(size_t i) const { return layer_->getTable()->getSeat(kMe)->getGroups().at(0).at(i).get(); }
  // A tap toggles the card: tapping a selected one again takes it out of the selection.
  void tapCard(size_t i) {
    director_.tap(centre(myCard(i)));
    director_.step();
  }
  RummyBottomBar* bar() const { return layer_->getBottomBar(); }
  TPTable* table() const { return layer_->getTable(); }

  engine::MemoryUserDefault store_;
  engine::RecordingWebSocketFactory sockets_;
  engine::RecordingDialogs dialogs_;
  engine::RecordingHttpClient http_;
  // Holds a reference of its own, so the layer can still be read after it has been removed from
  // the scene.
  engine::RefPtr<RummyLayer> layer_;
  int lobbyLaunches_ = 0;
};

// The menu button opens the side menu: HELP shows the rules above it, BACK TO LOBBY asks first.
TEST_F(RummyLayerTest, TheMenuOpensTheRulesAndLeavesAfterTheQuestion) {
  open(com::quorvinlabs::RUMMY_POINTS);
  // Hides the fixture's centre within this test. It converts the middle of the box rather than its
  // origin, so the point stays right when the parent is scaled, as the fixture's version keeps the
  // size unscaled.
  const auto centre = [](const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
  };
  director_.tap(centre(layer_->getMenuButton()));
  MenuLayerSide* side = layer_->getSideMenu();
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->getItemTypes(), (std::vector<MenuSideItemType>{MENU_SIDE_POPUP, MENU_SIDE_CUSTOM, MENU_SIDE_VOLUME,
                                                                 MENU_SIDE_GET_CHIPS}));
  // Items follow the type order checked above: index 1 is the custom HELP entry and index 0 the
  // popup entry that leads to the lobby.
  director_.tap(centre(side->getList()->getItem(1)));
  RummyTutorialLayer* rules = nullptr;
  for (engine::Node* child : layer_->getChildren()) {
    if (auto* found = dynamic_cast<RummyTutorialLayer*>(child)) rules = found;
  }
  ASSERT_NE(rules, nullptr);
  EXPECT_GT(rules->getLocalZOrder(), side->getLocalZOrder());
  // The rules lie above the side menu, so they are removed before the next tap on its list.
  rules->removeFromParent();
  director_.tap(centre(side->getList()->getItem(0)));
  director_.step();
  PopupLayer* question = nullptr;
  // The question is looked for among the scene's children, whereas the rules were a child of the
  // layer.
  for (engine::Node* child : director_.director()->getRunningScene()->getChildren()) {
    if (auto* popup = dynamic_cast<PopupLayer*>(child)) question = popup;
  }
  ASSERT_NE(question, nullptr);
  director_.tap(centre(question->getConfirmButton()));
  // Leaving is not expected at once; the stepped time lets the delayed launch happen.
  director_.advance(2.1f);
  EXPECT_EQ(lobbyLaunches_, 1);
}

TEST_F(RummyLayerTest, ATurnAlreadyDrawnShowsNoHintsAndAsksForTheDiscard) {
  open(com::quorvinlabs::RUMMY_POINTS);
  newRound("Td");
  myTurn(true);
  EXPECT_FALSE(layer_->mayDraw());
  EXPECT_TRUE(layer_->hasDrawn());
  EXPECT_FALSE(layer_->getDeckHint()->isVisible());
  EXPECT_FALSE(layer_->getDiscardHint()->isVisible());
  EXPECT_EQ(table()->getBottomMessage()->getString(), "Select a Card and click DISCARD");
  // Taps on the deck and the pile do nothing now.
  layer_->onDeckClicked();
  // Both handlers are called directly, past any disabled button, so the layer itself must refuse a
  // second draw.
  layer_->onDiscardClicked();
  EXPECT_TRUE(sent().empty());
}

TEST_F(RummyLayerTest, OneSelectedCardAfterDrawingEnablesDiscardAndFinishTwoEnableGroupOnly) {
  open(com::quorvinlabs::RUMMY_POINTS);
  newRound("Td");
  myTurn(false, "Qs");
  EXPECT_TRUE(layer_->getDeckHint()->isVisible());
  EXPECT_TRUE(layer_->getDiscardHint()->isVisible());
  layer_->onDeckClicked();
  // Fatal, because the next line indexes the first packet.
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent()[0].command(), RummyPacket::DRAW_DECK);
  // The 14th card is in the hand before any server reply: it is the Qs that came with the turn,
  // and the layer's deck card is used up by it.
  EXPECT_EQ(table()->getSeat(kMe)->numCards(), 14);
  EXPECT_TRUE(layer_->getDeckCard().empty());
  tapCard(0);
  EXPECT_TRUE(bar()->getDiscard()->isEnabled());
  EXPECT_TRUE(bar()->getFinish()->isEnabled());
  EXPECT_FALSE(bar()->getGroup()->isEnabled());
  tapCard(1);
  EXPECT_FALSE(bar()->getDiscard()->isEnabled());
  EXPECT_FALSE(bar()->getFinish()->isEnabled());
  EXPECT_TRUE(bar()->getGroup()->isEnabled());
  // Back to one card: DISCARD sends it and the pile takes it after a second.
  tapCard(1);
  // Read before the discard, while the card is still selected; both the packet and the pile are
  // compared with it.
  const std::string code = table()->getSelectedCard(kMe)->spec();
  layer_->onDiscard();
  EXPECT_EQ(sent().back().command(), RummyPacket::DISCARD);
  EXPECT_EQ(sent().back().discard(), code);
  // Just over the one second the card needs to reach the pile. Common card 1 is the discard pile.
  director_.advance(1.05f);
  EXPECT_EQ(table()->getCommonText(1), code);

  // The server's echo of my own discard changes nothing.
  RummyPacket echo = command(RummyPacket::DISCARD, kMe);
  echo.set_discard(code);
  // The state is taken before the echo, and the wait after it matches the flight time, so a card
  // wrongly discarded twice would have landed by the comparison.
  const std::vector<std::string> pile = layer_->getDiscardPile();
  const int cards = table()->getSeat(kMe)->numCards();
  receive(echo);
  director_.advance(1.05f);
  EXPECT_EQ(layer_->getDiscardPile(), pile);
  EXPECT_EQ(table()->getSeat(kMe)->numCards(), cards);
}

TEST_F(RummyLayerTest, ThePileShowsTheCardBelowTopAfterAnotherPlayerTakesTheTop) {
  open(com::quorvinlabs::RUMMY_POINTS);
  newRound("Td", "4c");
  // The last entry of the pile is the one on show: with {"Td", "4c"} the table shows 4c, one draw
  // uncovers Td and a second leaves the place empty.
  EXPECT_EQ(layer_->getDiscardPile(), (std::vector<std::string>{"Td", "4c"}));
  EXPECT_EQ(table()->getCommonText(1), "4c");
  receive(command(RummyPacket::DRAW_DISCARD, kOther));
  EXPECT_EQ(table()->getCommonText(1), "Td");
  receive(command(RummyPacket::DRAW_DISCARD, kOther));
  EXPECT_EQ(table()->getCommonCard(1), nullptr);
  // A pop from an empty pile does nothing.
  receive(command(RummyPacket::DRAW_DISCARD, kOther));
  EXPECT_TRUE(layer_->getDiscardPile().empty());
}

TEST_F(RummyLayerTest, AWalletThatCannotCover80PointsAfterAHandGoesBackToTheLobby) {
  open(com::quorvinlabs::RUMMY_POINTS);
  newRound("Td");
  // Withdraws 4300 of the 5000 coins and leaves 700, which is below the 80 x 10 = 800 asked for.
  User::getInstance()->withdrawCoins(User::getInstance()->getCoins() - 700);
  RummyPacket result = command(RummyPacket::RESULT);
  result.set_total_duration(10);
  RummyPacket::Result* mine = result.add_scores();
  mine->set_seat(kMe);
  // A result of 0 points and no coins leaves the wallet alone, so the 700 alone causes the return
  // to the lobby.
  mine->set_points(0);
  receive(result);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].text, "You need atleast 800 coins to play this game");
  EXPECT_EQ(dialogs_.shown[0].title, "Not Enough Chips");
  EXPECT_EQ(lobbyLaunches_, 1);
  EXPECT_EQ(User::getInstance()->getCoins(), 700u);
}

TEST_F(RummyLayerTest, AWonHandPaysTheWalletAndALostOneTakesFromIt) {
  open(com::quorvinlabs::RUMMY_POINTS);
  newRound("Td");
  RummyPacket result = command(RummyPacket::RESULT);
  result.set_total_duration(10);
  RummyPacket::Result* mine = result.add_scores();
  mine->set_seat(kMe);
  mine->set_coins(1200);
  receive(result);
  EXPECT_EQ(User::getInstance()->getCoins(), 6200u);
  EXPECT_TRUE(layer_->getResults()->isVisible());
  EXPECT_EQ(playedCount("sound/winner.mp3"), 1);
  // The pointer leads into result itself, so changing it and sending the packet again plays a
  // second hand: 5000 + 1200 = 6200, then 6200 - 300 = 5900. Both are above 800, so the lobby is
  // not launched.
  mine->set_coins(-300);
  receive(result);
  EXPECT_EQ(User::getInstance()->getCoins(), 5900u);
  EXPECT_EQ(lobbyLaunches_, 0);
}

TEST_F(RummyLayerTest, APoolGamesFinalLossShowsTheAmountWithoutItsSignAndLeavesTheWallet) {
  open(com::quorvinlabs::RUMMY_POOL_101);
  MessagePacket deposit;
  deposit.mutable_control()->set_command(ControlPacket::DEPOSIT);
  deposit.mutable_control()->set_coins(-1000);  // never a credit
  receive(deposit);
  // Zero and negative deposits must leave the 5000 untouched; only the 500 that follows is taken,
  // giving 4500.
  deposit.mutable_control()->set_coins(0);
  receive(deposit);
  EXPECT_EQ(User::getInstance()->getCoins(), 5000u);
  deposit.mutable_control()->set_coins(500);
  receive(deposit);
  EXPECT_EQ(User::getInstance()->getCoins(), 4500u);

  RummyPacket final = command(RummyPacket::FINAL_RESULT);
  RummyPacket::Result* mine = final.add_scores();
  mine->set_seat(kMe);
  // The stake has already left the wallet with the deposit, so the final loss is only reported.
  // Taking it again would leave 4000.
  mine->set_coins(-500);
  receive(final);
  EXPECT_EQ(User::getInstance()->getCoins(), 4500u);
  PopupLayer* popup = nullptr;
  for (engine::Node* child : layer_->getChildren())
    if (auto* p = dynamic_cast<PopupLayer*>(child)) popup = p;
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->getMessage()->getString(), "Bad Day!! You lost 500 coins.");
}

TEST_F(RummyLayerTest, FinishingDeclaresAndDeclareSendsTheArrangedHand) {
  open(com::quorvinlabs::RUMMY_POINTS);
  newRound("Td");
  myTurn(false, "7s");
  layer_->onDeckClicked();
  tapCard(0);
  // Kept before onFinish, since the DECLARE packet must name the card that was selected at that
  // moment.
  const std::string finishing = table()->getSelectedCard(kMe)->spec();
  layer_->onFinish();
  EXPECT_EQ(sent().back().command(), RummyPacket::DECLARE);
  EXPECT_EQ(sent().back().discard(), finishing);
  RummyPacket declare = command(RummyPacket::DECLARE, kMe);
  // Only my seat is declaring here, with 45 seconds for arranging the hand.
  declare.set_is_everyone_declaring(false);
  declare.set_total_duration(45);
  receive(declare);
  EXPECT_TRUE(layer_->isDeclaring());
  EXPECT_TRUE(bar()->getDeclare()->isVisible());
  EXPECT_TRUE(bar()->getDeclare()->isEnabled());
  // Must be read before the click, which sends the hand and empties the seat.
  const std::string hand = table()->getHand(kMe);
  layer_->onDeclareClicked();
  EXPECT_EQ(sent().back().command(), RummyPacket::SHOW);
  EXPECT_EQ(sent().back().hand(), hand);
  EXPECT_EQ(table()->getSeat(kMe)->numCards(), 0);

  // A wrong declaration comes back: the coins leave the wallet at once.
  RummyPacket show = command(RummyPacket::SHOW, kMe);
  show.set_hand(hand);
  show.set_results("invalid");
  show.set_score(80);
  show.set_valid(false);
  // 80 points at 10 coins each: 5000 - 800 = 4200. No RESULT packet follows, so the SHOW alone
  // must move the money and open the results on my tab.
  show.set_coins(-800);
  receive(show);
  EXPECT_EQ(User::getInstance()->getCoins(), 4200u);
  EXPECT_TRUE(layer_->getResults()->isVisible());
  EXPECT_EQ(layer_->getResults()->getSelectedSeat(), kMe);
}

TEST_F(RummyLayerTest, APoolTableIsRegisteredForResumingAndLeavingForgetsIt) {
  open(com::quorvinlabs::RUMMY_POOL_202);
  EXPECT_EQ(table()->getStyle(), TPTableStyle::RummyPool);
  EXPECT_EQ(store_.getStringForKey("resume_url", ""), "ws://tables.test/tables/rummy/1/ticket");
  EXPECT_EQ(store_.getIntegerForKey("resume_game_type", -1), com::quorvinlabs::LobbyPacket2::RUMMY);
  // The entry expires two hours after the table is opened: now + 7200 seconds, with one second of
  // tolerance.
  EXPECT_NEAR(store_.getDoubleForKey("resume_timeout", 0) - director_.director()->now(), 7200, 1);
  EXPECT_EQ(table()->getBottomMessage()->getString(), "Wait for all Players to Join");
  layer_->onLeave();
  // The default "x" tells the two cases apart: an untouched key would give the old address and a
  // missing one "x", so an empty string proves it was cleared by writing.
  EXPECT_EQ(store_.getStringForKey("resume_url", "x"), "");
  EXPECT_EQ(lobbyLaunches_, 1);
}

TEST_F(RummyLayerTest, TheDealsStatusesSetEachSeatAndOtherPlayersComeAndGo) {
  open(com::quorvinlabs::RUMMY_POOL_101);
  seat(3, "9", "Kabir");
  seat(4, "10", "Ravi");
  RummyPacket round = command(RummyPacket::NEW_ROUND);
  round.set_joker("Zz");
  const std::pair<int, Status::PlayerStatusType> statuses[] = {
      {kMe, Status::PLAYING}, {kOther, Status::DROPPED}, {3, Status::BUSTED}, {4, Status::INVALID}};
  for (const auto& [seat, type] : statuses) {
    Status* status = round.add_status();
    status->set_seat(seat);
    status->set_type(type);
    // Gives each seat its own number, so a mix-up would show: seat 0 gets 7, seat 2 gets 27, seat
    // 3 gets 37 and seat 4 gets 47.
    status->set_points(seat * 10 + 7);
  }
  receive(round);
  // No HAND packet was sent, so these 13 cards come from the deal alone.
  EXPECT_EQ(table()->getSeat(kMe)->numCards(), 13);
  EXPECT_EQ(table()->getPlayerOpacity(kMe), 255);
  EXPECT_EQ(table()->getSeat(kOther)->getMessage(), "DROPPED");
  EXPECT_EQ(table()->getSeat(3)->getMessage(), "BUSTED");
  EXPECT_EQ(table()->getSeat(4)->getMessage(), "INVALID");
  EXPECT_EQ(table()->getPlayerOpacity(3), 150);
  // Pool points on the seats' counters.
  EXPECT_EQ(table()->getSeat(3)->getChips(), 37);
  EXPECT_FALSE(layer_->getResults()->hasResult(4)) << "no tab for a seat that is not playing";
  EXPECT_NE(layer_->getResults()->getTab(kMe), nullptr);
  // The limit follows from the RUMMY_POOL_101 type in the RESET packet.
  EXPECT_EQ(layer_->getPoolLimit(), 101);

  // Another player's chat shows on his seat; a line from my own seat is mine already.
  MessagePacket chat;
  chat.mutable_control()->set_command(ControlPacket::CHAT);
  chat.mutable_control()->set_seat(3);
  chat.mutable_control()->set_message("Good luck");
  receive(chat);
  EXPECT_TRUE(table()->getSeat(3)->getChatBubble() && table()->getSeat(3)->getChatBubble()->isVisible());
  MessagePacket leave;
  leave.mutable_control()->set_command(ControlPacket::LEAVE);
  // When my own seat leaves, both the table seat and the result tab must go.
  leave.mutable_control()->set_seat(kMe);
  receive(leave);
  EXPECT_FALSE(table()->isSitting(kMe));
  EXPECT_EQ(layer_->getResults()->getTab(kMe), nullptr);
}

TEST_F(RummyLayerTest, TheMoneyListenerKeepsMySeatsCounterOnTheWallet) {
  open(com::quorvinlabs::RUMMY_POINTS);
  // No packet carried this amount: on a points table my counter shows the wallet, not a score as
  // in a pool game.
  EXPECT_EQ(table()->getSeat(kMe)->getChips(), 5000);
  User::getInstance()->addCoins(250);
  director_.step();
  EXPECT_EQ(table()->getSeat(kMe)->getChips(), 5250);
  // A newcomer on a points table sits out until the next deal.
  MessagePacket newcomer;
  ControlPacket& control = *newcomer.mutable_control();
  // NEW_PLAYER is used here instead of the SEAT command that open sends for players already at the
  // table.
  control.set_command(ControlPacket::NEW_PLAYER);
  control.set_seat(4);
  control.mutable_player()->set_id("11");
  control.mutable_player()->set_name("Tara");
  control.mutable_player()->set_avatar("guy_3.jpg");
  receive(newcomer);
  EXPECT_EQ(table()->getSeat(4)->getMessage(), "SITTING OUT");
  // Seats outside the table are ignored.
  RummyPacket stray = command(RummyPacket::DRAW_DECK, 7);
  receive(stray);
  EXPECT_EQ(table()->getSeat(4)->numCards(), 0);
}

}  // namespace
