#include <gtest/gtest.h>

#include <rapidjson/document.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/GameServices.h"
#include "core/User.h"
#include "engine/base/Create.h"
#include "engine/base/Log.h"
#include "engine/base/RefPtr.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "engine/services/BeastWebSocketFactory.h"
#include "engine/services/CurlHttpClient.h"
#include "engine/services/HttpRequest.h"
#include "engine/services/HttpResponse.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/SilentAudioEngine.h"
#include "roulette/RRBoard.h"
#include "roulette/RRTable.h"
#include "roulette/RouletteLayer.h"
#include "server/base/ServerLog.h"
#include "server/core/Server.h"
#include "server/tables/roulette/RouletteDealer.h"
#include "tests/support/HeadlessDirector.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using com::quorvinlabs::RoulettePacket;
using engine::Vec2;

// The screen watches what the croupier sends it, as a player would.
class WatchedRouletteLayer : public RouletteLayer {
 public:
  static WatchedRouletteLayer* create(const std::string& url) { return engine::create<WatchedRouletteLayer>(url); }
  using RouletteLayer::init;
  void onPacket(const com::quorvinlabs::MessagePacket& packet) override {
    if (packet.has_roulette() && !packet.has_control()) {
      const RoulettePacket& roulette = packet.roulette();
      if (roulette.command() == RoulettePacket::NEW_ROUND && roulette.state() == RoulettePacket::STATE_BETS) ++rounds;
      if (roulette.command() == RoulettePacket::SPIN) spun = roulette.spin();
      if (roulette.command() == RoulettePacket::RESULTS) {
        for (const auto& result : roulette.result()) {
          if (result.seat() == getMySeat()) settled = result.result();
        }
        resultsSeen = true;
      }
    }
    if (packet.has_control() && packet.control().command() == com::quorvinlabs::ControlPacket::ROUND_OVER) ++roundsOver;
    RouletteLayer::onPacket(packet);
  }
  int rounds = 0;
  int roundsOver = 0;
  int spun = -1;
  int64_t settled = -1;
  bool resultsSeen = false;
};

// quorvin-server in-process with a quick roulette table, and the game on the real HTTP and
// WebSocket clients with a headless Director whose frames follow the wall clock.
class RouletteEndToEndTest : public ::testing::TestWithParam<int> {
 protected:
  RouletteEndToEndTest() : sockets_(director_.director()->getMainThreadQueue()) {
    quorvin::server::ServerConfig config;
    config.dataDir = (serverDir_.path() / "data").string();
    config.assetsDir = QUORVIN_TEST_SERVER_ASSETS;
    config.packsDir = (serverDir_.path() / "packs").string();
    config.threads = 2;
    config.clock = [] { return static_cast<int64_t>(std::time(nullptr)); };
    config.tables.roundStartDelay = 0.5;
    config.tables.botThinkTime = 0.2;
    config.tableGames = quorvin::server::tables::GameCatalog();
    config.tableGames.add(quorvin::server::roulette::RouletteDealer::rules({4, 1, 2, 1}));
    server_ = quorvin::server::Server::create(config);
    EXPECT_TRUE(server_ && server_->start());

    auto* files = engine::FileUtils::getInstance();
    files->setWritablePath(writable_.pathWithSlash());
    files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
    for (const char* sheet : {"roulette/items.plist", "table/items.plist", "menu/items.plist", "avatars/avatars.plist"}) {
      EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet;
    }
    http_ = std::make_unique<engine::CurlHttpClient>(director_.director()->getMainThreadQueue());
    GameServices::Set services;
    services.userDefault = &store_;
    services.http = http_.get();
    services.dialogs = &dialogs_;
    services.device = &device_;
    services.audio = &audio_;
    services.webSockets = &sockets_;
    services.launchLobby = [this] { ++lobbyLaunches_; };
    services.settings.apiHost = baseUrl();
    GameServices::install(std::move(services));
    scene_ = director_.runEmptyScene();
  }
  ~RouletteEndToEndTest() override {
    if (layer_ && layer_->getParent()) layer_->removeFromParent();
    layer_.reset();
    director_.step();
    User::destroyInstance();
    http_.reset();
    GameServices::uninstall();
    if (server_) server_->stop();
  }

