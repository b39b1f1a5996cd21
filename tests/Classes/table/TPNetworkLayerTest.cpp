/*
 * Drives the network session of a table screen with recorded sockets and stepped time: joining,
 * the connecting overlay, the signal sprites, the watchdog for silence, packets, leaving, the
 * background and reconnecting. A test makes the socket open, close, fail or receive, then steps
 * the director so that the screen reacts. The watchdog works at a fixed interval, and tests count
 * time in its ticks. Results are read from the sockets created, the bytes sent, the packets handed
 * on, the lobby launches and the log.
 */
#include "table/TPNetworkLayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "core/GameServices.h"
#include "core/User.h"
#include "engine/base/Color3B.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingWebSocketFactory.h"
#include "tests/support/HeadlessDirector.h"

namespace {

using com::quorvinlabs::ControlPacket;
using com::quorvinlabs::MessagePacket;
using com::quorvinlabs::TeenpattiPacket;

// A game screen that records what the session hands it.
class RecordingTable : public TPNetworkLayer {
 public:
  static RecordingTable* create(const std::string& url) { return engine::create<RecordingTable>(url); }
  using TPNetworkLayer::init;

  void onPacket(const MessagePacket& packet) override { packets.push_back(packet); }
  // Counts the call and still runs the base version, so the lobby launch that follows from leaving
  // can be checked too.
  void onLeave() override {
    ++leaves;
    TPNetworkLayer::onLeave();
  }
  void sendChat(const std::string& line) {
    // The packet belongs to the base class and is used again for each message, so it is cleared
    // first; otherwise fields of the previous message would be sent along.
    packet.Clear();
    packet.mutable_control()->set_command(ControlPacket::CHAT);
    packet.mutable_control()->set_message(line);
    sendPacket(packet);
  }

  std::vector<MessagePacket> packets;
  int leaves = 0;
};

// Decodes bytes recorded by a socket. Bytes that do not parse fail the running test, though a
// command is still returned.
ControlPacket::Command sentCommand(const std::string& bytes) {
  MessagePacket packet;
  EXPECT_TRUE(packet.ParseFromString(bytes));
  return packet.control().command();
}

class TPNetworkLayerTest : public ::testing::Test {
 protected:
  // One round of the watchdog, half a second by the counts in the tests: 30 ticks make 15 seconds.
  static constexpr float kTick = TPNetworkLayer::kCheckInterval;

  // The factory gets the director's main-thread queue, so director_ must be declared before
  // sockets_, as members are built in the order of declaration.
  TPNetworkLayerTest() : sockets_(director_.director()->getMainThreadQueue()) {
    engine::setLogSink([this](engine::LogLevel, std::string_view line) {
      std::lock_guard lock(logMutex_);
      log_.emplace_back(line);
    });
    // The user's data is stored before the services are installed and a screen is made, so it is
    // there when the join address is built. The name and avatar hold a space, an ampersand, a
    // slash and a non-ASCII letter to exercise the encoding.
    store_.setIntegerForKey("quorvin_userid", 42);
    store_.setStringForKey("quorvin_name", "Ann & Bob");
    store_.setStringForKey("quorvin_avatar", "avatar 1/é");
    GameServices::Set services;
    services.userDefault = &store_;
    services.webSockets = &sockets_;
    // Leaving for the lobby only raises a counter here, so a test goes on running and can tell one
    // launch from two.
    services.launchLobby = [this] { ++lobbyLaunches_; };
    GameServices::install(std::move(services));
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("menu/items.plist"));
    scene_ = director_.runEmptyScene();
  }

  ~TPNetworkLayerTest() override {
    // The screen goes first, while the services, the sockets and the log sink are still in place,
    // since removing it closes its socket. Some tests have removed it already, hence the check for
    // a parent.
    if (table_ && table_->getParent()) table_->removeFromParent();
    table_ = nullptr;
    User::destroyInstance();
    GameServices::uninstall();
    engine::setLogSink({});
  }

