/*
 * Plays the server to a whole table layer and checks what the player would see, what the wallet
 * holds and what goes back over the socket. Small builders make the protobuf packets, play() feeds
 * them in one by one through a recording socket, and sentGame() and sentControl() decode the
 * replies. A script has to open with a reset, since there is no table before it. A fresh round
 * takes its stake from the wallet as the boot, which is why so many sums start from 900 of the
 * 1000 coins.
 */
#include <algorithm>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "TeenpattiFixture.h"
#include "core/GameServices.h"
#include "core/User.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItemSprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/RecordingWebSocketFactory.h"
#include "table/TPCard.h"
#include "table/TPSeat.h"
#include "engine/scene/ProgressTimer.h"
#include "teenpatti/TPBetPickerAbstract.h"
#include "teenpatti/TPBetPickerSlider.h"
#include "teenpatti/TPBetPickerTwoOptions.h"
#include "teenpatti/TPBottomBar.h"
#include "teenpatti/TeenpattiLayer.h"
#include "ui/PopupLayer.h"
#include "ui/QVListLayer.h"
#include "teenpatti/TeenpattiTutorial.h"

namespace teenpatti_test {
namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::TeenpattiPacket;

constexpr int kMe = 3;  // the server seats the local player at 3 in these scripts

// Packets of the scripts the tests play as the server.
MessagePacket control(ControlPacket::Command command, int seat = 0) {
  MessagePacket p;
  p.mutable_control()->set_command(command);
  p.mutable_control()->set_seat(seat);
  return p;
}
MessagePacket reset(int variant) {
  MessagePacket p = control(ControlPacket::RESET);
  // The cast lets a test name a variant by its plain number.
  p.mutable_control()->set_teenpatti_game_type(static_cast<com::quorvinlabs::TeenpattiGameType>(variant));
  return p;
}
// The id is what makes a seat the local player's: "42" matches the user id the test class stores,
// any other id is a rival.
MessagePacket sit(ControlPacket::Command command, int seat, const std::string& id, const std::string& name) {
  MessagePacket p = control(command, seat);
  auto* player = p.mutable_control()->mutable_player();
  player->set_id(id);
  player->set_name(name);
  player->set_avatar("guy_1.jpg");
  return p;
}
MessagePacket game(TeenpattiPacket::Command command, int seat = 0) {
  MessagePacket p;
  p.mutable_teenpatti()->set_command(command);
  p.mutable_teenpatti()->set_seat(seat);
  return p;
}
MessagePacket bet(TeenpattiPacket::Command command, int seat, uint64_t amount) {
  MessagePacket p = game(command, seat);
  p.mutable_teenpatti()->set_bet(amount);
  return p;
}
// The defaults describe a blind player in the round, so {1} is enough for the usual case, while
// {4, false} lists a seat that is not playing.
struct Status {
  int seat;
  bool playing = true;
  bool seen = false;
};
MessagePacket newRound(uint64_t stake, const std::vector<Status>& status, bool inProgress = false, uint64_t pot = 0) {
  MessagePacket p = game(TeenpattiPacket::NEW_ROUND);
  TeenpattiPacket* t = p.mutable_teenpatti();
  t->set_stake(stake);
  t->set_dealer(0);
  t->set_round_in_progress(inProgress);
  // The pot is sent only for a round already running. In a fresh round the field stays unset and
  // the table's pot grows from the boots.
  if (inProgress) t->set_total_pot(pot);
  for (const Status& s : status) {
    auto* entry = t->add_status();
    entry->set_seat(s.seat);
    entry->set_playing(s.playing);
    entry->set_seen(s.seen);
  }
  return p;
}
// The cards are the local player's, written as rank and suit and separated by commas; the packet's
// seat is left at 0.
MessagePacket hand(const std::string& cards) {
  MessagePacket p = game(TeenpattiPacket::HAND);
  p.mutable_teenpatti()->set_hand(cards);
  return p;
}
MessagePacket turn(int seat, uint64_t stake, bool sideshow = false, bool show = false) {
  MessagePacket p = game(TeenpattiPacket::TURN, seat);
  TeenpattiPacket* t = p.mutable_teenpatti();
  t->set_stake(stake);
  t->set_duration(20);
  t->set_start(0);
  t->set_allow_sideshow(sideshow);
  t->set_allow_show(show);
  return p;
}
// An empty optional leaves its protobuf field unset, which differs from sending an empty string.
// In a final result winning is the sum paid out; in a sideshow result the tests use 1 for the
// winner and 0 for the loser.
struct Entry {
  int seat;
  std::optional<std::string> cards;
  std::optional<std::string> type;
  int64_t winning = 0;
};
MessagePacket results(TeenpattiPacket::Command command, const std::vector<Entry>& entries) {
  MessagePacket p = game(command);
  for (const Entry& e : entries) {
    auto* r = p.mutable_teenpatti()->add_result();
    r->set_seat(e.seat);
    if (e.cards) r->set_hand(*e.cards);
    if (e.type) r->set_type(*e.type);
    r->set_winning(e.winning);
  }
  return p;
}

class TeenpattiLayerTest : public TeenpattiFixture {
 protected:
  // The base class has already built the director, so its main thread queue can be handed to the
  // sockets here.
  TeenpattiLayerTest() : sockets_(director_.director()->getMainThreadQueue()) {
    // The identity goes into the store before setCoins() fetches the User, which the base
    // constructor has destroyed.
    store_.setIntegerForKey("quorvin_userid", 42);
    store_.setStringForKey("quorvin_name", "Me");
    // Replaces the base fixture's set, which has no sockets and no lobby hook. A new Set starts
    // empty, so the three doubles are named again.
    GameServices::Set services;
    services.userDefault = &store_;
    services.http = &http_;
    services.audio = &audio_;
    services.webSockets = &sockets_;
    services.launchLobby = [this] { ++lobbyLaunches_; };
    GameServices::install(std::move(services));
    setCoins(1000);
    layer_ = TeenpattiLayer::create("ws://tables.test/teenpatti/1");
    EXPECT_TRUE(layer_);
    scene()->addChild(layer_.get());
    sockets_.latest()->acceptConnection();
    // One frame lets the layer take in the opened connection before a test sends its first packet.
    director_.step();
  }
  // Runs ahead of the base destructor and before the members die, so the layer goes while its
  // socket, the services and the User still exist.
  ~TeenpattiLayerTest() override {
    if (layer_ && layer_->getParent()) layer_->removeFromParent();
    layer_ = nullptr;
  }

