/*
 * Runs the Boost.Beast WebSocket client against a small server on the loopback address, then puts
 * the recording double through the same delegate calls. Notifications pass through a main-thread
 * queue that the tests pump by hand, so a test decides when an event may arrive and can close or
 * destroy the socket before it does. The recorder owns the socket, writes each event down as a
 * string with the ready state seen at that moment, and may then react to it. The fixture's helpers
 * cover the usual order: connect, pump until the expected number of events is in, then pump longer
 * to show that nothing follows.
 */
#include <gtest/gtest.h>

#include <thread>

#include "RunQueue.h"
#include "tests/support/TestWebSocketServer.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/services/BeastWebSocketFactory.h"
#include "engine/services/RecordingWebSocketFactory.h"

namespace {

using engine::WebSocket;
using State = WebSocket::State;
using Mode = TestWebSocketServer::Mode;
using namespace std::chrono_literals;

// Gives the words that the expected event strings use after "error:". The switch has no default,
// so a compiler that checks enum switches can point out a new code; a value outside the listed
// ones still ends at "unknown".
const char* name(WebSocket::ErrorCode code) {
  switch (code) {
    case WebSocket::ErrorCode::Timeout:
      return "timeout";
    case WebSocket::ErrorCode::ConnectionFailure:
      return "connection failure";
    case WebSocket::ErrorCode::MessageTooBig:
      return "too big";
    case WebSocket::ErrorCode::Unknown:
      break;
  }
  return "unknown";
}

// Records every notification with the ready state seen inside it; can react to one by closing
// or destroying the socket it owns, as the table session does.
struct Recorder : WebSocket::Delegate {
  // What note() does to the socket once the event is written down.
  enum class Reaction { None, Close, Destroy };

  void onOpen(WebSocket* socket) override { note(socket, "open"); }
  void onMessage(WebSocket* socket, const WebSocket::Data& data) override {
    // The length is passed explicitly because a payload may hold zero bytes, which would otherwise
    // cut the recorded text short.
    note(socket, std::string(data.isBinary ? "binary:" : "text:") + std::string(data.bytes, data.len));
  }
  void onClose(WebSocket* socket) override { note(socket, "close"); }
  void onError(WebSocket* socket, WebSocket::ErrorCode code) override {
    note(socket, std::string("error:") + name(code));
  }

  // Records first and reacts last. Both reactions can invalidate the socket, and close() comes
  // back into this method before it returns, so the event and its state must already be stored or
  // the order of the list would be wrong.
  void note(WebSocket* socket, const std::string& event) {
    EXPECT_EQ(socket, owned.get());
    EXPECT_EQ(std::this_thread::get_id(), mainThread);
    events.push_back(event);
    states.push_back(socket->getReadyState());
    // "error:timeout" gives "error". "close" has no colon, so find() returns npos and substr()
    // takes the whole string.
    const std::string kind = event.substr(0, event.find(':'));
    const auto reaction = kind == "close" ? onCloseDo : kind == "error" ? onErrorDo : Reaction::None;
    // With onErrorDo set to Close and onCloseDo to Destroy, this call re-enters note() with
    // "close" and the socket is gone when it returns. What follows may therefore read only the
    // local reaction, not the socket.
    if (reaction == Reaction::Close) socket->close();
    if (reaction == Reaction::Destroy) owned.reset();
  }

  // Assigning a fresh Recorder also destroys the socket held here, which is how the table-driven
  // tests start each case clean.
  std::unique_ptr<WebSocket> owned;
  std::vector<std::string> events;
  // Runs parallel to events: states[i] is the ready state seen inside events[i].
  std::vector<State> states;
  Reaction onCloseDo = Reaction::None;
  Reaction onErrorDo = Reaction::None;
  // The thread that constructs the recorder counts as the main thread, so it has to be built on
  // the one that pumps the queue.
  std::thread::id mainThread = std::this_thread::get_id();
};

class BeastWebSocketTest : public ::testing::Test {
 protected:
  // The timeout is short so that the silent-server cases end quickly, yet waits meant to outlast
  // it must stay above 300 ms. The cap is tested from both sides: 4096 bytes are delivered, 4097
  // end in "too big".
  static engine::BeastWebSocketFactory::Options options() {
    engine::BeastWebSocketFactory::Options options;
    options.connectTimeout = 300ms;
    options.maxMessageBytes = 4096;
    return options;
  }

