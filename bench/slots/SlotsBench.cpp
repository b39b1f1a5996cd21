/*
 * Times the slot game's rules and its exact mathematics on the classic machine, with no drawing.
 * The grid benchmarks step through a prepared set of random grids, so that drawing them stays
 * outside the timed loop. The par sheet benchmarks take no input but the machine and repeat the
 * same calculation each iteration. All of them share one machine, loaded on first use.
 */
#include <benchmark/benchmark.h>

#include <random>

#include "engine/base/AutoreleasePool.h"
#include "engine/resources/FileUtils.h"
#include "slots/SlotLines.h"
#include "slots/SlotParSheet.h"
#include "slots/SlotSpinDistribution.h"

namespace {

const SlotMachine& classic() {
  // A function-local static, so the load happens once. The resource root is set first because the
  // load depends on it.
  static const SlotMachine machine = [] {
    engine::FileUtils::getInstance()->setDefaultResourceRootPath(QUORVIN_RESOURCES_DIR);
    return SlotMachine::load("classic");
  }();
  return machine;
}

// 4096 grids drawn from the classic machine's strips.
std::vector<SlotGrid> grids() {
  // The fixed seed gives both grid benchmarks the same grids.
  std::mt19937 rng(1);
  std::array<std::vector<const SymbolMeta*>, 5> strips;
  for (const SymbolMeta* s : classic().getSymbols())
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < s->count(r); ++c) strips[r].push_back(s);
  std::vector<SlotGrid> out(4096);
  for (SlotGrid& g : out)
    for (int r = 0; r < 5; ++r) {
      // Taking the top three of a shuffled strip draws without replacement: a symbol with a count
      // of 1 on a reel shows there at most once. Each strip must hold at least three symbols.
      std::shuffle(strips[r].begin(), strips[r].end(), rng);
      for (int row = 0; row < 3; ++row) g[r][row] = strips[r][row];
    }
  return out;
}

void BM_EvaluateGrid(benchmark::State& state) {
  const std::vector<SlotGrid> all = grids();
  SlotOutcome outcome;
  size_t i = 0;
  for (auto _ : state) {
    // The mask wraps the index because grids() returns 4096, a power of two: 4096 & 4095 is 0.
    // Changing that size means changing the mask here and in BM_ComputeResults.
    SlotLines::evaluate(all[i++ & 4095], 13, classic().getFreeSpins(), outcome);
    benchmark::DoNotOptimize(outcome);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EvaluateGrid);

void BM_ComputeResults(benchmark::State& state) {
  const std::vector<SlotGrid> all = grids();
  engine::AutoreleasePool pool;
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SlotLines::computeResults(all[i & 4095], 13, classic().getFreeSpins()));
    // Empties the pool after each full pass over the grids, so autoreleased results do not pile up
    // for the whole run. The clearing is timed, spread over 4096 calls.
    if ((++i & 4095) == 0) pool.clear();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ComputeResults);

void BM_ParSheetExact(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SlotParSheet::exact(classic(), false));
}
BENCHMARK(BM_ParSheetExact)->Unit(benchmark::kMicrosecond);

// The figures of the joint law of a spin: the moments (every pair of lines) and the hit frequency.
void BM_ParSheetMoments(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SlotSpinDistribution::moments(classic()));
}
BENCHMARK(BM_ParSheetMoments)->Unit(benchmark::kMillisecond);

void BM_ParSheetHitFrequency(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SlotSpinDistribution::hitFrequency(classic()));
}
BENCHMARK(BM_ParSheetHitFrequency)->Unit(benchmark::kMillisecond);

void BM_ParSheetBigWinFrequency(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SlotSpinDistribution::bigWinFrequency(classic(), 65));
}
BENCHMARK(BM_ParSheetBigWinFrequency)->Unit(benchmark::kMillisecond);

// Everything quorvin-slots-report computes exactly for a machine.
void BM_ParSheetWhole(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(SlotParSheet::exact(classic(), true));
}
BENCHMARK(BM_ParSheetWhole)->Unit(benchmark::kMillisecond);

}  // namespace
