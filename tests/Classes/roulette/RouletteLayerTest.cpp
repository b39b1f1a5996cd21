/*
 * Drives the roulette screen with server packets fed into a recording socket and checks the
 * wallet, board, sounds and packets sent back. showTable connects, builds the table with RESET and
 * seats the players; openBetting starts a round, and taps or direct calls place the stakes. serve
 * carries a server message in, while sent and its filters read the replies. Timers are checked by
 * advancing the director by fractions of a second around the expected moment. The layer uses the
 * fixture's recording services and the User singleton, so it has to go before they do.
 */
#include "engine/scene/MenuItemSprite.h"
#include "lobby/MenuLayerSide.h"
#include "ui/PopupLayer.h"
#include "ui/QVListLayer.h"
#include "roulette/RouletteLayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RouletteFixture.h"
#include "core/GameServices.h"
#include "core/User.h"
#include "engine/base/RefPtr.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/RecordingWebSocketFactory.h"
#include "roulette/RRBetButtons.h"
#include "roulette/RRBoard.h"
#include "roulette/RRLabel.h"
#include "roulette/RRResults.h"
#include "engine/scene/Sprite.h"
#include "table/TPSeat.h"
#include "engine/scene/ParticleSystem.h"
#include "roulette/RRTable.h"
#include "roulette/RRWheel.h"
#include "ui/QVEffects.h"

namespace roulette_test {
namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::RoulettePacket;
using engine::Vec2;
using roulette::SpotTable;

constexpr int kMe = 42;
// The screen turns the table so that this server seat is view 0. With five seats, view = (server
// seat - 2 + 5) % 5: server seat 0 is view 3 and server seat 4 is view 2, the numbers the tests
// use.
constexpr int kMySeat = 2;

MessagePacket control(ControlPacket::Command command, int seat = 0, const std::string& id = "", const std::string& name = "") {
  MessagePacket packet;
  ControlPacket* c = packet.mutable_control();
  c->set_command(command);
  c->set_seat(seat);
  // Touching mutable_player() would make the player field present in the packet, so commands
  // without an id, such as RESET and LEAVE, go out with no player at all.
  if (!id.empty()) {
    c->mutable_player()->set_id(id);
    c->mutable_player()->set_name(name);
    c->mutable_player()->set_avatar("guy_1.jpg");
  }
  return packet;
}

MessagePacket roulettePacket(RoulettePacket::Command command) {
  MessagePacket packet;
  packet.mutable_roulette()->set_command(command);
  return packet;
}

// The round opens for betting at once because the state is STATE_BETS; the waiting and settled
// states of NEW_ROUND are built by hand in the newcomer test. The minimum bet of 100 is also what
// a tap stakes in these tests.
MessagePacket newRound(int duration, uint64_t minBet = 100) {
  MessagePacket packet = roulettePacket(RoulettePacket::NEW_ROUND);
  packet.mutable_roulette()->set_state(RoulettePacket::STATE_BETS);
  packet.mutable_roulette()->set_duration(duration);
  packet.mutable_roulette()->set_min_bet(minBet);
  return packet;
}

MessagePacket spin(int number, int duration = 10) {
  MessagePacket packet = roulettePacket(RoulettePacket::SPIN);
  packet.mutable_roulette()->set_spin(number);
  packet.mutable_roulette()->set_duration(duration);
  return packet;
}

// The roulette screen on the recording WebSocket: the user 42 with a wallet, the server's first
// packets played (RESET of a European table, this player at seat 2, another at seat 0).
class RouletteLayerTest : public RouletteFixture {
 protected:
  // The socket factory needs the director's main thread queue, which works here because director_
  // belongs to a base class and is built before any member of this one.
  RouletteLayerTest() : sockets_(director_.director()->getMainThreadQueue()) {
    store_.setIntegerForKey("quorvin_userid", kMe);
    store_.setStringForKey("quorvin_name", "Me");
    store_.setStringForKey("quorvin_avatar", "guy_1.jpg");
    // The services are installed as pointers to members of this fixture, before showTable creates
    // the layer that uses them.
    GameServices::Set services;
    services.userDefault = &store_;
    services.http = &http_;
    services.dialogs = &dialogs_;
    services.audio = &audio_;
    services.webSockets = &sockets_;
    services.launchLobby = [this] { ++lobbyLaunches_; };
    GameServices::install(std::move(services));
    buyChips_ = director_.director()->getEventDispatcher()->addCustomEventListener(
        "qv_buy_chips", [this](engine::EventCustom*) { ++buyChipsRaised_; });
  }
  // The order matters. The listener captures this, so it leaves the dispatcher first. Removing the
  // layer can refund chips and show a dialog, which needs the User and the recording services, so
  // the User is destroyed after it.
  ~RouletteLayerTest() override {
    director_.director()->getEventDispatcher()->removeEventListener(buyChips_);
    // layer_ is null if a test never called showTable, and has no parent if the test removed it
    // from the scene itself.
    if (layer_ && layer_->getParent()) layer_->removeFromParent();
    layer_.reset();
    User::destroyInstance();
  }

