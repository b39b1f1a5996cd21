// Settings flush latency, HTTP round trips and WebSocket throughput, all on loopback.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/base/MainThreadQueue.h"
#include "engine/base/RefPtr.h"
#include "engine/services/BeastWebSocketFactory.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/SqliteUserDefault.h"
#include "tests/engine/services/network/TempDirectory.h"
#include "tests/support/TestHttpServer.h"
#include "tests/support/TestWebSocketServer.h"

namespace {

// Runs the main-thread queue until done() holds, yielding between turns so that the latency
// measured is the client's, not a polling interval's.
bool spinQueueUntil(engine::MainThreadQueue& queue, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    // The queue runs before done() is asked, so a callback already waiting is seen on the first
    // turn. After ten seconds without success the caller gets false and reports the error itself.
    queue.runPending();
    if (done()) return true;
    std::this_thread::yield();
  }
  return false;
}

// One flush after changing range(0) keys, on a store that already holds 200 keys.
void BM_SettingsFlush(benchmark::State& state) {
  // Declared before the store, so the store is destroyed first and the folder outlasts it.
  TempDirectory dir;
  auto store = engine::SqliteUserDefault::open(dir.file("settings.db"));
  for (int key = 0; key < 200; ++key) store->setDoubleForKey("key" + std::to_string(key), key);
  store->flush();
  const int changed = static_cast<int>(state.range(0));
  double value = 0;
  for (auto _ : state) {
    // The value differs from the one the previous iteration wrote, so a flush is not handed the
    // same data twice running. The keys lie within the 200 already stored, so the store does not
    // grow during the run.
    value += 1;
    for (int key = 0; key < changed; ++key) store->setDoubleForKey("key" + std::to_string(key), value);
    if (!store->flush()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_SettingsFlush)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

// One request and its answer on the main thread, range(0) = 1 through the queue, 0 immediate.
void BM_HttpRoundTrip(benchmark::State& state) {
  TestHttpServer server([](const TestHttpServer::Request&) { return TestHttpServer::Reply::respond(200, "{}"); });
  engine::MainThreadQueue queue;
  engine::CurlHttpClient client(queue);
  const bool queued = state.range(0) == 1;
  for (auto _ : state) {
    bool answered = false;
    auto* request = new engine::HttpRequest;
    request->setUrl(server.url("/users/sync"));
    request->setRequestType(engine::HttpRequest::Type::Post);
    request->setRequestData("userid=1&secret=x&txn_id=0");
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse*) { answered = true; });
    if (queued) {
      client.send(request);
    } else {
      client.sendImmediate(request);
    }
    request->release();
    // Both ways of sending end in this same wait, so the two results can be compared directly.
    if (!spinQueueUntil(queue, [&] { return answered; })) state.SkipWithError("no answer");
  }
}
BENCHMARK(BM_HttpRoundTrip)->ArgName("queued")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The fields are plain, not atomic: the callbacks are expected on the thread that runs the queue,
// which is also the one that reads them. Closing and errors are ignored, so a broken connection
// shows up only as a wait that runs out.
struct CountingDelegate : engine::WebSocket::Delegate {
  void onOpen(engine::WebSocket*) override { open = true; }
  void onMessage(engine::WebSocket*, const engine::WebSocket::Data&) override { ++messages; }
  void onClose(engine::WebSocket*) override {}
  void onError(engine::WebSocket*, engine::WebSocket::ErrorCode) override {}
  bool open = false;
  size_t messages = 0;
};

// One iteration is a whole batch, so the reported time is for 1,000 messages, while the items rate
// is per message.
constexpr size_t kBatch = 1000;
const std::string kPacket(120, 'p');  // about the size of a table packet

// Batches of kBatch 120-byte binary messages, client to server.
void BM_WebSocketClientToServer(benchmark::State& state) {
  TestWebSocketServer server;
  engine::MainThreadQueue queue;
  engine::BeastWebSocketFactory factory(queue);
  // Declared before the socket that calls it, as are the queue and the factory, so the socket is
  // destroyed before any of them.
  CountingDelegate delegate;
  auto socket = factory.create();
  socket->init(delegate, server.url());
  if (!spinQueueUntil(queue, [&] { return delegate.open; })) return state.SkipWithError("no connection");
  // A running total, because the server's count is not reset between batches: the third iteration
  // waits for 3,000.
  size_t expected = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < kBatch; ++i) socket->send(kPacket);
    expected += kBatch;
    // The clock stops when the server has received the batch, not when send() returns, so messages
    // still buffered in the client are paid for.
    if (!server.waitUntil([&] { return server.receivedCount() >= expected; })) state.SkipWithError("lost messages");
  }
  state.SetItemsProcessed(static_cast<int64_t>(expected));
  socket->close();
}
BENCHMARK(BM_WebSocketClientToServer)->Unit(benchmark::kMillisecond)->UseRealTime();

// Batches of kBatch 120-byte binary messages, server to client, counted on the main thread.
void BM_WebSocketServerToClient(benchmark::State& state) {
  TestWebSocketServer server;
  engine::MainThreadQueue queue;
  engine::BeastWebSocketFactory factory(queue);
  CountingDelegate delegate;
  auto socket = factory.create();
  socket->init(delegate, server.url());
  // Both ends have to see the connection. The client may be open before the server has counted it,
  // and a batch sent to all at that moment could miss it.
  if (!spinQueueUntil(queue, [&] { return delegate.open; }) ||
      !server.waitUntil([&] { return server.openConnections() == 1; }))
    return state.SkipWithError("no connection");
  size_t expected = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < kBatch; ++i) server.sendToAll(kPacket, true);
    expected += kBatch;
    // Messages are counted while this loop runs the queue, so the time includes handing each one
    // over to the main thread.
    if (!spinQueueUntil(queue, [&] { return delegate.messages >= expected; })) state.SkipWithError("lost messages");
  }
  state.SetItemsProcessed(static_cast<int64_t>(expected));
  socket->close();
}
BENCHMARK(BM_WebSocketServerToClient)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
