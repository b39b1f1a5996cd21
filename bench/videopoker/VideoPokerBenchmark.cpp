// Resolves the paytable of a variant for every one of the 2,598,960 five-card hands of its deck,
// single-threaded: once from each hand's counts (what the game does), and once rule by rule for
// comparison.
#include <benchmark/benchmark.h>

#include <array>
#include <optional>
#include <string>

#include "com/quorvinlabs/messages.pb.h"
#include "engine/base/AutoreleasePool.h"
#include "tests/Classes/videopoker/VideoPokerTestSupport.h"
#include "videopoker/VideoPokerHand.h"
#include "videopoker/VideoPokerHandCounts.h"
#include "videopoker/VideoPokerVariant.h"

namespace {

// Reads and parses the asset on each call, so the benchmarks call it before their timed loop. An
// empty result makes them skip with an error.
std::optional<VideoPokerVariant> variantOfTheFile(int type) {
  return VideoPokerVariant::parse(videopoker_test::readAsset(VideoPokerVariant::kFileName),
                                  static_cast<com::quorvinlabs::VideoPokerGameType>(type));
}

// Adds up what the variant pays for the result index that `resolve` gives each hand. The index may
// be -1 for no result, and win() is called with that too. Being a template, it calls each lambda
// directly rather than through a std::function.
template <typename Resolve>
int64_t payEveryHand(const VideoPokerVariant& variant, const CardList& cards, Resolve&& resolve) {
  int64_t paid = 0;
  videopoker_test::forEachFiveCards(cards,
                                    [&](const std::array<Card*, 5>& hand) { paid += variant.win(1, resolve(hand)); });
  return paid;
}

// 52 * 51 * 50 * 49 * 48 / 120 hands, kept as a double so that the division in reportPaid() is not
// an integer one.
constexpr double kHands = 2'598'960;

void reportPaid(benchmark::State& state, const VideoPokerVariant& variant, int64_t paid) {
  state.SetLabel(variant.getName());
  // This flag multiplies the count by the iterations before dividing by the time, so kHands stands
  // for one pass.
  state.counters["hands/s"] = benchmark::Counter(kHands, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["paid/hand"] = static_cast<double>(paid) / kHands;
}

void BM_ResolveEveryHand(benchmark::State& state) {
  // Declared first and so destroyed last: what is autoreleased during the run lives until the
  // function returns.
  engine::AutoreleasePool pool;
  const auto variant = variantOfTheFile(static_cast<int>(state.range(0)));
  if (!variant) return state.SkipWithError("the variant does not load");
  Deck* deck = variant->createDeck();
  int64_t paid = 0;
  for (auto _ : state) {
    // Assigned, not added: reportPaid() expects the total of a single pass.
    paid = payEveryHand(*variant, deck->getCards(), [&](const std::array<Card*, 5>& hand) {
      return VideoPokerHandCounts(hand).resultIndex(variant->getResults());
    });
    benchmark::DoNotOptimize(paid);
  }
  reportPaid(state, *variant, paid);
}
BENCHMARK(BM_ResolveEveryHand)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_ResolveEveryHandRuleByRule(benchmark::State& state) {
  engine::AutoreleasePool pool;
  const auto variant = variantOfTheFile(static_cast<int>(state.range(0)));
  if (!variant) return state.SkipWithError("the variant does not load");
  Deck* deck = variant->createDeck();
  int64_t paid = 0;
  for (auto _ : state) {
    paid = payEveryHand(*variant, deck->getCards(), [&](const std::array<Card*, 5>& cards) {
      // Frees what each hand autoreleases at the end of its call. In the outer pool it would pile
      // up over 2,598,960 hands.
      engine::AutoreleasePool handPool;
      VideoPokerHand* hand = VideoPokerHand::create();
      for (Card* card : cards) hand->addCard(card);
      const auto& results = variant->getResults();
      // Walks from the last result to the first, so a hand that fits several gets the highest
      // index: one that fits 1 and 4 returns 4.
      for (int i = static_cast<int>(results.size()) - 1; i >= 0; --i) {
        if (hand->isType(static_cast<VideoPokerHandType>(results[static_cast<size_t>(i)]))) return i;
      }
      return -1;
    });
    benchmark::DoNotOptimize(paid);
  }
  reportPaid(state, *variant, paid);
}
// Argument 0 is also in the range of BM_ResolveEveryHand, so paid/hand of the two methods can be
// compared for that variant.
BENCHMARK(BM_ResolveEveryHandRuleByRule)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