  // The coins are added to a fresh wallet, so a test that asks for 1'000 starts with exactly
  // 1'000. The packets keep the order a table needs: RESET creates the table, then SEAT gives this
  // player a place, then NEW_PLAYER fills another.
  RouletteLayer* showTable(int64_t coins = 10'000) {
    User::getInstance()->addCoins(coins);
    layer_ = RouletteLayer::create("ws://127.0.0.1/tables/roulette/1/ticket");
    scene()->addChild(layer_.get());
    // The connection has to be accepted before the packets below are delivered through the same
    // socket.
    sockets_.latest()->acceptConnection();
    director_.step();
    MessagePacket reset = control(ControlPacket::RESET);
    reset.mutable_control()->set_roulette_game_type(com::quorvinlabs::ROULETTE_EUROPEAN);
    serve(reset);
    serve(control(ControlPacket::SEAT, kMySeat, std::to_string(kMe), "Me"));
    serve(control(ControlPacket::NEW_PLAYER, 0, "7", "Asha"));
    return layer_.get();
  }
  // Sends the packet as the bytes a server would send, then steps one frame so that the screen has
  // acted on it when the test goes on to its checks.
  void serve(const MessagePacket& packet) {
    sockets_.latest()->receive(packet.SerializeAsString());
    director_.step();
  }
  // Every packet the screen sent, in order.
  std::vector<MessagePacket> sent() const {
    std::vector<MessagePacket> packets;
    for (const std::string& bytes : sockets_.latest()->sent()) {
      MessagePacket packet;
      EXPECT_TRUE(packet.ParseFromString(bytes));
      packets.push_back(packet);
    }
    return packets;
  }
  // Looks at the command of the roulette part alone, so it answers for one command, while sent()
  // also shows the order between different commands.
  std::vector<MessagePacket> sentRoulette(RoulettePacket::Command command) const {
    std::vector<MessagePacket> packets;
    for (const MessagePacket& packet : sent()) {
      if (packet.has_roulette() && packet.roulette().command() == command) packets.push_back(packet);
    }
    return packets;
  }
  // Keeps the entries in packet order and keeps repeated spots. A map would hide that one packet
  // can carry spot 17 several times, as 100, then 200, then 0.
  static std::vector<std::pair<int, uint64_t>> betsOf(const MessagePacket& packet) {
    std::vector<std::pair<int, uint64_t>> bets;
    for (const auto& bet : packet.roulette().bet()) bets.emplace_back(bet.spot(), bet.amount());
    return bets;
  }
  RRTable* table() const { return layer_->getTable(); }
  RRBoard* board() const { return table()->getBoard(); }
  // The point is worked out from where the board is now, so call it after the board has slid in; a
  // point taken during the slide would be out of date by the next frame.
  Vec2 spotPoint(int spot) const { return board()->convertToWorldSpace(board()->getSpot(spot)->getOrigin()); }
  // Opens betting and lets the board slide into view.
  void openBetting(int duration = 20) {
    // The slide uses up part of the round: after openBetting() about 18.9 of the 20 seconds are
    // left, which tests that go on advancing must allow for.
    serve(newRound(duration));
    director_.advance(1.1f);
  }
  uint64_t coins() const { return User::getInstance()->getCoins(); }
  std::string snackbarText() const {
    // With no effects layer or no label yet the text reads as empty, so a missing snackbar fails a
    // comparison instead of crashing the test.
    QVEffects* effects = QVEffects::getInstance();
    return effects && effects->getSnackbarSmallLabel() ? effects->getSnackbarSmallLabel()->getString() : "";
  }

