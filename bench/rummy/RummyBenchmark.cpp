// Judging 13-card declarations and finding the best arrangement of 14-card hands that hold two wild
// cards, over 100,000 random hands each, three passes. The time is the mean per hand; the counter
// "worst_us" is the slowest single hand, which is what a turn must stay under.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>

#include "server/tables/rummy/RummyArranger.h"
#include "tests/server/rummy/RummyTestSupport.h"

namespace {

constexpr int kHands = 100000;

struct Deal {
  RummyCards hand;
  int wildRank;
};

// Hands of `size` cards with exactly `wilds` wild cards (printed jokers or the wild rank).
std::vector<Deal> deals(int size, int wilds, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<Deal> all;
  while (static_cast<int>(all.size()) < kHands) {
    int wildRank = 1 + static_cast<int>(random() % 13);
    RummyJudge judge(wildRank);
    RummyCards hand = rummy_test::randomHand(random, size);
    if (std::count_if(hand.begin(), hand.end(), [&](RummyCard c) { return judge.isWild(c); }) == wilds)
      all.push_back({hand, wildRank});
  }
  return all;
}

// One iteration is one hand, the hands taken in turn. A hand's time is the fastest of its three
// passes, so that a pre-empted thread on a shared machine does not pass for a slow hand; the work
// per hand is the same every pass.
constexpr int kPasses = 3;

template <typename Work>
void timeEachHand(benchmark::State& state, const std::vector<Deal>& all, Work work) {
  std::vector<double> fastest(all.size(), 1e30);
  size_t next = 0;
  for (auto _ : state) {
    size_t i = next++ % all.size();
    auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(work(i));
    double took = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    fastest[i] = std::min(fastest[i], took);
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["worst_us"] = *std::max_element(fastest.begin(), fastest.end());
}

void BM_JudgeDeclaration(benchmark::State& state) {
  static const std::vector<Deal> all = deals(13, 2, 1);
  // The dealt hand cut into four groups, as a player might declare it.
  std::vector<RummyGroups> declared;
  for (const Deal& deal : all)
    declared.push_back(
        {RummyCards(deal.hand.begin(), deal.hand.begin() + 3), RummyCards(deal.hand.begin() + 3, deal.hand.begin() + 6),
         RummyCards(deal.hand.begin() + 6, deal.hand.begin() + 9), RummyCards(deal.hand.begin() + 9, deal.hand.end())});
  timeEachHand(state, all, [&](size_t i) { return RummyJudge(all[i].wildRank).judge(declared[i]).points; });
}
BENCHMARK(BM_JudgeDeclaration)->Unit(benchmark::kMicrosecond)->Iterations(kHands* kPasses);

void BM_BestArrangement14CardsTwoWild(benchmark::State& state) {
  static const std::vector<Deal> all = deals(14, 2, 2);
  timeEachHand(state, all, [&](size_t i) {
    RummyJudge judge(all[i].wildRank);
    return RummyArranger(judge).best(all[i].hand).points;
  });
}
BENCHMARK(BM_BestArrangement14CardsTwoWild)->Unit(benchmark::kMicrosecond)->Iterations(kHands* kPasses);

}  // namespace
