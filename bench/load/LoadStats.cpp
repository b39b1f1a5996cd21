/*
 * Collects action latencies by game, in nanoseconds, and reduces them to percentiles in
 * milliseconds. One mutex guards the samples, so players can add while a report is made.
 */
#include "bench/load/LoadStats.h"

#include <algorithm>

namespace quorvin::load {

const char* gameName(Game game) {
  switch (game) {
    case Game::Teenpatti:
      return "teenpatti";
    case Game::Rummy:
      return "rummy";
    case Game::Roulette:
      return "roulette";
  }
  return "";
}

namespace {

LoadStats::Percentiles percentilesOf(std::vector<int64_t> samples) {
  LoadStats::Percentiles out;
  out.samples = samples.size();
  if (samples.empty()) return out;
  std::sort(samples.begin(), samples.end());
  // Takes the lower neighbour without interpolating: of 10 samples p50 is index 4 (from 4.5) and
  // p99 index 8 (from 8.91).
  auto at = [&](double p) { return samples[static_cast<size_t>(p * static_cast<double>(samples.size() - 1))] / 1e6; };
  out.p50 = at(0.5);
  out.p99 = at(0.99);
  out.max = at(1.0);
  return out;
}

}  // namespace

void LoadStats::latency(Game game, int64_t nanos) {
  std::lock_guard lock(mutex_);
  latencies_[static_cast<size_t>(game)].push_back(nanos);
}

LoadStats::Percentiles LoadStats::percentiles(Game game) const {
  std::lock_guard lock(mutex_);
  return percentilesOf(latencies_[static_cast<size_t>(game)]);
}

LoadStats::Percentiles LoadStats::percentilesOfAll() const {
  std::vector<int64_t> all;
  {
    // The lock covers only the copying; sorting happens after it, without holding up players.
    std::lock_guard lock(mutex_);
    for (const auto& samples : latencies_) all.insert(all.end(), samples.begin(), samples.end());
  }
  return percentilesOf(std::move(all));
}

}  // namespace quorvin::load
