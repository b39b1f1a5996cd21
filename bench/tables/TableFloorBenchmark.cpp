// A casino floor on loopback: quorvin-server in a child process (so that its memory can be read
// on its own), 1,000 scripted clients at 200 tables of five, each sending a chat line twice a
// second for five seconds. Measured: the time from a client's send to the line's arrival at each
// of the table's four other clients (p50, p99, max), the lines lost, and the server's resident
// memory per connected player.
#include "HighCardGame.h"
#include "server/base/ServerLog.h"
#include "tests/support/TableHarness.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

using namespace quorvin::server;
using namespace quorvin::server::tables;
using namespace quorvin::server::tables::testing;
using com::quorvinlabs::ControlPacket;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 1000;
constexpr int kActionsPerClient = 10;
constexpr auto kActionGap = std::chrono::microseconds(500);  // 2,000 actions a second across the floor

int64_t nowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

int64_t residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6));
  }
  return 0;
}

// The server, in a child: it reports its port on `report` and runs until `hold` reaches its end.
[[noreturn]] void serveTables(int report, int hold, const std::filesystem::path& dir) {
  setServerLogSink([](std::string_view) {});
  ServerConfig config;
  config.dataDir = (dir / "data").string();
  config.assetsDir = QUORVIN_BENCH_SERVER_ASSETS;
  config.packsDir = (dir / "packs").string();
  config.threads = 4;
  config.maxConnectionsPerAddress = 2 * kClients;  // the whole floor comes from loopback
  config.tables.threads = 4;
  config.tables.roundStartDelay = 1e6;  // the floor chats; the dealer's rounds are the packet benchmark's
  config.tableGames = GameCatalog();
  config.tableGames.add(highCardGame());
  auto server = Server::create(config);
  uint16_t port = server && server->start() ? server->port() : 0;
  if (write(report, &port, sizeof port) != sizeof port) _exit(1);
  char byte;
  while (read(hold, &byte, 1) > 0) {
  }
  server.reset();
  _exit(0);
}

struct Player {
  int64_t userId = 0;
  std::string secret;
  std::string url;
  std::unique_ptr<TableClient> client;
};

void BM_CasinoFloor(benchmark::State& state) {
  const auto dir = std::filesystem::temp_directory_path() / ("quorvin-floor-" + std::to_string(getpid()));
  std::filesystem::remove_all(dir);
  int report[2], hold[2];
  if (pipe(report) != 0 || pipe(hold) != 0) return state.SkipWithError("no pipes");
  const pid_t child = fork();
  if (child == 0) {
    close(report[0]);
    close(hold[1]);
    serveTables(report[1], hold[0], dir);
  }
  close(report[1]);
  close(hold[0]);
  uint16_t port = 0;
  if (read(report[0], &port, sizeof port) != sizeof port || port == 0) {
    close(hold[1]);
    waitpid(child, nullptr, 0);
    return state.SkipWithError("the server did not start");
  }

  boost::asio::io_context io;
  auto work = boost::asio::make_work_guard(io);
  std::vector<std::thread> network;
  for (int i = 0; i < 4; ++i) network.emplace_back([&io] { io.run(); });

  std::mutex latencyMutex;
  std::vector<int64_t> latencies;
  latencies.reserve(kClients * kActionsPerClient * 4);
  std::atomic<int64_t> delivered{0};
  std::vector<Player> players(kClients);
  bool ready = true;
  for (auto _ : state) {
    // Accounts, seats and connections.
    for (Player& player : players) {
      auto login = httpRequest(port, "/users/guest2", "store=play&p=Linux&l=en&w=1024&h=768&dpi=96&v=10&app=slots");
      rapidjson::Document json;
      json.Parse(login.body.c_str());
      if (!json.IsObject() || !json.HasMember("userid")) {
        ready = false;
        break;
      }
      player.userId = json["userid"].GetInt64();
      player.secret = json["secret"].GetString();
      auto found = httpRequest(port, "/master/findtable?game=teenpatti&version=10&boot=100&uid=" +
                                         std::to_string(player.userId) + "&secret=" + player.secret);
      json.Parse(found.body.c_str());
      if (!json.IsObject() || !json.HasMember("url")) {
        ready = false;
        break;
      }
      player.url = json["url"].GetString();
    }
    const int64_t before = residentKiB(child);
    for (Player& player : players) {
      if (!ready) break;
      player.client = std::make_unique<TableClient>(io);
      const std::string own = std::to_string(player.userId);
      player.client->onPacket([&, own](const MessagePacket& packet) {
        if (!packet.has_control() || packet.control().command() != ControlPacket::CHAT) return;
        const std::string& line = packet.control().message();
        const size_t space = line.find(' ');
        if (space == std::string::npos || line.compare(0, space, own) == 0) return;  // our own line
        const int64_t latency = nowNanos() - std::stoll(line.substr(space + 1));
        delivered.fetch_add(1);
        std::lock_guard lock(latencyMutex);
        latencies.push_back(latency);
      });
      if (player.client->connect(TableHarness::joinUrl(player.url, player.userId, "Player")) != 101) ready = false;
    }
    if (!ready) break;
    // Let every seating packet land before measuring memory.
    const auto settle = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < settle) std::this_thread::yield();
    const int64_t after = residentKiB(child);

    // The floor: every client acts in turn, paced.
    auto next = Clock::now();
    for (int round = 0; round < kActionsPerClient; ++round) {
      for (Player& player : players) {
        MessagePacket chat;
        chat.mutable_control()->set_command(ControlPacket::CHAT);
        chat.mutable_control()->set_message(std::to_string(player.userId) + " " + std::to_string(nowNanos()));
        player.client->send(chat);
        next += kActionGap;
        std::this_thread::sleep_until(next);
      }
    }
    const int64_t expected = int64_t{kClients} * kActionsPerClient * 4;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (delivered.load() < expected && Clock::now() < deadline) std::this_thread::yield();

    std::lock_guard lock(latencyMutex);
    std::sort(latencies.begin(), latencies.end());
    auto percentile = [&](double p) {
      return latencies.empty() ? 0.0 : latencies[static_cast<size_t>(p * (latencies.size() - 1))] / 1e6;
    };
    state.counters["p50_ms"] = percentile(0.5);
    state.counters["p99_ms"] = percentile(0.99);
    state.counters["max_ms"] = percentile(1.0);
    state.counters["lost"] = static_cast<double>(expected - delivered.load());
    state.counters["KiB_per_player"] = static_cast<double>(after - before) / kClients;
    state.counters["tables"] = kClients / kSeats;
  }
  if (!ready) state.SkipWithError("the floor could not be seated");
  for (Player& player : players) player.client.reset();
  work.reset();
  io.stop();
  for (auto& thread : network) thread.join();
  close(hold[1]);
  waitpid(child, nullptr, 0);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CasinoFloor)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