  // Plays the server's packets in order, a frame after each.
  void play(std::initializer_list<MessagePacket> script) {
    for (const MessagePacket& p : script) {
      // Sending the serialised bytes takes each packet through the layer's own parsing.
      sockets_.latest()->receive(p.SerializeAsString());
      director_.step();
    }
  }
  // A classic table with the local player at kMe and a rival at 1, in a round at stake 100.
  void seatedInRound(bool mySeen = false) {
    // Begins with a reset, so a test can call it again for each of its cases. The round takes the
    // boot of 100 each time, so a test that wants an exact wallet sets the coins afterwards.
    play({reset(0), sit(ControlPacket::SEAT, 1, "7", "Ravi"), sit(ControlPacket::SEAT, kMe, "42", "Me"),
          newRound(100, {{1}, {kMe, true, mySeen}}), hand("As,Kd,7c")});
  }
  // Keeps the order of sending, so index 0 is the earliest game packet. Control packets are left
  // out here and picked up by sentControl().
  std::vector<TeenpattiPacket> sentGame() const {
    std::vector<TeenpattiPacket> found;
    for (const std::string& bytes : sockets_.latest()->sent()) {
      MessagePacket p;
      p.ParseFromString(bytes);
      if (p.has_teenpatti()) found.push_back(p.teenpatti());
    }
    return found;
  }
  std::vector<ControlPacket::Command> sentControl() const {
    std::vector<ControlPacket::Command> found;
    for (const std::string& bytes : sockets_.latest()->sent()) {
      MessagePacket p;
      p.ParseFromString(bytes);
      if (p.has_control()) found.push_back(p.control().command());
    }
    return found;
  }
  // Null until a reset has arrived, so seat() and topMessage(), which go through it, may be used
  // only after one.
  TPTable* table() const { return layer_->getTable(); }
  TPBottomBar* bar() const { return layer_->getBottomBar(); }
  TPSeat* seat(int s) const { return table()->getSeat(s); }
  std::string topMessage() const { return table()->getMessageLabel()->getString(); }
  // The seat's status bubble as shown, timed or not.
  std::string shown(int s) const {
    // An empty string stands for a hidden bubble, whatever text its label still holds.
    return seat(s)->getStatusBubble()->isVisible() ? seat(s)->getStatusLabel()->getString() : std::string();
  }
  uint64_t coins() const { return User::getInstance()->getCoins(); }
  // Null while the bar has the slider, which lets a test use it to ask which picker is in place.
  TPBetPickerTwoOptions* twoOptions() const { return dynamic_cast<TPBetPickerTwoOptions*>(bar()->getPicker()); }

