#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "bench/support/OffscreenFrame.h"
#include "engine/resources/FileUtils.h"
#include "engine/resources/SpriteFrameCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "roulette/RRBoard.h"
#include "server/tables/roulette/BetBook.h"

namespace {

using quorvin::server::roulette::BetBook;

// Settling a round: five players who each sent 200 spot bets (a spot's bet replaces the one before,
// as the clients send them), paid on a drawn number.
void settleRound(benchmark::State& state) {
  BetBook book(roulette::Variant::American);
  std::mt19937 random(11);
  std::uniform_int_distribution<int> spot(0, book.spots().removeSpot() - 1);
  std::uniform_int_distribution<int> chips(1, 20);
  for (int seat = 0; seat < 5; ++seat) {
    for (int i = 0; i < 200; ++i) book.place(seat, spot(random), static_cast<uint64_t>(chips(random)) * 100, 1'000'000'000, 100);
  }
  int number = 0;
  int64_t paid = 0;
  for (auto _ : state) {
    for (int seat = 0; seat < 5; ++seat) paid += book.winnings(seat, number);
    number = (number + 1) % 38;
    benchmark::DoNotOptimize(paid);
  }
}
BENCHMARK(settleRound)->Unit(benchmark::kNanosecond);

// Taking a round's 5 x 200 spot bets into the book, each checked against the table and the balance.
void takeBets(benchmark::State& state) {
  BetBook book(roulette::Variant::European);
  std::mt19937 random(5);
  std::uniform_int_distribution<int> spot(-2, book.spots().size());
  for (auto _ : state) {
    book.clearAll();
    for (int seat = 0; seat < 5; ++seat) {
      for (int i = 0; i < 200; ++i) benchmark::DoNotOptimize(book.place(seat, spot(random), 100, 100'000, 100));
    }
  }
}
BENCHMARK(takeBets)->Unit(benchmark::kMicrosecond);

// One whole frame of the board with 150 chips (100 of the player's with their amounts, 50 other
// players' markers) at 1024 x 768 on the offscreen context, drawn and waited for.
void boardFrame(benchmark::State& state) {
  const auto frame = OffscreenFrame::start(state);
  if (!frame) return;
  engine::Director* director = engine::Director::getInstance();
  auto* files = engine::FileUtils::getInstance();
  files->addSearchPath(files->getDefaultResourceRootPath() + "../assetgen/stage");
  if (!engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("roulette/items.plist")) {
    state.SkipWithError("the roulette pack is not built");
    director->reset();
    return;
  }
  engine::Scene* scene = engine::Scene::create();
  RRBoard* board = RRBoard::create(com::quorvinlabs::ROULETTE_AMERICAN);
  board->setPosition(72, 190);
  scene->addChild(board);
  for (int spot = 0; spot < 100; ++spot) board->placeMyBet(spot, 100 + spot * 50, false);
  for (int spot = 100; spot < 150; ++spot) board->placeOtherBet(spot, 100);
  board->highlightSpot(38);
  director->runWithScene(scene);
  frame->step();
  for (auto _ : state) frame->step();
  frame->report(state);
  director->reset();
}
BENCHMARK(boardFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