  void connect(const std::string& url) {
    recorder_.owned = factory_.create();
    recorder_.owned->init(recorder_, url);
  }
  // Waits for at least this many events, not exactly this many, so callers compare the full list
  // afterwards.
  bool waitForEvents(size_t count) {
    return runQueueUntil(queue_, [&] { return recorder_.events.size() >= count; });
  }
  // ASSERT macros return only from the function they stand in, so a failure here is recorded but
  // does not by itself end the calling test.
  void connectAndOpen(TestWebSocketServer& server) {
    connect(server.url());
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_EQ(recorder_.events, std::vector<std::string>{"open"});
    // The client may report open before the server has counted the connection. Without this wait,
    // a following sendToAll() or dropAll() could find nobody to act on.
    ASSERT_TRUE(server.waitUntil([&] { return server.openConnections() == 1; }));
  }
  // Runs the queue a while to show that no further notification comes.
  void expectNoMoreEvents() {
    const size_t before = recorder_.events.size();
    drainQueue(queue_, 150ms);
    EXPECT_EQ(recorder_.events.size(), before);
  }

  // Declaration order matters: the factory is built with the queue, and destruction runs in
  // reverse, so the recorder and its socket go first and the queue goes last.
  engine::MainThreadQueue queue_;
  engine::BeastWebSocketFactory factory_{queue_, options()};
  Recorder recorder_;
};

TEST_F(BeastWebSocketTest, SendsOneBinaryMessageAndReceivesEveryPayloadKindOnTheMainThread) {
  TestWebSocketServer server;
  connect(server.url("/teenpatti/42?name=A%20B&avatar=guy_1.jpg"));
  // The queue has not been pumped since init(), so no notification can have changed anything the
  // test sees yet.
  EXPECT_EQ(recorder_.owned->getReadyState(), State::Connecting);
  EXPECT_FALSE(recorder_.owned->send("too early"));
  ASSERT_TRUE(waitForEvents(1));
  EXPECT_EQ(recorder_.states[0], State::Open);
  // The escaped query must reach the server byte for byte: %20 is neither decoded nor escaped a
  // second time.
  EXPECT_EQ(server.targets(), std::vector<std::string>{"/teenpatti/42?name=A%20B&avatar=guy_1.jpg"});

  // The explicit 4 keeps the zero byte and the \xff after it; built from the literal alone, the
  // string would end after two bytes.
  const std::string packet("\x08\x01\x00\xff", 4);
  EXPECT_TRUE(recorder_.owned->send(packet));
  EXPECT_TRUE(recorder_.owned->send(std::string()));
  // Two messages, not three: the send refused while connecting must not have been kept and
  // delivered after the open.
  ASSERT_TRUE(server.waitUntil([&] { return server.received().size() == 2; }));
  EXPECT_EQ(server.received()[0].bytes, packet);
  EXPECT_TRUE(server.received()[0].isBinary);
  EXPECT_EQ(server.received()[1].bytes, "");
  EXPECT_TRUE(server.received()[1].isBinary);

  server.sendToAll(packet, true);
  server.sendToAll("", true);
  server.sendToAll("hello", false);
  server.sendToAll(std::string(4096, 'm'), true);  // exactly at the cap
  // Five events are the open plus the four messages sent above.
  ASSERT_TRUE(waitForEvents(5));
  EXPECT_EQ(recorder_.events[1], "binary:" + packet);
  EXPECT_EQ(recorder_.events[2], "binary:");
  EXPECT_EQ(recorder_.events[3], "text:hello");
  EXPECT_EQ(recorder_.events[4], "binary:" + std::string(4096, 'm'));
}

TEST_F(BeastWebSocketTest, CloseReportsCloseBeforeItReturnsAndOnlyOnce) {
  TestWebSocketServer server;
  connectAndOpen(server);
  // The queue is not pumped between this send and close(), so the message cannot be delivered in
  // time and must not turn up afterwards.
  server.sendToAll("in flight", true);
  recorder_.owned->close();
  // Checked without pumping the queue, which shows that close() calls the delegate itself before
  // returning.
  EXPECT_EQ(recorder_.events, (std::vector<std::string>{"open", "close"}));
  EXPECT_EQ(recorder_.states.back(), State::Closed);
  EXPECT_FALSE(recorder_.owned->send("after close"));
  // Closing a closed socket must be harmless and silent.
  recorder_.owned->close();
  expectNoMoreEvents();
  EXPECT_EQ(recorder_.events.size(), 2u);
  // The server saw a proper closing handshake.
  EXPECT_TRUE(server.waitUntil([&] { return server.cleanClosesByClient() == 1; }));
}

TEST_F(BeastWebSocketTest, TheDelegateMayDestroyTheSocketInsideCloseOrError) {
  struct Case {
    const char* name;
    Recorder::Reaction onClose, onError;
    // Takes the recorder as well as the server because the first case ends the connection from the
    // client's side.
    std::function<void(TestWebSocketServer&, Recorder&)> end;
    std::vector<std::string> expected;
  };
  // The last case nests: the error handler calls close(), which reports "close", and that handler
  // destroys the socket while both calls are still on the stack. The third case destroys it inside
  // the error, so there the "close" that would normally follow must not come.
  const std::vector<Case> cases = {
      {"inside close()",
       Recorder::Reaction::Destroy,
       Recorder::Reaction::None,
       [](TestWebSocketServer&, Recorder& r) { r.owned->close(); },
       {"open", "close"}},
      {"inside a close from the server",
       Recorder::Reaction::Destroy,
       Recorder::Reaction::None,
       [](TestWebSocketServer& s, Recorder&) { s.closeAll(); },
       {"open", "close"}},
      {"inside an error while open",
       Recorder::Reaction::None,
       Recorder::Reaction::Destroy,
       [](TestWebSocketServer& s, Recorder&) { s.dropAll(); },
       {"open", "error:connection failure"}},
      {"close() inside an error while open",
       Recorder::Reaction::Destroy,
       Recorder::Reaction::Close,
       [](TestWebSocketServer& s, Recorder&) { s.dropAll(); },
       {"open", "error:connection failure", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWebSocketServer server;
    // The reactions are set after this assignment because it puts them back to None.
    recorder_ = Recorder{};
    recorder_.onCloseDo = c.onClose;
    recorder_.onErrorDo = c.onError;
    connectAndOpen(server);
    c.end(server, recorder_);
    ASSERT_TRUE(waitForEvents(c.expected.size()));
    EXPECT_FALSE(recorder_.owned);
    // Work still queued for the destroyed socket must not reach the recorder.
    expectNoMoreEvents();
    EXPECT_EQ(recorder_.events, c.expected);
  }
}

TEST_F(BeastWebSocketTest, AFailedConnectIsOneErrorSeenWhileConnectingWithNoCloseAfter) {
  struct Case {
    const char* name;
    Mode mode;
    const char* error;
  };
  const Case cases[] = {
      {"silent after the TCP accept", Mode::SilentAfterTcpAccept, "error:timeout"},
      {"upgrade refused", Mode::RejectUpgrade, "error:connection failure"},
  };
  for (const Case& c : cases) {
    // Each failure runs twice, once with the socket kept and once with it destroyed inside the
    // error.
    for (const auto reaction : {Recorder::Reaction::None, Recorder::Reaction::Destroy}) {
      SCOPED_TRACE(c.name);
      TestWebSocketServer server(c.mode);
      recorder_ = Recorder{};
      recorder_.onErrorDo = reaction;
      connect(server.url());
      ASSERT_TRUE(waitForEvents(1));
      expectNoMoreEvents();
      EXPECT_EQ(recorder_.events, std::vector<std::string>{c.error});
      // Inside the error the socket still reads Connecting, which tells the delegate that it never
      // opened. Only afterwards does it read Closed, and with no "close" event.
      EXPECT_EQ(recorder_.states[0], State::Connecting);
      // Empty in the Destroy run, where there is no socket left to ask.
      if (recorder_.owned) {
        EXPECT_EQ(recorder_.owned->getReadyState(), State::Closed);
      }
    }
  }
}

TEST_F(BeastWebSocketTest, UnreachableOrUnusableAddressesFailLaterAsAFailedConnect) {
  // Starts a server only to learn a port, then lets it go out of scope, so that nothing of ours
  // listens there any more. stoi() stops at the first character that is not a digit, so anything
  // after the port is ignored.
  const unsigned short closed = [] {
    TestWebSocketServer server;
    return static_cast<unsigned short>(std::stoi(server.url("").substr(std::string("ws://127.0.0.1:").size())));
  }();
  // The first address is well formed but nobody answers. The others cannot be used at all: a wrong
  // scheme, a user name and a space in the path.
  for (const std::string& url : {"ws://127.0.0.1:" + std::to_string(closed) + "/t", std::string("http://x/"),
                                 std::string("ws://user@host/"), std::string("ws://host/a b")}) {
    SCOPED_TRACE(url);
    recorder_ = Recorder{};
    recorder_.owned = factory_.create();
    const bool usable = recorder_.owned->init(recorder_, url);
    // Only the first address contains the closed port, so only there may init() return true. The
    // others return false and yet still report their error through the queue.
    EXPECT_EQ(usable, url.find(':' + std::to_string(closed)) != std::string::npos);
    EXPECT_TRUE(recorder_.events.empty());  // never from inside init
    ASSERT_TRUE(waitForEvents(1));
    expectNoMoreEvents();
    EXPECT_EQ(recorder_.events, std::vector<std::string>{"error:connection failure"});
    EXPECT_EQ(recorder_.states[0], State::Connecting);
  }
}

// The server accepts the TCP connection and never answers the upgrade, so the close lands in the
// middle of the handshake. The timeout that would have ended it must then stay silent.
TEST_F(BeastWebSocketTest, CloseWhileConnectingIsTheOnlyReport) {
  TestWebSocketServer server(Mode::SilentAfterTcpAccept);
  connect(server.url());
  recorder_.owned->close();
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"close"});
  drainQueue(queue_, 500ms);  // past the handshake timeout
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"close"});
}