  // The table screen shown, its first socket made.
  RecordingTable* show() {
    // The last part of the path is the ticket, which the log test looks for. Assigning to table_
    // also gives up the screen of an earlier call.
    table_ = RecordingTable::create("ws://tables.test/tables/teenpatti/1/ticket");
    scene_->addChild(table_.get());
    return table_.get();
  }
  // Shown and connected: the turn of the Open has run.
  RecordingTable* showConnected() {
    show();
    // Accepting does not reach the screen by itself; the step after it delivers the Open. That
    // step is a whole tick, so the silence already stands at half a second when this returns.
    socket()->acceptConnection();
    director_.step(kTick);
    return table_.get();
  }

  // Gives null once the latest socket has been destroyed, which tests use to see that a connection
  // is gone.
  engine::RecordingWebSocket* socket() const { return sockets_.latest(); }
  bool overlayVisible() const { return table_->getChildByName(TPNetworkLayer::kOverlayName)->isVisible(); }
  // Sent control commands, over every socket so far that is still alive.
  std::vector<ControlPacket::Command> sent() const {
    std::vector<ControlPacket::Command> commands;
    // Destroyed sockets drop out of this list together with what they sent, so sent commands have
    // to be checked before the connection goes.
    for (auto* s : sockets_.sockets()) {
      for (const auto& bytes : s->sent()) commands.push_back(sentCommand(bytes));
    }
    return commands;
  }
  bool logged(const std::string& text) const {
    std::lock_guard lock(logMutex_);
    return std::any_of(log_.begin(), log_.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; });
  }
  void ticks(int count) {
    for (int i = 0; i < count; ++i) director_.step(kTick);
  }
  // Stands in for the platform's notice that the app went to the background or came back. The
  // listeners run within the call, without a step.
  void raise(const char* event) { director_.director()->getEventDispatcher()->dispatchCustomEvent(event); }

  engine::testing::HeadlessDirector director_;
  engine::MemoryUserDefault store_;
  engine::RecordingWebSocketFactory sockets_;
  engine::Scene* scene_ = nullptr;
  // Holds a reference of its own, so the screen can still be examined after it has left the scene;
  // the reference counts in the last test include it.
  engine::RefPtr<RecordingTable> table_;
  int lobbyLaunches_ = 0;
  mutable std::mutex logMutex_;
  std::vector<std::string> log_;
};

TEST_F(TPNetworkLayerTest, JoinsWithTheUserIdInDecimalAndTheNameAndAvatarUriEncoded) {
  show();
  // The user id 42 becomes a further part of the path, while name and avatar go into the query.
  // Encoding works on UTF-8 bytes, so é turns into the two groups %C3%A9, and the slash becomes
  // %2F.
  const std::string expected = "ws://tables.test/tables/teenpatti/1/ticket/42?name=Ann%20%26%20Bob&avatar=avatar%201%2F%C3%A9";
  EXPECT_EQ(expected, table_->getJoinUrl());
  EXPECT_EQ("ws://tables.test/tables/teenpatti/1/ticket", table_->getServerUrl());
  ASSERT_EQ(1u, sockets_.createdCount());
  EXPECT_EQ(expected, socket()->url());
  // The ticket takes the seat for whoever holds it, so the log masks it.
  EXPECT_TRUE(logged("Connecting to ws://tables.test/tables/teenpatti/1/***/42?name=Ann%20%26%20Bob"));
  // Searches the whole recorded log and not just the connecting line, so no other message may give
  // the ticket away either.
  EXPECT_FALSE(logged("ticket"));
}