  std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(server_ ? server_->port() : 0); }

  // Frames of the time that really passed, until done() holds (at most `seconds`).
  bool playUntil(const std::function<bool()>& done, double seconds = 20) {
    const auto start = std::chrono::steady_clock::now();
    auto last = start;
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(seconds)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      const auto now = std::chrono::steady_clock::now();
      director_.step(std::chrono::duration<float>(now - last).count());
      last = now;
      if (done()) return true;
    }
    return done();
  }

  // The table address the table search gives this player.
  std::string findTable() {
    User* user = User::getInstance();
    engine::RefPtr<engine::HttpRequest> request(new engine::HttpRequest());
    request->release();
    request->setRequestType(engine::HttpRequest::Type::Get);
    request->setUrl(baseUrl() + "/master/findtable?game=roulette&version=10&variant=" +
                    std::to_string(GetParam()) + "&min_bet=100&uid=" +
                    std::to_string(user->getUserId()) + "&secret=" + user->getSecret());
    std::string address;
    bool answered = false;
    request->setResponseCallback([&](engine::HttpClient*, engine::HttpResponse* response) {
      answered = true;
      rapidjson::Document json;
      const std::string body(response->getResponseData().begin(), response->getResponseData().end());
      if (!json.Parse(body.c_str()).HasParseError() && json.IsObject() && json.HasMember("url") && json["url"].IsString()) {
        address = json["url"].GetString();
      }
    });
    http_->sendImmediate(request.get());
    playUntil([&] { return answered; }, 10);
    return address;
  }

  engine::testing::HeadlessDirector director_;
  engine::testing::TemporaryDirectory serverDir_;
  engine::testing::TemporaryDirectory writable_;
  std::unique_ptr<quorvin::server::Server> server_;
  engine::MemoryUserDefault store_;
  std::unique_ptr<engine::CurlHttpClient> http_;
  engine::BeastWebSocketFactory sockets_;
  engine::RecordingDialogs dialogs_;
  engine::RecordingDevice device_;
  engine::SilentAudioEngine audio_;
  engine::Scene* scene_ = nullptr;
  engine::RefPtr<WatchedRouletteLayer> layer_;
  int lobbyLaunches_ = 0;
};

// A guest sits down at a table of each wheel with bots, bets by tapping the board, and the round
// runs from NEW_ROUND to ROUND_OVER: the wallet moves by exactly the stakes and what the croupier
// paid.
TEST_P(RouletteEndToEndTest, ARoundAgainstTheCroupierAndBotsMovesTheWalletByTheSettlement) {
  const auto variant = GetParam() == 0 ? roulette::Variant::American : roulette::Variant::European;
  User* user = User::getInstance();
  user->loginAsGuest();
  ASSERT_TRUE(playUntil([&] { return user->isLoggedIn(); }, 10));
  const std::string table = findTable();
  ASSERT_FALSE(table.empty());

  layer_ = WatchedRouletteLayer::create(table);
  ASSERT_TRUE(layer_);
  scene_->addChild(layer_.get());
  ASSERT_TRUE(playUntil([&] { return layer_->rounds > 0 && layer_->getMySeat() >= 0; }));
  ASSERT_NE(layer_->getTable(), nullptr);
  EXPECT_EQ(static_cast<int>(layer_->getTable()->getBoard()->getSpots().size()), roulette::SpotTable::of(variant).size());
  playUntil([] { return false; }, 1.1);  // the board slides into view

  const uint64_t before = user->getCoins();
  RRBoard* board = layer_->getTable()->getBoard();
  for (int spot : {17, roulette::SpotTable::kRed, 40}) {
    director_.tap(board->convertToWorldSpace(board->getSpot(spot)->getOrigin()));
  }
  EXPECT_EQ(board->getTotalPlacedBet(), 300);
  EXPECT_EQ(user->getCoins(), before - 300);

  ASSERT_TRUE(playUntil([&] { return layer_->resultsSeen; }));
  const int number = layer_->spun;
  ASSERT_GE(number, 0);
  std::vector<uint64_t> stakes(roulette::SpotTable::kMaxSpots);
  stakes[17] = stakes[roulette::SpotTable::kRed] = stakes[40] = 100;
  const int64_t expected = roulette::SpotTable::of(variant).winnings(stakes, number);
  EXPECT_EQ(layer_->settled, expected) << "spin " << number;
  ASSERT_TRUE(playUntil([&] { return layer_->roundsOver > 0; }));
  EXPECT_EQ(user->getCoins(), before - 300 + static_cast<uint64_t>(expected));
  EXPECT_EQ(layer_->getChipsOnTable(), 0);
  EXPECT_TRUE(dialogs_.shown.empty());

  // The next round opens betting again.
  ASSERT_TRUE(playUntil([&] { return layer_->rounds > 1; }));
  EXPECT_TRUE(layer_->getTable()->isAllowPlacingBets());
}

INSTANTIATE_TEST_SUITE_P(Wheels, RouletteEndToEndTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "American" : "European"; });

}  // namespace
