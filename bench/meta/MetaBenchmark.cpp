/*
 * Times three pieces of lobby work without a window: opening the cashier, showing a chat group and
 * reading stored chat preferences. The first two build a Screens on the stack, which gives the
 * shared Director a running scene and installs recording services, and which takes all of it down
 * when the benchmark returns. The third works on bytes in memory and needs no scene. Data is
 * prepared ahead of the timed loops, so they hold little besides the measured operation.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

#include "com/quorvinlabs/chat.pb.h"
#include "core/GameServices.h"
#include "core/resource_manager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/resources/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/View.h"
#include "engine/scene/Scene.h"
#include "engine/services/MemoryUserDefault.h"
#include "engine/services/RecordingDevice.h"
#include "engine/services/RecordingDialogs.h"
#include "engine/services/RecordingHttpClient.h"
#include "lobby/CashierLayer.h"
#include "lobby/ChatLayer.h"
#include "lobby/QuorvinPurchases.h"
#include "ui/QVTabPanel.h"

namespace {

// A headless Director with the package's sheets and the services as doubles.
struct Screens {
  Screens() {
    // The process id in the folder name keeps two runs at the same time from sharing files.
    writable = std::filesystem::temp_directory_path() / ("quorvin-bench-meta-" + std::to_string(getpid()));
    std::filesystem::create_directories(writable);
    engine::FileUtils::getInstance()->setWritablePath(writable.string() + "/");
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    director->setView(engine::View::createWithFrameSize("Casino", engine::Size(1024, 768)));
    GameServices::Set services;
    // The set takes plain addresses of this object's members, so a Screens has to stay where it
    // was built for as long as the services are installed.
    services.userDefault = &store;
    services.http = &http;
    services.dialogs = &dialogs;
    services.device = &device;
    GameServices::install(std::move(services));
    resource_manager::setupInitial();
    director->runWithScene(engine::Scene::create());
  }
  ~Screens() {
    // Purchases and scene go first, while the services are still installed. The members behind
    // those services are destroyed only after this body, so no installed pointer outlives its
    // target.
    QuorvinPurchases::purgePurchase();
    engine::Director::getInstance()->reset();
    GameServices::uninstall();
    std::filesystem::remove_all(writable);
  }
  engine::Scene* scene() const { return engine::Director::getInstance()->getRunningScene(); }

  std::filesystem::path writable;
  engine::MemoryUserDefault store;
  engine::RecordingHttpClient http;
  engine::RecordingDialogs dialogs;
  engine::RecordingDevice device;
};

// The cashier built and filled with the fourteen packs, as "qv_buy_chips" opens it.
void BM_CashierOpen(benchmark::State& state) {
  Screens screens;
  std::vector<QuorvinPurchases::Product> products;
  const auto ids = QuorvinPurchases::catalogueIds();
  for (size_t i = 0; i < ids.size(); ++i) {
    // Each pack gets its own price: the first is 1.99, shown as $1.99, and a fourteenth would be
    // 14.99.
    const std::string price = std::to_string(i + 1) + ".99";
    products.push_back({{"productId", ids[i]}, {"productPrice", price}, {"productDisplayPrice", "$" + price}});
  }
  QuorvinPurchases::getInstance()->setProducts(products);
  for (auto _ : state) {
    // The pool closes at the end of every iteration. With the cashier already taken off the scene,
    // its release falls inside the timing and cashiers do not pile up.
    engine::AutoreleasePool pool;
    CashierLayer* cashier = CashierLayer::create();
    screens.scene()->addChild(cashier);
    benchmark::DoNotOptimize(cashier->getProductIds().size());
    cashier->removeFromParent();
  }
}
BENCHMARK(BM_CashierOpen)->Unit(benchmark::kMicrosecond);

// The served phrase book's largest group shown in the message list (a tap on its group).
void BM_ChatShowLargestGroup(benchmark::State& state) {
  Screens screens;
  std::ifstream file(std::string(QUORVIN_BENCH_SERVER_ASSETS) + "/chat/phrases.pb", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ChatLayer* chat = ChatLayer::create();
  screens.scene()->addChild(chat);
  if (!chat->database().ParseFromString(bytes)) {
    state.SkipWithError("no phrase book");
    return;
  }
  chat->indexProto();
  chat->getTabPanel()->selectTab(1);
  int largest = 0;
  // Group 0 is the starting candidate, and the strict comparison keeps the earlier group on a tie:
  // sizes 5, 9, 9 select group 1.
  for (int g = 1; g < chat->numGroups(); ++g) {
    if (chat->numMessages(g) > chat->numMessages(largest)) largest = g;
  }
  for (auto _ : state) {
    engine::AutoreleasePool pool;
    chat->selectGroup(largest);
  }
  state.counters["lines"] = chat->numMessages(largest);
  chat->removeFromParent();
}
BENCHMARK(BM_ChatShowLargestGroup)->Unit(benchmark::kMicrosecond);

// A full preferences file: ten recent lines and the most favourites that are kept.
void BM_ReadChatPreferences(benchmark::State& state) {
  com::quorvinlabs::ChatPreferences full;
  for (int i = 0; i < ChatLayer::kMaxRecent; ++i) full.add_recent()->set_message("Recent line number " + std::to_string(i));
  for (int i = 0; i < ChatLayer::kMaxFavorites; ++i) full.add_favorites()->set_message("Favourite line " + std::to_string(i));
  const std::string bytes = full.SerializeAsString();
  com::quorvinlabs::ChatPreferences read;
  // The target message lives outside the loop, so building and destroying it is not timed.
  for (auto _ : state) benchmark::DoNotOptimize(ChatLayer::readPreferences(bytes, read));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadChatPreferences)->Unit(benchmark::kMicrosecond);

}  // namespace