  engine::RecordingWebSocketFactory sockets_;
  engine::RefPtr<TeenpattiLayer> layer_;
  int lobbyLaunches_ = 0;
};

TEST_F(TeenpattiLayerTest, OnlyAResetMayComeFirst) {
  // Neither another control command nor a game packet may open the session: each sends the player
  // to the lobby and leaves no table.
  for (const MessagePacket& first : {sit(ControlPacket::SEAT, 1, "7", "Ravi"), turn(1, 100)}) {
    lobbyLaunches_ = 0;
    play({first});
    EXPECT_EQ(lobbyLaunches_, 1);
    EXPECT_FALSE(table());
  }
  EXPECT_TRUE(logged("FIRST PACKET WE EXPECTING IS CONTROL PACKET"));
  // An empty packet is nobody's business.
  lobbyLaunches_ = 0;
  play({MessagePacket()});
  EXPECT_EQ(lobbyLaunches_, 0);
  play({reset(2)});
  ASSERT_TRUE(table());
  EXPECT_EQ(layer_->getGameType(), 2);
  EXPECT_TRUE(table()->getChildByName("d-c"));
  EXPECT_EQ(table()->getChildByName("d-c")->getOpacity(), 170);
  // A second reset is accepted in mid-session and replaces the first variant, logo included.
  play({reset(3)});  // no logo for variant 3
  EXPECT_FALSE(table()->getChildByName("d-c"));
}

TEST_F(TeenpattiLayerTest, SeatsTheLocalPlayerByHisIdAndSitsNewcomersOut) {
  // Ids are compared as text: "0042" is the same number as the local id 42, yet that seat must not
  // be taken for the player's own.
  play({reset(0), sit(ControlPacket::NEW_PLAYER, 2, "0042", "Not me"), sit(ControlPacket::SEAT, kMe, "42", "Me")});
  EXPECT_EQ(layer_->getMySeat(), kMe);
  EXPECT_EQ(table()->getFocus(), kMe);
  EXPECT_TRUE(seat(kMe)->isChipsVisible());
  EXPECT_EQ(seat(kMe)->getChips(), 1000);
  EXPECT_EQ(table()->getPlayerOpacity(kMe), 255);
  // A newcomer is dimmed to 155 until a round lists him as playing, while the local player shows
  // at 255.
  EXPECT_EQ(table()->getPlayerOpacity(2), 155);
  EXPECT_EQ(seat(2)->getMessage(), "SITTING OUT");
  // A control packet and a game packet in one message: the control part first.
  MessagePacket both = newRound(100, {{2}, {kMe}});
  both.mutable_control()->set_command(ControlPacket::SEAT);
  both.mutable_control()->set_seat(2);
  *both.mutable_control()->mutable_player() = sit(ControlPacket::SEAT, 2, "9", "Kabir").control().player();
  play({both});
  EXPECT_EQ(seat(2)->getPlayerName(), "Kabir");
  EXPECT_EQ(table()->getPlayerOpacity(2), 255);
  play({control(ControlPacket::LEAVE, 2)});
  EXPECT_FALSE(table()->isSitting(2));
}

TEST_F(TeenpattiLayerTest, ANewRoundTakesTheBootUnlessJoinedMidRound) {
  play({reset(4), sit(ControlPacket::SEAT, 1, "7", "Ravi"), sit(ControlPacket::SEAT, kMe, "42", "Me")});
  // Seat 4 is listed but not playing, so it pays no boot: the pot becomes 2 x 100, not 300.
  MessagePacket round = newRound(100, {{1}, {kMe}, {4, false}});
  round.mutable_teenpatti()->set_hukam("5h");
  play({round});
  EXPECT_EQ(coins(), 900u);
  EXPECT_EQ(seat(kMe)->getChips(), 900);
  EXPECT_EQ(seat(kMe)->getMessage(), "BOOT");
  EXPECT_EQ(topMessage(), "Collecting Boot Amount");
  EXPECT_EQ(table()->getNumCommonCards(), 1);
  EXPECT_EQ(table()->getCommonText(0), "5h");
  EXPECT_TRUE(bar()->isBlind());
  // The boots take about a second to reach the pot, so it is read only after that.
  director_.advance(1.1f);
  EXPECT_EQ(table()->getPot(), 200);

  play({control(ControlPacket::ROUND_OVER)});
  EXPECT_EQ(topMessage(), "Starting New Round in Few Seconds");
  EXPECT_EQ(table()->getPot(), 0);
  play({newRound(300, {{1, true, true}, {kMe, true, true}}, true, 4200)});
  EXPECT_EQ(coins(), 900u);  // no boot when the round was already running
  // The pot comes straight from the packet; nothing is collected at the new stake of 300.
  EXPECT_EQ(table()->getPot(), 4200);
  EXPECT_EQ(topMessage(), "A round is in progress");
  // The seen flag in the player's own status entry is enough to bring back the seen state when
  // joining a running round.
  EXPECT_TRUE(layer_->isSeen());
  EXPECT_FALSE(bar()->isBlind());
}

// Beside my face-down cards the avatar slides left; the "BOOT" bubble goes with it, off the cards.
TEST_F(TeenpattiLayerTest, MySeatMessageStaysOffMyCards) {
  seatedInRound();
  director_.advance(1);
  ASSERT_EQ(shown(kMe), "BOOT");
  const engine::Rect bubble = seat(kMe)->getStatusBubble()->getBoundingBox();
  // Stops the test if the cards are absent, since the loop below would then pass without checking
  // anything.
  ASSERT_EQ(seat(kMe)->numCards(), 3);
  for (engine::Node* child : seat(kMe)->getChildren()) {
    auto* card = dynamic_cast<TPCard*>(child);
    if (!card) continue;
    EXPECT_FALSE(bubble.intersectsRect(card->getBoundingBox())) << card->getBoundingBox().origin.x;
  }
}

TEST_F(TeenpattiLayerTest, TheChaalRangeFollowsTheStakeRulesAndTheWallet) {
  struct Case {
    uint64_t wallet;
    bool seen;
    std::optional<std::pair<uint64_t, uint64_t>> range;  // none: only all-in
  };
  // With a stake of 100 a blind player may bet one to two stakes, 100 to 200, and a seen player
  // two to four, 200 to 400. A wallet of 300 cuts the top of the seen range to 300. A wallet of
  // 150 cannot reach its lowest bet of 200, so only all-in is left.
  for (const Case& c : {Case{900, false, {{100, 200}}}, Case{900, true, {{200, 400}}}, Case{150, true, std::nullopt},
                        Case{300, true, {{200, 300}}}}) {
    seatedInRound(c.seen);
    // Set after the round has started, since the boot would otherwise come out of the amount under
    // test.
    setCoins(c.wallet);
    play({turn(kMe, 100)});
    EXPECT_TRUE(bar()->getPackButton()->isEnabled());
    if (c.range) {
      EXPECT_FALSE(bar()->getAllInButton()->isVisible());
      EXPECT_EQ(twoOptions()->getLowest(), c.range->first);
      EXPECT_EQ(twoOptions()->getHighest(), c.range->second);
    } else {
      EXPECT_TRUE(bar()->getAllInButton()->isVisible());
      EXPECT_FALSE(bar()->getChaalButton()->isVisible());
      EXPECT_FALSE(bar()->getBlindButton()->isVisible());
    }
  }
}

TEST_F(TeenpattiLayerTest, SeeingAndBettingSendTheServerTheChoiceAndDebitTheWallet) {
  seatedInRound();
  play({turn(kMe, 100, true)});
  EXPECT_TRUE(seat(kMe)->getAnnotation() && seat(kMe)->getAnnotation()->isVisible());
  layer_->onSeen();  // as a tap on the face-down cards does
  EXPECT_TRUE(seat(kMe)->isCardsOpen());
  // Seeing the cards in the middle of the turn doubles the lowest bet at once, from 100 to 200,
  // without a new turn packet.
  EXPECT_EQ(twoOptions()->getLowest(), 200u);
  EXPECT_TRUE(bar()->getSideshowButton()->isEnabled());
  EXPECT_TRUE(bar()->getChaalButton()->isVisible());
  // Opens the picker and locks the chaal button; no bet goes out until an amount is picked.
  layer_->onChaal();
  EXPECT_TRUE(bar()->isPickerVisible());
  EXPECT_FALSE(bar()->getChaalButton()->isEnabled());
  director_.tap(centreOf(twoOptions()->getHighestButton()));
  // The highest button stands for four stakes, 4 x 100, and the wallet is debited as the bet is
  // sent, without waiting for a reply.
  EXPECT_EQ(coins(), 900u - 400u);
  const auto sent = sentGame();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].command(), TeenpattiPacket::SEEN);
  EXPECT_EQ(sent[1].command(), TeenpattiPacket::BET);
  EXPECT_EQ(sent[1].bet(), 400u);
  // Betting ends the turn on this side, so the bar is disabled straight away.
  EXPECT_FALSE(bar()->getPackButton()->isEnabled());
  EXPECT_FALSE(bar()->isPickerVisible());
}

