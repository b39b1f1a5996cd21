/*
 * Measures what adding one coin to the wallet costs on a SQLite store, on an in-memory store, and
 * with a sync through a local HTTP server. Each benchmark builds a Wallet, which installs the
 * services, then works on the User singleton; the Wallet's destructor takes both down again.
 * Services and User are shared by the whole process, so only one Wallet may exist at a time. Setup
 * and teardown lie outside the timed loops.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "core/GameServices.h"
#include "core/User.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventCustom.h"
#include "engine/runtime/EventListenerCustom.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingHttpClient.h"
#include "engine/services/SqliteUserDefault.h"
#include "server/core/Server.h"
#include "server/base/ServerLog.h"

namespace {

namespace fs = std::filesystem;

fs::path scratchDirectory() {
  std::random_device random;
  // The random number keeps separate runs from sharing a directory.
  fs::path path = fs::temp_directory_path() / ("quorvin-bench-core-" + std::to_string(random()));
  fs::create_directories(path);
  return path;
}

// The services a wallet change touches, on the given settings store.
struct Wallet {
  // The services receive only the addresses of the store and the client, so both must outlive the
  // Wallet.
  explicit Wallet(engine::UserDefault& store, engine::HttpClient& http) {
    GameServices::Set services;
    services.userDefault = &store;
    services.http = &http;
    services.dialogs = &dialogs;
    services.device = &device;
    GameServices::install(std::move(services));
    // The callback keeps `this`, so a Wallet must stay where it was built until its destructor has
    // removed the listener.
    listener = engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        "qv_money_changed", [this](engine::EventCustom*) { ++events; });
  }
  ~Wallet() {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    // The User goes before the services are uninstalled, so it never outlives the services it
    // worked with.
    User::destroyInstance();
    GameServices::uninstall();
  }
  engine::RecordingDialogs dialogs;
  engine::RecordingDevice device;
  engine::EventListenerCustom* listener = nullptr;
  int64_t events = 0;
};

// addCoins on the SQLite store: one durable commit per change, as every win and bet does.
void BM_AddCoinsFlushSqlite(benchmark::State& state) {
  const fs::path dir = scratchDirectory();
  auto store = engine::SqliteUserDefault::open((dir / "settings.sqlite").string());
  engine::RecordingHttpClient http;
  {
    // The inner scope ends the Wallet, and the User with it, before the store is closed; the store
    // in turn is closed before its directory is deleted.
    Wallet wallet(*store, http);
    User* user = User::getInstance();
    for (auto _ : state) user->addCoins(1);
    benchmark::DoNotOptimize(user->getCoins());
    // A total for the whole run, not a figure per iteration.
    state.counters["events"] = static_cast<double>(wallet.events);
  }
  store.reset();
  fs::remove_all(dir);
}
BENCHMARK(BM_AddCoinsFlushSqlite)->Unit(benchmark::kMicrosecond);

// The same on the in-memory store: the wallet's own cost without the disk.
void BM_AddCoinsFlushMemory(benchmark::State& state) {
  engine::MemoryUserDefault store;
  engine::RecordingHttpClient http;
  // Declared last and so destroyed first, while the store and the client still exist.
  Wallet wallet(store, http);
  User* user = User::getInstance();
  for (auto _ : state) user->addCoins(1);
  benchmark::DoNotOptimize(user->getCoins());
}
BENCHMARK(BM_AddCoinsFlushMemory);

// One change, one sync through the real HTTP client to quorvin-server on loopback, and the
// reconciliation of its answer.
void BM_SyncRoundTrip(benchmark::State& state) {
  // Discards the server's log lines, so that writing them does not count in the timing.
  quorvin::server::setServerLogSink([](std::string_view) {});
  const fs::path dir = scratchDirectory();
  quorvin::server::ServerConfig config;
  config.dataDir = (dir / "data").string();
  config.assetsDir = QUORVIN_BENCH_SERVER_ASSETS;
  config.packsDir = (dir / "packs").string();
  config.threads = 2;
  config.clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
  auto server = quorvin::server::Server::create(config);
  if (!server || !server->start()) {
    state.SkipWithError("the server did not start");
    return;
  }
  engine::MainThreadQueue& queue = engine::Director::getInstance()->getMainThreadQueue();
  // Runs the queued main-thread work until the sync has ended or ten seconds have passed. When
  // nothing was pending it yields, giving other threads a chance to run.
  auto pump = [&queue](User* user) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (user->isSyncInFlight() && std::chrono::steady_clock::now() < deadline) {
      if (queue.runPending() == 0) std::this_thread::yield();
    }
  };
  engine::MemoryUserDefault store;
  {
    engine::CurlHttpClient http(queue);
    Wallet wallet(store, http);
    // Installs the same objects again, now with the server's address, which the Wallet's
    // constructor does not set. The port is read after the server has started, and the User is
    // first requested after this.
    GameServices::Set services;
    services.userDefault = &store;
    services.http = &http;
    services.dialogs = &wallet.dialogs;
    services.device = &wallet.device;
    services.settings.apiHost = "http://127.0.0.1:" + std::to_string(server->port());
    GameServices::install(std::move(services));

    User* user = User::getInstance();
    user->loginAsGuest();
    // The login is completed before the timed loop, so its cost is not part of the result.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!user->isLoggedIn() && std::chrono::steady_clock::now() < deadline) queue.runPending();
    if (!user->isLoggedIn()) {
      state.SkipWithError("guest login failed");
    } else {
      for (auto _ : state) {
        user->addCoins(1);
        user->sync();
        // Waiting here makes an iteration cover the answer as well as the request.
        pump(user);
      }
    }
    benchmark::DoNotOptimize(user->getCoins());
  }
  // The HTTP client and the User are gone by now, so the server stops without them, and its
  // directory is deleted only afterwards.
  server->stop();
  fs::remove_all(dir);
  quorvin::server::setServerLogSink({});
}
BENCHMARK(BM_SyncRoundTrip)->Unit(benchmark::kMicrosecond);

}  // namespace
