// Valuing Teen Patti hands: every hand of the deck once, and comparisons of random pairs with
// none, one, two or three wild cards.
#include <benchmark/benchmark.h>

#include <bit>
#include <random>
#include <vector>

#include "server/tables/teenpatti/HandEvaluator.h"

namespace {

using namespace quorvin::server::teenpatti;

// Ascending indices i < j < k give each set of three cards once, whatever its order: n(n-1)(n-2)/6
// hands for a deck of n cards.
std::vector<Hand> allHands() {
  std::vector<Hand> hands;
  for (int i = 0; i < Card::kDeckSize; ++i)
    for (int j = i + 1; j < Card::kDeckSize; ++j)
      for (int k = j + 1; k < Card::kDeckSize; ++k)
        hands.push_back({Card::fromIndex(i), Card::fromIndex(j), Card::fromIndex(k)});
  return hands;
}

void BM_ValueEveryHand(benchmark::State& state) {
  const HandEvaluator evaluator(static_cast<Variant>(state.range(0)), 9);
  const std::vector<Hand> hands = allHands();
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const Hand& h : hands) sum += evaluator.value(h).strength;
    // Uses the sum, so the compiler cannot drop the valuing loop as dead code.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * hands.size()));
}
BENCHMARK(BM_ValueEveryHand)->DenseRange(0, 7)->ArgName("variant");

// 1,000,000 random pairs of hands, each with exactly `wild` wild cards (AK47; classic for none).
void BM_ComparePairs(benchmark::State& state) {
  const int wild = static_cast<int>(state.range(0));
  const HandEvaluator evaluator(wild ? Variant::Ak47 : Variant::Classic);
  std::vector<Hand> pool;
  // Wild cards are counted by the AK47 rules even for `wild` 0, so the classic run also draws only
  // from hands without an AK47 wild card.
  for (const Hand& h : allHands())
    if (std::popcount(HandEvaluator(Variant::Ak47).wildCards(h)) == wild) pool.push_back(h);
  // The fixed seed makes repeated runs time the same pairs.
  std::mt19937 random(7);
  // Both bounds are inclusive, hence size() - 1, which needs a pool that is not empty.
  std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
  constexpr int kPairs = 1000000;
  std::vector<std::pair<const Hand*, const Hand*>> pairs;
  // The pointers stay valid because the pool no longer grows. The two picks are independent, so a
  // pair may share cards or even be the same hand.
  for (int i = 0; i < kPairs; ++i) pairs.emplace_back(&pool[pick(random)], &pool[pick(random)]);
  for (auto _ : state) {
    int wins = 0;
    // A tie adds nothing, as only a strictly greater first hand counts.
    for (const auto& [a, b] : pairs) wins += evaluator.value(*a) > evaluator.value(*b);
    benchmark::DoNotOptimize(wins);
  }
  state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_ComparePairs)->DenseRange(0, 3)->ArgName("wild")->Unit(benchmark::kMillisecond);

}  // namespace