TEST_F(BeastWebSocketTest, TheServerEndingTheConnectionIsReportedOnce) {
  struct Case {
    const char* name;
    std::function<void(TestWebSocketServer&)> end;
    std::vector<std::string> expected;
  };
  // A close frame is an orderly end and gives only "close". A lost connection or a message one
  // byte over the 4096 cap gives the error first and then "close".
  const std::vector<Case> cases = {
      {"close frame", [](TestWebSocketServer& s) { s.closeAll(); }, {"open", "close"}},
      {"dropped connection",
       [](TestWebSocketServer& s) { s.dropAll(); },
       {"open", "error:connection failure", "close"}},
      {"message over the cap",
       [](TestWebSocketServer& s) { s.sendToAll(std::string(4097, 'x'), true); },
       {"open", "error:too big", "close"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestWebSocketServer server;
    recorder_ = Recorder{};
    connectAndOpen(server);
    c.end(server);
    ASSERT_TRUE(waitForEvents(c.expected.size()));
    expectNoMoreEvents();
    EXPECT_EQ(recorder_.events, c.expected);
    ASSERT_EQ(recorder_.states.size(), c.expected.size());
    // Three events mean an error came between open and close. The exact state there is left open,
    // but it must differ from the Connecting that marks a failed connect.
    if (c.expected.size() == 3) {
      EXPECT_NE(recorder_.states[1], State::Connecting);
    }
    EXPECT_EQ(recorder_.states.back(), State::Closed);
    EXPECT_EQ(recorder_.owned->getReadyState(), State::Closed);
    EXPECT_FALSE(recorder_.owned->send("x"));
  }
}

TEST_F(BeastWebSocketTest, ASocketDestroyedWithoutCloseReportsNothingMore) {
  TestWebSocketServer server;
  connectAndOpen(server);
  // Sent but not pumped, so the message may be under way when the socket is destroyed.
  server.sendToAll("late", true);
  recorder_.owned.reset();
  expectNoMoreEvents();
  EXPECT_EQ(recorder_.events, std::vector<std::string>{"open"});
  // Destroying the socket must also end the connection, not just silence the delegate.
  EXPECT_TRUE(server.waitUntil([&] { return server.openConnections() == 0; }));
}

// The double shares the contract with the real client; a test can play the server through it.
TEST(RecordingWebSocket, PlaysTheServerWithTheSameCloseContract) {
  engine::MainThreadQueue queue;
  engine::RecordingWebSocketFactory factory(queue);
  Recorder recorder;
  recorder.owned = factory.create();
  recorder.owned->init(recorder, "ws://tables.local:9000/teenpatti/7?name=x");
  // The recorder owns the socket, so this pointer must not be used after the second runPending(),
  // in which the recorder destroys it.
  auto* socket = factory.latest();
  ASSERT_NE(socket, nullptr);
  EXPECT_EQ(socket->url(), "ws://tables.local:9000/teenpatti/7?name=x");
  socket->acceptConnection();
  socket->receive("");
  queue.runPending();
  EXPECT_TRUE(recorder.owned->send("bet"));
  EXPECT_EQ(socket->sent(), std::vector<std::string>{"bet"});

  socket->failWith(WebSocket::ErrorCode::Unknown);
  socket->closeFromPeer();  // arrives after the error's own close: ignored
  // Set after the failure was requested but before the queue runs, and it still takes effect,
  // because the notifications are delivered by runPending() and not by failWith().
  recorder.onCloseDo = Recorder::Reaction::Destroy;
  queue.runPending();
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"open", "binary:", "error:unknown", "close"}));
  EXPECT_EQ(recorder.states[2], State::Closing);
  // A destroyed socket leaves the factory's list, while createdCount() still remembers it.
  EXPECT_TRUE(factory.sockets().empty());
  EXPECT_EQ(factory.createdCount(), 1u);
}

}  // namespace