TEST_F(TeenpattiLayerTest, TheServersSliderRoundBetsThroughTheSlider) {
  play({reset(0), sit(ControlPacket::SEAT, 1, "7", "Ravi"), sit(ControlPacket::SEAT, kMe, "42", "Me")});
  MessagePacket round = newRound(100, {{1}, {kMe}});
  // The picker is chosen per round by this flag in the round's packet.
  round.mutable_teenpatti()->set_bet_using_slider(true);
  play({round, hand("As,Kd,7c"), turn(kMe, 100)});
  auto* slider = dynamic_cast<TPBetPickerSlider*>(bar()->getPicker());
  ASSERT_TRUE(slider);
  layer_->onChaal();
  ASSERT_TRUE(bar()->isPickerVisible());
  // The slider's top runs under the chat button in the corner: a drag from below carries the thumb up.
  const float x = slider->getFill()->getBoundingBox().getMidX();
  director_.drag(world(slider, engine::Vec2(x, slider->getLowerBound() + 30)), world(slider, engine::Vec2(x, slider->getUpperBound() + 50)));
  director_.tap(centreOf(slider->getConfirmButton()));
  const auto sent = sentGame();
  // Only the bet is sent: opening the picker and dragging the thumb stay local.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command(), TeenpattiPacket::BET);
  EXPECT_EQ(sent[0].bet(), 200u);  // the top of a blind player's range
  EXPECT_EQ(coins(), 900u - 200u);
  // The next round without the slider goes back to the two buttons.
  play({newRound(100, {{1}, {kMe}})});
  EXPECT_TRUE(twoOptions());
}