TEST_F(TPNetworkLayerTest, TheOverlayCoversTheScreenUntilOpenAndAfterEveryClose) {
  show();
  EXPECT_TRUE(overlayVisible());
  auto* overlay = table_->getChildByName(TPNetworkLayer::kOverlayName);
  // High enough to cover what the screen itself draws at lower orders.
  EXPECT_EQ(100000, overlay->getLocalZOrder());
  EXPECT_EQ(200, overlay->getOpacity());
  EXPECT_TRUE(engine::Color3B(0, 0, 0) == overlay->getColor());
  ASSERT_EQ(1u, overlay->getChildren().size()) << "the label, in a font of the package";
  const engine::Node* label = overlay->getChildren().at(0);
  EXPECT_EQ("TRYING TO CONNECT ....", static_cast<const engine::Label*>(label)->getString());
  // The label is centred across the overlay at 30 percent of its height; bounding boxes are
  // compared, so its anchor does not matter.
  EXPECT_NEAR(0.5f * overlay->getContentSize().width, label->getBoundingBox().getMidX(), 0.5);
  EXPECT_NEAR(0.3f * overlay->getContentSize().height, label->getBoundingBox().getMidY(), 0.5);
  socket()->acceptConnection();
  director_.step();
  EXPECT_FALSE(overlayVisible());
  EXPECT_TRUE(logged("TPNetworkLayer::onOpen"));
  // The close waits in the queue as the Open did, so the overlay returns only after the next step.
  socket()->closeFromPeer();
  director_.step();
  EXPECT_TRUE(overlayVisible());
  EXPECT_EQ(nullptr, socket());  // destroyed by the close handler
}

TEST_F(TPNetworkLayerTest, SignalSpritesSitInTheTopRightCornerAndShowTheLatency) {
  show();
  auto* bars = table_.get();
  auto* s1 = static_cast<engine::Sprite*>(bars->getChildByName(TPNetworkLayer::kSignalName[0]));
  auto* s2 = static_cast<engine::Sprite*>(bars->getChildByName(TPNetworkLayer::kSignalName[1]));
  auto* s3 = static_cast<engine::Sprite*>(bars->getChildByName(TPNetworkLayer::kSignalName[2]));
  const engine::Size win = director_.director()->getWinSize();
  // The third sprite is the outermost, 20 from the right edge and 10 from the top. The others
  // follow to its left with gaps of 5, and the first and third share a bottom line.
  EXPECT_NEAR(win.width - 20, s3->getBoundingBox().getMaxX(), 0.01);
  EXPECT_NEAR(win.height - 10, s3->getBoundingBox().getMaxY(), 0.01);
  EXPECT_NEAR(s3->getBoundingBox().getMinX() - 5, s2->getBoundingBox().getMaxX(), 0.01);
  EXPECT_NEAR(s2->getBoundingBox().getMinX() - 5, s1->getBoundingBox().getMaxX(), 0.01);
  EXPECT_NEAR(s3->getBoundingBox().getMinY(), s1->getBoundingBox().getMinY(), 0.01);

  struct Case {
    int ms;
    engine::Color3B colour[3];
    uint8_t opacity[3];
  };
  const engine::Color3B green(0, 255, 0), yellow(255, 255, 0), red(255, 0, 0), grey(166, 166, 166);
  // The cases stand on both sides of each limit: below 500 ms all three are green, from 500 to
  // 1999 two are yellow, and from 2000 a single red one is left. Sprites that do not count are
  // grey at half the opacity.
  const Case cases[] = {{0, {green, green, green}, {200, 200, 200}},
                        {499, {green, green, green}, {200, 200, 200}},
                        {500, {yellow, yellow, grey}, {200, 200, 100}},
                        {1999, {yellow, yellow, grey}, {200, 200, 100}},
                        {2000, {red, grey, grey}, {200, 100, 100}}};
  for (const Case& c : cases) {
    table_->updateLatency(c.ms);
    engine::Sprite* sprites[] = {s1, s2, s3};
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(c.colour[i] == sprites[i]->getColor()) << c.ms << " ms, sprite " << i + 1;
      EXPECT_EQ(c.opacity[i], sprites[i]->getOpacity()) << c.ms << " ms, sprite " << i + 1;
    }
  }
  table_->setSignalStatusVisible(false);
  EXPECT_FALSE(s1->isVisible() || s2->isVisible() || s3->isVisible());
}