  engine::MemoryUserDefault store_;
  engine::RecordingHttpClient http_;
  engine::RecordingDialogs dialogs_;
  engine::RecordingWebSocketFactory sockets_;
  // The fixture's own reference keeps the layer alive after removeFromParent, so a test can still
  // use it and the destructor can ask for its parent.
  engine::RefPtr<RouletteLayer> layer_;
  // A plain pointer to the listener registered with the dispatcher, kept so that the destructor
  // can take it out again.
  engine::EventListenerCustom* buyChips_ = nullptr;
  int buyChipsRaised_ = 0;
  int lobbyLaunches_ = 0;
};

// Seats are checked through the turned views: my server seat 2 shows as view 0 and Asha's seat 0
// as view 3.
TEST_F(RouletteLayerTest, ResetBuildsTheTableOnceAndSeatsTurnToThePlayer) {
  showTable();
  ASSERT_NE(table(), nullptr);
  EXPECT_EQ(layer_->getMySeat(), kMySeat);
  EXPECT_EQ(table()->getFocusSeat(), kMySeat);
  EXPECT_EQ(table()->getSeatView(0)->getPlayerName(), "Me");
  EXPECT_EQ(table()->getSeatView(3)->getPlayerName(), "Asha");  // server seat 0
  RRTable* first = table();
  MessagePacket reset = control(ControlPacket::RESET);
  // The second RESET asks for the other wheel on purpose. An American board would have 159 spots,
  // so 158 below shows that the European table is still the one in place.
  reset.mutable_control()->set_roulette_game_type(com::quorvinlabs::ROULETTE_AMERICAN);
  serve(reset);
  EXPECT_EQ(table(), first);
  EXPECT_EQ(board()->getSpots().size(), 158u);
  // Another player's NEW_PLAYER never moves me; seats outside 0 to 4 are ignored.
  serve(control(ControlPacket::NEW_PLAYER, 4, "420", "Not me"));
  // The packet carries my own id, so it would move me to seat 9 if the seat range were not checked
  // before the id.
  serve(control(ControlPacket::NEW_PLAYER, 9, std::to_string(kMe), "Me again"));
  EXPECT_EQ(layer_->getMySeat(), kMySeat);
  EXPECT_EQ(table()->getSeatView(2)->getPlayerName(), "Not me");
  serve(control(ControlPacket::LEAVE, 4));
  EXPECT_TRUE(table()->getSeatView(2)->isOpen());
}

// Follows a stake from the finger to the wallet and on to the server. The wallet pays on the tap,
// while the changes gather until the two second timer sends them together.
TEST_F(RouletteLayerTest, AChipIsPaidWhenItLandsAndTheBetsGoOutEveryTwoSeconds) {
  showTable(10'000);
  openBetting();
  director_.tap(spotPoint(17));
  EXPECT_EQ(coins(), 9'900u);
  EXPECT_EQ(layer_->getChipsOnTable(), 100);
  director_.tap(spotPoint(17));
  // Dragging moves the whole stake of 200 from 17 to 20. The wallet stays at 9'800, since the
  // chips are already paid for.
  director_.drag(spotPoint(17), spotPoint(20));
  EXPECT_EQ(coins(), 9'800u);
  EXPECT_TRUE(sentRoulette(RoulettePacket::BET).empty());
  director_.advance(2);
  const auto bets = sentRoulette(RoulettePacket::BET);
  ASSERT_EQ(bets.size(), 1u);
  // Every change of a spot, in the order it happened: the new totals, never differences.
  EXPECT_EQ(betsOf(bets[0]), (std::vector<std::pair<int, uint64_t>>{{17, 100}, {17, 200}, {20, 200}, {17, 0}}));
  EXPECT_EQ(table()->getTotalBetPanel()->getAmountLabel()->getString(), "200");
  director_.advance(2);
  EXPECT_EQ(sentRoulette(RoulettePacket::BET).size(), 1u);  // nothing new, nothing sent

  // A chip the wallet cannot cover: the cashier is asked for and nothing changes.
  User::getInstance()->withdrawCoins(coins() - 50);
  director_.tap(spotPoint(5));
  EXPECT_EQ(buyChipsRaised_, 1);
  EXPECT_EQ(coins(), 50u);
  EXPECT_EQ(board()->getSpot(5)->getMyBet(), 0);
}

// Checks the round's timers just before and just after they are due. An 8 second round has no last
// call at all; a 20 second round has it at about 14 seconds and closes at 20.
TEST_F(RouletteLayerTest, LastCallOnlyForLongRoundsAndNoMoreBetsCloses) {
  showTable();
  serve(newRound(8));
  EXPECT_FALSE(layer_->isScheduled(RouletteLayer::kLastCallTimer));
  EXPECT_EQ(effectCount("roulette/sound/voice_placebets.mp3"), 1);
  EXPECT_TRUE(table()->isAllowPlacingBets());
  EXPECT_GT(table()->getSeatView(0)->getTurnDuration(), 7.9f);

  // Closes the short round first, so that the timings below start from a new 20 second round.
  serve(roulettePacket(RoulettePacket::BET_DONE));
  serve(newRound(20));
  director_.advance(13.9f);
  EXPECT_EQ(effectCount("roulette/sound/voice_lastcall.mp3"), 0);
  director_.advance(0.2f);
  EXPECT_EQ(effectCount("roulette/sound/voice_lastcall.mp3"), 1);
  EXPECT_TRUE(table()->isAllowPlacingBets());
  // 13.9 + 0.2 + 5.8 makes 19.9 seconds, so betting is still open; the next 0.2 passes the 20
  // second mark and the client closes by itself.
  director_.advance(5.8f);
  EXPECT_TRUE(table()->isAllowPlacingBets());
  director_.advance(0.2f);
  EXPECT_FALSE(table()->isAllowPlacingBets());
  EXPECT_FALSE(table()->isButtonsVisible());
  EXPECT_EQ(snackbarText(), "NO MORE BETS");
  // The count is remembered rather than compared with 1, because the BET_DONE that ended the 8
  // second round was announced too.
  const int said = effectCount("roulette/sound/voice_nobets.mp3");
  // The server's close after ours: no second "NO MORE BETS".
  serve(roulettePacket(RoulettePacket::BET_DONE));
  EXPECT_EQ(effectCount("roulette/sound/voice_nobets.mp3"), said);
}

// A chip is paid as soon as the finger goes down, so a close during the touch has to keep that
// chip and still report it to the server.
TEST_F(RouletteLayerTest, TheServersCloseFlushesTheBetsAndEndsAHeldTouch) {
  showTable(1'000);
  openBetting();
  director_.touchDown(spotPoint(17));
  EXPECT_EQ(coins(), 900u);
  // The two seconds between bet packets have not passed since the touch, so the BET seen below was
  // sent by the close itself.
  serve(roulettePacket(RoulettePacket::BET_DONE));
  const auto bets = sentRoulette(RoulettePacket::BET);
  ASSERT_EQ(bets.size(), 1u);
  EXPECT_EQ(betsOf(bets[0]), (std::vector<std::pair<int, uint64_t>>{{17, 100}}));
  EXPECT_EQ(layer_->getChipsOnTable(), 100);
  EXPECT_EQ(effectCount("roulette/sound/voice_nobets.mp3"), 1);
  // The client's own closing timer is cancelled, otherwise it would close the same round a second
  // time.
  EXPECT_FALSE(layer_->isScheduled(RouletteLayer::kNoMoreBetsTimer));
  // The touch was already ended by the close, so lifting the finger neither removes the chip nor
  // charges for it again.
  director_.touchUp(spotPoint(17));
  EXPECT_EQ(board()->getSpot(17)->getMyBet(), 100);
  EXPECT_EQ(coins(), 900u);
}

// Separates the claim from the payment. On SPIN the screen works out 100 * 36 = 3600 and reports
// it with a total of 9'900 + 3600 = 13'500, but the wallet stays at 9'900 until RESULTS arrives.
TEST_F(RouletteLayerTest, TheClientReportsItsWinButOnlyTheServersResultsPay) {
  showTable(10'000);
  openBetting();
  director_.tap(spotPoint(17));
  serve(roulettePacket(RoulettePacket::BET_DONE));
  serve(spin(17));
  const auto claims = sentRoulette(RoulettePacket::RESULTS);
  ASSERT_EQ(claims.size(), 1u);
  ASSERT_EQ(claims[0].roulette().result_size(), 1);
  EXPECT_EQ(claims[0].roulette().result(0).seat(), kMySeat);
  EXPECT_EQ(claims[0].roulette().result(0).result(), 3600);
  EXPECT_EQ(claims[0].roulette().result(0).total(), 9'900u + 3600);
  EXPECT_EQ(coins(), 9'900u);
  EXPECT_EQ(layer_->getLastBets(), (std::map<int, uint64_t>{{17, 100}}));
  EXPECT_EQ(layer_->getWinningNumber(), 17);
  EXPECT_TRUE(table()->getWheel()->isSpinning());

  // Runs past the spin's 10 seconds so that the results come after the wheel's time is up.
  director_.advance(10.1f);
  MessagePacket results = roulettePacket(RoulettePacket::RESULTS);
  auto* mine = results.mutable_roulette()->add_result();
  mine->set_seat(kMySeat);
  mine->set_result(3600);
  mine->set_total(13'500);
  // A second player in the same packet shows that results are matched by seat: my wallet takes
  // 13'500, while the 4'000 goes to view 3.
  auto* theirs = results.mutable_roulette()->add_result();
  theirs->set_seat(0);
  theirs->set_result(0);
  theirs->set_total(4'000);
  serve(results);
  EXPECT_EQ(coins(), 13'500u);
  EXPECT_EQ(layer_->getChipsOnTable(), 0);
  EXPECT_EQ(snackbarText(), "YOU WIN");
  EXPECT_EQ(table()->getSeatView(3)->getChips(), 4'000);
  EXPECT_EQ(effectCount("sound/winner.mp3"), 1);
  director_.advance(5.1f);
  EXPECT_EQ(table()->getTotalWinPanel()->getAmountLabel()->getString(), "3.6K");
}

// What the server settles stands, even when it pays less than the board computed.
TEST_F(RouletteLayerTest, ALossSettledByTheServerLeavesNothingToRefund) {
  showTable(10'000);
  openBetting();
  director_.tap(spotPoint(17));
  serve(roulettePacket(RoulettePacket::BET_DONE));
  serve(spin(17));
  // After the spin the chips on the table are the computed win, not the stake of 100. This is the
  // amount that leaving would give back, so RESULTS has to reset it even when it pays 0.
  EXPECT_EQ(layer_->getChipsOnTable(), 3600);
  MessagePacket results = roulettePacket(RoulettePacket::RESULTS);
  auto* mine = results.mutable_roulette()->add_result();
  mine->set_seat(kMySeat);
  mine->set_result(0);
  mine->set_total(9'900);
  serve(results);
  EXPECT_EQ(layer_->getChipsOnTable(), 0);
  // With nothing left on the table there is no refund and no dialog, and the wallet keeps the
  // 9'900 it had after the stake.
  layer_->backToLobby();
  EXPECT_EQ(coins(), 9'900u);
  EXPECT_TRUE(dialogs_.shown.empty());
}

// Repeat is a clear followed by new bets: the present stakes go back to the wallet, then the last
// round's are taken. The server must hear of it in the same order.
TEST_F(RouletteLayerTest, RepeatReplacesTheBoardWithTheLastBets) {
  showTable(10'000);
  openBetting();
  board()->placeMyBet(5, 100, false);
  board()->placeMyBet(SpotTable::kRed, 50, false);
  serve(roulettePacket(RoulettePacket::BET_DONE));
  serve(spin(3));
  // Number 3 loses for spot 5 and wins for red, yet both stakes are remembered; the last bets do
  // not depend on the outcome.
  EXPECT_EQ(layer_->getLastBets(), (std::map<int, uint64_t>{{5, 100}, {SpotTable::kRed, 50}}));
  serve(control(ControlPacket::ROUND_OVER));
  serve(newRound(20));
  director_.advance(1.1f);
  EXPECT_EQ(table()->getSelector()->getRepeatButton()->getOpacity(), 255);
  // 30 on the board and 200 in the wallet.
  table()->setMinBet(10);
  director_.tap(spotPoint(8));
  director_.tap(spotPoint(8));
  director_.tap(spotPoint(8));
  User::getInstance()->withdrawCoins(coins() - 200);
  // The three taps have not been sent yet, so the packets counted from here are those the repeat
  // causes.
  const size_t before = sent().size();
  layer_->onBetRepeat();
  EXPECT_EQ(coins(), 80u);  // 30 back, 150 taken
  EXPECT_EQ(board()->getSpot(8)->getMyBet(), 0);
  EXPECT_EQ(board()->getSpot(5)->getMyBet(), 100);
  EXPECT_EQ(board()->getSpot(SpotTable::kRed)->getMyBet(), 50);
  EXPECT_EQ(layer_->getChipsOnTable(), 150);
  const std::vector<MessagePacket> all = sent();
  ASSERT_EQ(all.size(), before + 2);
  // The server forgets the 30 first, then takes the repeated bets in ascending spot order.
  EXPECT_EQ(all[before].roulette().command(), RoulettePacket::CLEAR_BET);
  EXPECT_EQ(all[before + 1].roulette().command(), RoulettePacket::BET);
  EXPECT_EQ(betsOf(all[before + 1]), (std::vector<std::pair<int, uint64_t>>{{5, 100}, {SpotTable::kRed, 50}}));
  director_.advance(2);
  EXPECT_EQ(sent().size(), before + 2);  // the 30's entries were dropped with it
  EXPECT_EQ(table()->getSelector()->getClearButton()->getOpacity(), 255);
  // Once there are stakes on the board, clear is bright and repeat is dimmed; at the start of the
  // round repeat was bright.
  EXPECT_EQ(table()->getSelector()->getRepeatButton()->getOpacity(), 100);

  // Not enough for the repeat: the cashier, nothing else.
  User::getInstance()->withdrawCoins(coins());
  layer_->onBetCleared();
  User::getInstance()->withdrawCoins(coins() - 100);
  layer_->onBetRepeat();
  EXPECT_EQ(buyChipsRaised_, 1);
  EXPECT_EQ(coins(), 100u);
}

// If the waiting entries for 17 and odd survived the clear, the next BET packet would put those
// stakes back on the server after CLEAR_BET had removed them.
TEST_F(RouletteLayerTest, ClearSendsAtOnceAndDropsTheEntriesOfTheClearedStakes) {
  showTable(1'000);
  openBetting();
  director_.tap(spotPoint(17));
  director_.tap(spotPoint(SpotTable::kOdd));
  EXPECT_EQ(coins(), 800u);
  layer_->onBetCleared();
  EXPECT_EQ(coins(), 1'000u);
  EXPECT_EQ(board()->getTotalPlacedBet(), 0);
  EXPECT_EQ(layer_->getChipsOnTable(), 0);
  // One packet in all means that the clear did not send the waiting bets first.
  ASSERT_EQ(sent().size(), 1u);
  EXPECT_EQ(sent().back().roulette().command(), RoulettePacket::CLEAR_BET);
  director_.advance(2);
  EXPECT_TRUE(sentRoulette(RoulettePacket::BET).empty());
  // A chip placed after the clear goes out as usual.
  director_.tap(spotPoint(3));
  director_.advance(2);
  ASSERT_EQ(sentRoulette(RoulettePacket::BET).size(), 1u);
  EXPECT_EQ(betsOf(sentRoulette(RoulettePacket::BET)[0]), (std::vector<std::pair<int, uint64_t>>{{3, 100}}));
}

// The roulette part is a complete NEW_ROUND that would open betting if it were read, so a closed
// board and a silent voice prove that it was passed over.
TEST_F(RouletteLayerTest, OnlyTheControlPartOfAMixedPacketActs) {
  showTable();
  MessagePacket mixed = control(ControlPacket::LEAVE, 0);
  mixed.mutable_roulette()->set_command(RoulettePacket::NEW_ROUND);
  mixed.mutable_roulette()->set_state(RoulettePacket::STATE_BETS);
  mixed.mutable_roulette()->set_duration(20);
  serve(mixed);
  EXPECT_TRUE(table()->getSeatView(3)->isOpen());
  EXPECT_FALSE(table()->isAllowPlacingBets());
  EXPECT_EQ(effectCount("roulette/sound/voice_placebets.mp3"), 0);
}

// Covers NUMBERS, which is answered with one CHIPS_UPDATE holding the wallet, and BET from the
// server, which shows the chips of other players.
TEST_F(RouletteLayerTest, NumbersFillTheStripAndTheWalletGoesToTheServer) {
  showTable(2'500);
  MessagePacket numbers = roulettePacket(RoulettePacket::NUMBERS);
  for (int n : {3, 0, 36}) numbers.mutable_roulette()->add_number(n);
  serve(numbers);
  ASSERT_EQ(table()->getResults()->getLabels().size(), 3u);
  EXPECT_EQ(table()->getResults()->getLabels()[2]->getString(), "36");
  const auto updates = sentRoulette(RoulettePacket::CHIPS_UPDATE);
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_EQ(updates[0].roulette().chips(), 2'500u);

  MessagePacket others = roulettePacket(RoulettePacket::BET);
  auto* bet = others.mutable_roulette()->add_bet();
  bet->set_spot(SpotTable::kFirstDozen);
  bet->set_amount(300);
  others.mutable_roulette()->add_bet()->set_spot(500);  // not a spot
  serve(others);
  EXPECT_NE(board()->getSpot(SpotTable::kFirstDozen)->getOtherChip(), nullptr);
  // An amount is the new total of the spot, so 0 takes the chip away. The pointer bet stays valid,
  // because adding or dropping other elements of a repeated message field does not move this one.
  bet->set_amount(0);
  others.mutable_roulette()->mutable_bet()->RemoveLast();
  serve(others);
  EXPECT_EQ(board()->getSpot(SpotTable::kFirstDozen)->getOtherChip(), nullptr);
}

// NEW_ROUND does not always open betting. With STATE_WAIT_FOR_SPIN the wheel turns to the given
// number, and with STATE_SPIN the results in the same packet mark the winners.
TEST_F(RouletteLayerTest, ANewcomerWaitsForTheRoundUnderWay) {
  showTable();
  MessagePacket waiting = roulettePacket(RoulettePacket::NEW_ROUND);
  waiting.mutable_roulette()->set_state(RoulettePacket::STATE_WAIT_FOR_SPIN);
  waiting.mutable_roulette()->set_spin(26);
  waiting.mutable_roulette()->set_duration(6);
  serve(waiting);
  EXPECT_EQ(snackbarText(), "WAIT FOR CURRENT ROUND");
  EXPECT_TRUE(table()->getWheel()->isSpinning());
  EXPECT_EQ(layer_->getWinningNumber(), 26);
  EXPECT_FALSE(table()->isAllowPlacingBets());

  MessagePacket settled = roulettePacket(RoulettePacket::NEW_ROUND);
  settled.mutable_roulette()->set_state(RoulettePacket::STATE_SPIN);
  settled.mutable_roulette()->set_spin(5);
  auto* winner = settled.mutable_roulette()->add_result();
  winner->set_seat(0);
  winner->set_result(700);
  serve(settled);
  EXPECT_EQ(layer_->getWinningNumber(), 5);
  EXPECT_TRUE(table()->getSeatView(3)->getWinnerEffect()->isVisible());
}

// Covers the two ways a board is emptied: by ROUND_OVER, even when the wallet is too short for
// another round, and by a NEW_ROUND that arrives without it.
TEST_F(RouletteLayerTest, RoundOverClearsTheBoardAndAShortWalletAsksForChips) {
  showTable(1'000);
  openBetting();
  director_.tap(spotPoint(17));
  serve(roulettePacket(RoulettePacket::BET_DONE));
  serve(spin(17));
  MessagePacket results = roulettePacket(RoulettePacket::RESULTS);
  auto* mine = results.mutable_roulette()->add_result();
  mine->set_seat(kMySeat);
  mine->set_result(3600);
  serve(results);
  EXPECT_EQ(board()->getTotalPlacedBet(), 100);  // the winning chip stays on show
  // Down to less than the minimum bet: the cashier, and the board is cleared all the same.
  User::getInstance()->withdrawCoins(coins() - 50);
  serve(control(ControlPacket::ROUND_OVER));
  EXPECT_EQ(buyChipsRaised_, 1);
  EXPECT_EQ(board()->getTotalPlacedBet(), 0);
  director_.advance(1.1f);

  // A NEW_ROUND without ROUND_OVER before it leaves no stake from the round before.
  User::getInstance()->addCoins(10'000);
  openBetting();
  director_.tap(spotPoint(4));
  serve(roulettePacket(RoulettePacket::BET_DONE));
  serve(spin(4));
  // The computed win of 3600 is still open here. If the new round kept it, leaving the table later
  // would refund chips of a round that is over.
  EXPECT_EQ(layer_->getChipsOnTable(), 3600);
  serve(newRound(20));
  EXPECT_EQ(board()->getTotalPlacedBet(), 0);
  EXPECT_EQ(layer_->getChipsOnTable(), 0);
  EXPECT_EQ(table()->getTotalBetPanel()->getAmountLabel()->getString(), "0");
}

// Both stakes of 100 return to the wallet, and the board and the chips on the table drop to 0 with
// them, so the same chips cannot be refunded again when the layer is removed.
TEST_F(RouletteLayerTest, LeavingEarlyRefundsTheChipsOnTheTable) {
  showTable(1'000);
  openBetting();
  director_.tap(spotPoint(17));
  director_.tap(spotPoint(18));
  EXPECT_EQ(coins(), 800u);
  layer_->backToLobby();
  EXPECT_EQ(coins(), 1'000u);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, "Chips Refunded");
  EXPECT_EQ(dialogs_.shown[0].text, "It seems you left the table early. We have refunded your chips.");
  EXPECT_EQ(board()->getTotalPlacedBet(), 0);
  EXPECT_EQ(layer_->getChipsOnTable(), 0);
}

// The menu button opens the side menu; its BACK TO LOBBY asks first and then leaves the table.
TEST_F(RouletteLayerTest, TheMenuAsksBeforeLeavingTheTable) {
  showTable(1'000);
  openBetting();  // the board and the chips take touches too; the menu lies over them
  // Named like the screen's other parts (roulette_board, roulette_chips...), for scripts.
  EXPECT_EQ(layer_->getMenuButton()->getName(), "roulette_menu");
  // A bounding box is given in the parent's space, so its centre is converted through the parent.
  // The node must therefore be in the scene tree.
  const auto centre = [](const engine::Node* node) {
    const engine::Rect box = node->getBoundingBox();
    return node->getParent()->convertToWorldSpace(engine::Vec2(box.getMidX(), box.getMidY()));
  };
  director_.tap(centre(layer_->getMenuButton()));
  MenuLayerSide* side = nullptr;
  for (engine::Node* child : layer_->getChildren()) {
    if (auto* menu = dynamic_cast<MenuLayerSide*>(child)) side = menu;
  }
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->getLocalZOrder(), 1010);
  EXPECT_EQ(side->getItemTypes(), (std::vector<MenuSideItemType>{MENU_SIDE_POPUP, MENU_SIDE_VOLUME, MENU_SIDE_MUSIC,
                                                                 MENU_SIDE_GET_CHIPS}));
  // Item 0 is the MENU_SIDE_POPUP entry checked just above, so a change to the order of the items
  // has to be followed here.
  director_.tap(centre(side->getList()->getItem(0)));
  director_.step();
  PopupLayer* question = nullptr;
  // The question is looked for among the scene's children, whereas the side menu was a child of
  // the layer.
  for (engine::Node* child : director_.director()->getRunningScene()->getChildren()) {
    if (auto* popup = dynamic_cast<PopupLayer*>(child)) question = popup;
  }
  ASSERT_NE(question, nullptr);
  director_.tap(centre(question->getConfirmButton()));
  // The lobby is not expected at once after the confirmation; the count is read when 2.1 seconds
  // have passed.
  director_.advance(2.1f);
  EXPECT_EQ(lobbyLaunches_, 1);
}

// Removing the layer without backToLobby still returns both chips, the tapped one and the one held
// down, 100 each. The dialog has another title and text than the one for leaving early.
TEST_F(RouletteLayerTest, LosingTheScreenRefundsEvenAChipStillUnderTheFinger) {
  showTable(1'000);
  openBetting();
  director_.tap(spotPoint(17));
  director_.touchDown(spotPoint(18));
  EXPECT_EQ(coins(), 800u);
  layer_->removeFromParent();
  EXPECT_EQ(coins(), 1'000u);
  ASSERT_EQ(dialogs_.shown.size(), 1u);
  EXPECT_EQ(dialogs_.shown[0].title, "Table Error");
  EXPECT_EQ(dialogs_.shown[0].text, "We are having some issues with this table. Your chips have been refunded");
}

}  // namespace
}  // namespace roulette_test
