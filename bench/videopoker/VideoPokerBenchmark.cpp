// Resolves the paytable of a variant for every one of the 2,598,960 five-card hands of its deck,
// single-threaded: once from each hand's counts (what the game does), and once rule by rule for
// comparison.
#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "com/quorvinlabs/messages.pb.h"
#include "engine/base/AutoreleasePool.h"
#include "videopoker/VideoPokerHand.h"
#include "videopoker/VideoPokerHandCounts.h"
#include "videopoker/VideoPokerVariant.h"

namespace {

std::optional<VideoPokerVariant> variantOfTheFile(int type) {
  std::ifstream in(std::string(QUORVIN_ASSETS_DIR) + "/" + VideoPokerVariant::kFileName);
  std::ostringstream text;
  text << in.rdbuf();
  return VideoPokerVariant::parse(text.str(), static_cast<com::quorvinlabs::VideoPokerGameType>(type));
}

template <typename Resolve>
int64_t payEveryHand(const VideoPokerVariant& variant, const CardList& cards, Resolve&& resolve) {
  int64_t paid = 0;
  const size_t n = cards.size();
  std::array<Card*, 5> hand{};
  for (size_t a = 0; a < n; ++a) {
    hand[0] = cards[a];
    for (size_t b = a + 1; b < n; ++b) {
      hand[1] = cards[b];
      for (size_t c = b + 1; c < n; ++c) {
        hand[2] = cards[c];
        for (size_t d = c + 1; d < n; ++d) {
          hand[3] = cards[d];
          for (size_t e = d + 1; e < n; ++e) {
            hand[4] = cards[e];
            paid += variant.win(1, resolve(hand));
          }
        }
      }
    }
  }
  return paid;
}

constexpr double kHands = 2'598'960;

void reportPaid(benchmark::State& state, const VideoPokerVariant& variant, int64_t paid) {
  state.SetLabel(variant.getName());
  state.counters["hands/s"] = benchmark::Counter(kHands, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["paid/hand"] = static_cast<double>(paid) / kHands;
}

void BM_ResolveEveryHand(benchmark::State& state) {
  engine::AutoreleasePool pool;
  const auto variant = variantOfTheFile(static_cast<int>(state.range(0)));
  if (!variant) return state.SkipWithError("the variant does not load");
  Deck* deck = variant->createDeck();
  int64_t paid = 0;
  for (auto _ : state) {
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
      engine::AutoreleasePool handPool;
      VideoPokerHand* hand = VideoPokerHand::create();
      for (Card* card : cards) hand->addCard(card);
      const auto& results = variant->getResults();
      for (int i = static_cast<int>(results.size()) - 1; i >= 0; --i) {
        if (hand->isType(static_cast<VideoPokerHandType>(results[static_cast<size_t>(i)]))) return i;
      }
      return -1;
    });
    benchmark::DoNotOptimize(paid);
  }
  reportPaid(state, *variant, paid);
}
BENCHMARK(BM_ResolveEveryHandRuleByRule)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