// Both limits are strict. Counting the tick in showConnected, the 30th tick stands at 15.0 s and
// the 31st pings; the 60th stands at 30.0 s and the 61st closes the connection.
TEST_F(TPNetworkLayerTest, ASilentServerGetsOnePingAfter15SecondsAndANewConnectionAfter30) {
  showConnected();  // silence 0.5 s after the turn of the Open
  ticks(29);        // 15.0 s: not above 15 yet
  EXPECT_TRUE(sent().empty());
  ticks(1);
  EXPECT_EQ(std::vector{ControlPacket::PING}, sent());
  ticks(29);  // 30.0 s
  // Still a single ping: it is sent once for each silence and not again on every tick past 15
  // seconds.
  EXPECT_EQ(std::vector{ControlPacket::PING}, sent());
  ticks(1);
  EXPECT_TRUE(logged("Reconnecting because didn't receive any message in 30 seconds"));
  EXPECT_TRUE(overlayVisible());
  EXPECT_EQ(nullptr, socket());  // closed and destroyed
  EXPECT_EQ(1u, sockets_.createdCount());
  ticks(1);  // the next tick opens a new one
  EXPECT_EQ(2u, sockets_.createdCount());
  EXPECT_EQ(table_->getJoinUrl(), socket()->url());
}

TEST_F(TPNetworkLayerTest, AnyPacketEvenAnEmptyOneResetsTheSilenceAndRearmsThePing) {
  showConnected();
  ticks(30);
  ASSERT_EQ(1u, sent().size());
  // An empty payload parses as a packet with no fields. It is handed to the screen like others and
  // counts as a sign of life.
  socket()->receive("");
  ticks(1);  // silence 0.5 s
  // 1 + 29 ticks bring the new silence to 15.0 s, so the second ping waits for one tick more. It
  // comes at all only because the packet armed it again.
  ticks(29);
  EXPECT_EQ(1u, sent().size());
  ticks(1);
  EXPECT_EQ(2u, sent().size());
  ASSERT_EQ(1u, table_->packets.size());
  EXPECT_FALSE(table_->packets[0].has_control());
}

TEST_F(TPNetworkLayerTest, SilenceCountsOnlyWhileTheSocketIsOpen) {
  show();
  // Were the waiting time counted as silence, 40 s would have passed both limits by now.
  ticks(80);  // 40 s connecting: no ping, no second socket
  EXPECT_EQ(1u, sockets_.createdCount());
  socket()->acceptConnection();
  ticks(30);  // 15 s since the Open: not above 15
  EXPECT_TRUE(sent().empty());
  ticks(1);
  EXPECT_EQ(std::vector{ControlPacket::PING}, sent());
}

TEST_F(TPNetworkLayerTest, PacketsReachTheScreenInOrderAndAKickLeavesWithoutDispatchingItsGameMessage) {
  showConnected();
  MessagePacket seat;
  seat.mutable_control()->set_command(ControlPacket::SEAT);
  seat.mutable_control()->set_seat(3);
  // A control part and a game part in one packet show that both reach the screen together.
  seat.mutable_teenpatti()->set_command(TeenpattiPacket::NEW_ROUND);
  socket()->receive(seat.SerializeAsString());
  // A payload cut short is dispatched as far as it decoded; a text frame is parsed the same way.
  std::string cut = seat.SerializeAsString();
  // One byte short and marked as text. The control part has been decoded by the time the data
  // ends, so the seat 3 is still there.
  socket()->receive(cut.substr(0, cut.size() - 1), false);
  MessagePacket kick;
  kick.mutable_control()->set_command(ControlPacket::KICK);
  // The game message makes the difference visible: if a kick were dispatched like the others, the
  // screen would have recorded a third packet.
  kick.mutable_teenpatti()->set_command(TeenpattiPacket::RESULT);
  socket()->receive(kick.SerializeAsString());
  director_.step();
  ASSERT_EQ(2u, table_->packets.size());
  EXPECT_EQ(3, table_->packets[0].control().seat());
  EXPECT_EQ(TeenpattiPacket::NEW_ROUND, table_->packets[0].teenpatti().command());
  EXPECT_EQ(3, table_->packets[1].control().seat());
  EXPECT_EQ(1, table_->leaves);
  EXPECT_EQ(1, lobbyLaunches_);
  EXPECT_TRUE(logged("TPNetworkLayer::onLeave"));
}