TEST_F(TeenpattiLayerTest, ABetAboveTheWalletGoesAllInWithWhatIsLeft) {
  seatedInRound(true);
  setCoins(250);
  play({turn(kMe, 100)});
  // Called directly because the picker would not offer this much: with 250 coins its range ends at
  // 250. The bet then turns into an all-in of exactly those 250, leaving the wallet at 0.
  layer_->onBetPicked(300);
  const auto sent = sentGame();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].command(), TeenpattiPacket::ALL_IN);
  EXPECT_EQ(sent[0].bet(), 250u);
  EXPECT_EQ(coins(), 0u);
}

TEST_F(TeenpattiLayerTest, NothingIsStakedWhenNoOpenSocketCarriesTheBet) {
  seatedInRound(true);
  play({turn(kMe, 100)});
  sockets_.latest()->closeFromPeer();
  // The step lets the layer learn of the closed connection before it is asked to act.
  director_.step();
  // Tries the three actions through member pointers, and then a picked bet; after all four the
  // wallet must still hold the 900 left by the boot.
  for (auto action : {&TeenpattiLayer::onAllIn, &TeenpattiLayer::onShow, &TeenpattiLayer::onSideShow}) (layer_.get()->*action)();
  layer_->onBetPicked(200);
  EXPECT_EQ(coins(), 900u);
  EXPECT_TRUE(logged("not connected"));
}