TEST_F(TPNetworkLayerTest, SendsOneBinaryMessagePerPacketOnlyWhileOpen) {
  show();
  // Dropped and not kept for later: after the Open the socket has sent only the second line.
  table_->sendChat("while connecting");
  socket()->acceptConnection();
  director_.step();
  table_->sendChat("hello");
  ASSERT_EQ(1u, socket()->sent().size());
  MessagePacket chat;
  ASSERT_TRUE(chat.ParseFromString(socket()->sent()[0]));
  EXPECT_EQ(ControlPacket::CHAT, chat.control().command());
  EXPECT_EQ("hello", chat.control().message());
  EXPECT_FALSE(chat.has_teenpatti());
}

TEST_F(TPNetworkLayerTest, LeaveThenAServerCloseShowsNoOverlayAndStillLeavesAfterTwoSeconds) {
  showConnected();
  // Kept so that the server's close can be raised on the same socket after leave.
  engine::RecordingWebSocket* s = socket();
  table_->leave();
  EXPECT_EQ(std::vector{ControlPacket::LEAVE}, sent());
  s->closeFromPeer();
  // 1.9 s and then 0.2 s put the check on either side of the two seconds, so the close by the
  // server neither speeds the departure up nor cancels it.
  director_.advance(1.9f);
  EXPECT_FALSE(overlayVisible());
  EXPECT_EQ(0, table_->leaves);
  EXPECT_EQ(1u, sockets_.createdCount());  // the watchdog is off: no reconnect
  director_.advance(0.2f);
  EXPECT_EQ(1, table_->leaves);
  EXPECT_EQ(1, lobbyLaunches_);
}

TEST_F(TPNetworkLayerTest, AShortStayInTheBackgroundReconnectsALongerOneReturnsToTheLobby) {
  struct Case {
    float autoRecover;
    bool resumes;
  };
  // Both stays last 10 s by the wall clock. That is within the 30 s allowed in the first case and
  // beyond the 0 s of the second.
  for (const Case c : {Case{30, true}, Case{0, false}}) {
    SCOPED_TRACE(c.autoRecover);
    lobbyLaunches_ = 0;
    showConnected();
    table_->setAutoRecover(c.autoRecover);
    // The factory counts sockets over the whole test, so the second case has to be measured from
    // here.
    const size_t created = sockets_.createdCount();
    raise("qv_background");
    // The connection is closed within the event itself, with no step in between.
    EXPECT_EQ(nullptr, socket());
    EXPECT_TRUE(overlayVisible());
    // Only the wall clock moves. No ticks run, so the watchdog has no part in what follows and the
    // time away is all that decides.
    director_.wallClock().set(director_.wallClock().now() + 10);
    raise("qv_foreground");
    EXPECT_EQ(c.resumes ? 0 : 1, lobbyLaunches_);
    // Returning within the limit opens the new socket at once and does not wait for the next tick.
    EXPECT_EQ(created + (c.resumes ? 1 : 0), sockets_.createdCount());
    if (c.resumes) {
      socket()->acceptConnection();
      director_.step();
      EXPECT_FALSE(overlayVisible());
    }
    // Takes this screen out, so that the next case starts with one of its own and the events reach
    // no leftover.
    table_->removeFromParent();
  }
}