TEST_F(TeenpattiLayerTest, SeenBeforeTheHandKeepsTheCardsDownUntilTheyCome) {
  // The player's own seen packet arrives before his hand, so the seat can only show three unknown
  // cards face down.
  play({reset(0), sit(ControlPacket::SEAT, 1, "7", "Ravi"), sit(ControlPacket::SEAT, kMe, "42", "Me"),
        newRound(100, {{1}, {kMe}}), game(TeenpattiPacket::SEEN, kMe)});
  EXPECT_EQ(seat(kMe)->numCards(), 3);
  EXPECT_FALSE(seat(kMe)->isCardsOpen());
  play({hand("As,Kd,7c")});
  // The earlier seen packet is remembered, so the cards open as soon as they arrive.
  EXPECT_TRUE(seat(kMe)->isCardsOpen());
  EXPECT_EQ(seat(kMe)->spec(), "As,Kd,7c");
  play({game(TeenpattiPacket::SEEN, 1)});
  EXPECT_EQ(topMessage(), "Ravi has seen cards");
}

TEST_F(TeenpattiLayerTest, ResultsPayTheWinnerAndTellTheLocalPlayer) {
  struct Case {
    bool foldFirst;
    int64_t myWinning;
    const char* message;  // null: the top message is left as it was
  };
  for (const Case& c : {Case{false, 0, "Sorry! You Lost"}, Case{true, 0, nullptr}, Case{false, 400, "Congratulations!. You Won"}}) {
    // Each case starts again from 1000, so the boot leaves 900 before the result is paid.
    setCoins(1000);
    seatedInRound();
    // A player who has packed is already out, so the result must bring him neither the losing
    // message nor its sound.
    if (c.foldFirst) play({game(TeenpattiPacket::FOLD, kMe)});
    const std::string before = topMessage();
    // One of the two seats takes the 400: the rival when myWinning is 0, otherwise the local
    // player.
    play({results(TeenpattiPacket::RESULT, {{1, "Qh,Qd,2c", "PAIR", c.myWinning ? 0 : 400},
                                            {kMe, "As,Kd,7c", "HIGH CARD", c.myWinning}})});
    EXPECT_EQ(topMessage(), c.message ? c.message : before);
    EXPECT_EQ(seat(1)->getMessage(), "PAIR");
    // The winnings are added to the wallet as sent: 900 + 400 = 1300 in the last case, and 900 in
    // the other two.
    EXPECT_EQ(coins(), 900u + static_cast<uint64_t>(c.myWinning));
    EXPECT_EQ(seat(kMe)->getChips(), static_cast<long long>(coins()));
  }
  // Counted over all three cases: the loss without a fold plays this once, and the win plays the
  // winner sound once.
  EXPECT_EQ(effectCount("table/sound/lost.mp3"), 1);
  EXPECT_EQ(effectCount("sound/winner.mp3"), 1);
  // The one win adds a hand to the player's board.
  int scores = 0;
  for (const auto& sent : http_.sent()) {
    if (sent.request->getTag() != "leaderboard_add") continue;
    ++scores;
    EXPECT_NE(sent.request->getRequestData().find("name=teenpatti_hands&userid=42&score=1"), std::string::npos);
  }
  EXPECT_EQ(scores, 1);
}

TEST_F(TeenpattiLayerTest, RoundOverWithAnEmptyWalletGoesBackToTheLobby) {
  seatedInRound();
  // Empties the wallet after the boot is paid, so it is the end of the round that finds no coins.
  setCoins(0);
  play({control(ControlPacket::ROUND_OVER)});
  EXPECT_EQ(lobbyLaunches_, 1);
}