TEST_F(TPNetworkLayerTest, FiveFailedConnectsReturnToTheLobby) {
  show();
  // One attempt when shown, then one retry on the tick after each failure.
  for (int attempt = 1; attempt <= 5; ++attempt) {
    ASSERT_EQ(static_cast<size_t>(attempt), sockets_.createdCount());
    socket()->failWith(engine::WebSocket::ErrorCode::ConnectionFailure);
    ticks(1);  // the failure, then the watchdog on the same tick
    // The first four failures are each followed by a new socket on the same tick. The fifth
    // launches the lobby instead, and no sixth socket is made.
    EXPECT_EQ(attempt < 5 ? 0 : 1, lobbyLaunches_) << attempt;
  }
  EXPECT_EQ(5u, sockets_.createdCount());
  EXPECT_EQ(nullptr, socket());
}

// Three failures, an Open and three more failures add up to six, above the limit of five. The
// lobby stays closed only if the Open set the count back to zero.
TEST_F(TPNetworkLayerTest, ASuccessfulOpenResetsTheAttempts) {
  show();
  for (int i = 0; i < 3; ++i) {
    socket()->failWith(engine::WebSocket::ErrorCode::ConnectionFailure);
    ticks(1);
  }
  socket()->acceptConnection();
  ticks(1);
  socket()->closeFromPeer();
  for (int i = 0; i < 3; ++i) {
    // The first tick delivers the close and opens the next socket, so each round has a fresh
    // connection to fail.
    ticks(1);
    socket()->failWith(engine::WebSocket::ErrorCode::ConnectionFailure);
  }
  ticks(1);
  EXPECT_EQ(0, lobbyLaunches_);
}

TEST_F(TPNetworkLayerTest, SimulationModeSendsNothingOnlyHidesTheOverlayAndIgnoresTheBackground) {
  showConnected();
  table_->setSimulationMode(true);
  socket()->closeFromPeer();
  // This step delivers the close, which still shows the overlay in simulation mode; hiding it is
  // left to the watchdog's next tick.
  director_.step();
  EXPECT_TRUE(overlayVisible());
  ticks(1);
  EXPECT_FALSE(overlayVisible());
  EXPECT_EQ(1u, sockets_.createdCount());  // no reconnect
  table_->sendChat("x");
  EXPECT_TRUE(logged("Simulating"));
  // 50 s, enough for both a ping and a reconnect outside simulation mode.
  ticks(100);
  // Without the mode this event would bring the overlay back, as in the background test.
  raise("qv_background");
  EXPECT_FALSE(overlayVisible());
  EXPECT_EQ(0, lobbyLaunches_);
}

TEST_F(TPNetworkLayerTest, TheSelfReferenceIsHeldWhileASocketExistsAndDroppedOnce) {
  show();
  director_.step();  // the autorelease pool gives up its reference
  // Includes the references of the scene, the test and the socket. The checks below use
  // differences from it, so they hold whatever the exact number is.
  const unsigned withSocket = table_->getReferenceCount();
  // An error while open is followed by the close: one drop for the two reports.
  socket()->acceptConnection();
  director_.step();
  // Brings both an error and a close. A second drop for the same socket would take away a
  // reference that belongs to the scene or the test, and the screen could be destroyed while in
  // use.
  socket()->failWith(engine::WebSocket::ErrorCode::Unknown);
  director_.step();
  EXPECT_EQ(nullptr, socket());
  EXPECT_EQ(withSocket - 1, table_->getReferenceCount());
  ticks(1);  // the watchdog opens another
  EXPECT_EQ(withSocket, table_->getReferenceCount());
  // Removing the screen closes the socket, which reports its close at once.
  table_->removeFromParent();
  EXPECT_EQ(0u, sockets_.sockets().size());
  EXPECT_EQ(withSocket - 2, table_->getReferenceCount());  // neither the scene nor a socket holds it
}

}  // namespace