TEST_F(TeenpattiLayerTest, ASideshowAskedOfThePlayerIsAnsweredAndShown) {
  seatedInRound(true);
  // The lambda is called on the spot, because the list passed to play() needs a finished packet.
  // The packet's seat is the player being asked, and request_seat the one who asks.
  play({[] {
    MessagePacket p = bet(TeenpattiPacket::SIDESHOW_REQUEST, kMe, 200);
    p.mutable_teenpatti()->set_request_seat(1);
    p.mutable_teenpatti()->set_duration(20);
    return p;
  }()});
  EXPECT_TRUE(bar()->getAcceptButton()->isVisible());
  EXPECT_EQ(bar()->getRequestLabel()->getString(), "Ravi has requested a side show");
  EXPECT_EQ(topMessage(), "Ravi has requested sideshow");
  EXPECT_EQ(seat(1)->getMessage(), "SIDESHOW");
  director_.tap(centreOf(bar()->getAcceptButton()));
  ASSERT_EQ(sentGame().size(), 1u);
  EXPECT_EQ(sentGame()[0].command(), TeenpattiPacket::SIDESHOW_ACCEPT);
  EXPECT_FALSE(bar()->getAcceptButton()->isVisible());

  // Without a loser nothing happens; with both, the loser packs two seconds later.
  play({results(TeenpattiPacket::SIDESHOW_RESULT, {{1, "Qh,Qd,2c", std::nullopt, 1}})});
  EXPECT_FALSE(seat(1)->isCardsOpen());
  // Seat 1 now has a winning of 0 and is the loser. His cards open at once, but he packs only
  // after the delay.
  play({results(TeenpattiPacket::SIDESHOW_RESULT, {{1, "Qh,Qd,2c", std::nullopt, 0}, {kMe, "As,Ad,7c", std::nullopt, 1}})});
  EXPECT_TRUE(seat(1)->isCardsOpen());
  director_.advance(2.1f);
  EXPECT_EQ(topMessage(), "You won the sideshow");
  EXPECT_EQ(seat(1)->getMessage(), "PACKED");
  EXPECT_EQ(table()->getPlayerOpacity(1), 155);
  EXPECT_EQ(shown(kMe), "WINNER");
  director_.advance(3.1f);
  // The "WINNER" bubble is timed, and after another three seconds it is gone.
  EXPECT_EQ(shown(kMe), "");
}

TEST_F(TeenpattiLayerTest, TheMenuLeadsToTheRulesAndBackToTheLobby) {
  // Variant 6 is chosen so that the help screen can be shown to open on the table's own variant.
  play({reset(6), sit(ControlPacket::SEAT, kMe, "42", "Me")});
  director_.tap(centreOf(layer_->getMenuButton()));
  MenuLayerSide* side = layer_->getSideMenu();
  ASSERT_TRUE(side && side->isVisible());
  EXPECT_EQ(side->getLocalZOrder(), TeenpattiLayer::kSideMenuZ);
  // The order matters beyond this check, because the taps below pick items by index: 1 is the help
  // and 0 the way back to the lobby.
  EXPECT_EQ(side->getItemTypes(), (std::vector<MenuSideItemType>{MENU_SIDE_POPUP, MENU_SIDE_CUSTOM, MENU_SIDE_VOLUME,
                                                                 MENU_SIDE_GET_CHIPS}));
  director_.tap(centreOf(side->getList()->getItem(1)));  // HELP
  auto* help = dynamic_cast<TeenpattiTutorial*>(layer_->getChildByName("teenpatti-help"));
  ASSERT_TRUE(help);
  EXPECT_EQ(help->getVariant(), 6);
  EXPECT_EQ(help->getLocalZOrder(), TeenpattiLayer::kTutorialZ);
  director_.tap(centreOf(help->getCloseButton()));
  // Gives the closed help a frame to go before the side menu beneath it is tapped again.
  director_.step();
  director_.tap(centreOf(side->getList()->getItem(0)));  // BACK TO LOBBY, after its question
  director_.step();
  PopupLayer* question = nullptr;
  // The question is looked for among the running scene's children, not the layer's; if there were
  // several popups, the last would be taken.
  for (engine::Node* child : director_.director()->getRunningScene()->getChildren()) {
    if (auto* popup = dynamic_cast<PopupLayer*>(child)) question = popup;
  }
  ASSERT_TRUE(question);
  director_.tap(centreOf(question->getConfirmButton()));
  EXPECT_EQ(sentControl(), (std::vector<ControlPacket::Command>{ControlPacket::LEAVE}));
  // Leaving is told to the server first, and the lobby launch is checked only after two seconds
  // have passed.
  director_.advance(2.1f);
  EXPECT_EQ(lobbyLaunches_, 1);
}

}  // namespace
}  // namespace teenpatti_test
