/*
 * Runs a crowd of scripted players against a server on loopback and judges the outcome. run()
 * starts the network threads on io_, seats the players in parallel, lets them play while the
 * server's memory is sampled, drains them, and then reconciles accounts and prints the verdict.
 * The players share stats_ and report into it from the network threads. The order matters:
 * wallets, chat counters and tails are read only after those threads are joined, because until
 * then the players' handlers may still change them. A failed seating skips the playing but still
 * goes through draining, reconciling and the summary.
 */
#include "bench/load/LoadRun.h"

#include "bench/load/Reconciler.h"
#include "bench/load/RoulettePlayer.h"
#include "bench/load/RummyPlayer.h"
#include "bench/load/TeenpattiPlayer.h"

#include <boost/asio/executor_work_guard.hpp>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace quorvin::load {

namespace {

using Clock = std::chrono::steady_clock;

// All of these run the same io_; the timers and posted work of one player stay in sequence on his
// strand, so more threads do not make them overlap.
constexpr int kNetworkThreads = 4;
// join() blocks on several HTTP requests in a row, so seating has threads of its own and does not
// hold up the network threads.
constexpr int kJoinThreads = 8;
constexpr auto kSampleEvery = std::chrono::seconds(10);
constexpr auto kRoundsSettle = std::chrono::seconds(15);
constexpr double kFlatAfter = 60;  // seconds: the memory counts as warmed up from here

// Every player its own loopback source address: 127.1.0.1, 127.1.0.2, ...
boost::asio::ip::address sourceOf(int index) {
  return boost::asio::ip::address_v4(0x7F010000u + static_cast<uint32_t>(index) + 1);
}

// The base that seatingOf() adds a table's k to. The switch covers the three games, so the 1 after
// it only gives the function a value on its last path.
int64_t defaultStake(Game game) {
  switch (game) {
    case Game::Teenpatti:
      return 100;
    case Game::Rummy:
      return 10;
    case Game::Roulette:
      return 100;
  }
  return 1;
}

void printPercentiles(const char* name, const LoadStats::Percentiles& p) {
  std::printf("  %-10s %8zu samples   p50 %7.3f ms   p99 %7.3f ms   max %8.3f ms\n", name, p.samples, p.p50, p.p99,
              p.max);
}

}  // namespace

LoadRun::LoadRun(Options options) : options_(std::move(options)) {}

LoadRun::~LoadRun() = default;

// Table t plays game t mod 3; the k-th table of a game has its own stake (the game's usual one plus
// k), so that the table search seats each player exactly where the run puts him. Teen Patti runs
// through its eight variants and roulette its two wheels; Rummy plays for points.
Seating LoadRun::seatingOf(int table) const {
  // Table 7 is 7 mod 3 = 1, Rummy, with k = 7 / 3 = 2: its stake is 10 + 2 = 12 and its minimum 80
  // * 12 = 960 chips.
  const Game game = kGames[static_cast<size_t>(table) % kGames.size()];
  const int k = table / static_cast<int>(kGames.size());
  Seating seating{game, 0, defaultStake(game) + k, 0};
  // The games' minimum balances: 80 points' worth at Rummy, the stake at the others.
  seating.minimumChips = game == Game::Rummy ? 80 * seating.stake : seating.stake;
  // Variants repeat but stakes do not: tables 3 and 27 (k = 1 and 9) both play variant 1, at
  // stakes of 101 and 109.
  if (game == Game::Teenpatti) seating.variant = k % 8;
  if (game == Game::Roulette) seating.variant = k % 2;
  return seating;
}

std::unique_ptr<Player> LoadRun::makePlayer(int index) {
  // Players are dealt round the tables in turn. With 1000 clients and 200 tables, players 7, 207,
  // 407, 607 and 807 share table 7.
  const int table = index % options_.tables;
  const Seating seating = seatingOf(table);
  // The same options give a player the same seed again. Runs with neighbouring seeds share none as
  // long as there are fewer than 1000003 clients: seed 1 starts at 1000003, seed 2 at 2000006.
  const uint64_t seed = options_.seed * 1000003u + static_cast<uint64_t>(index);
  switch (seating.game) {
    case Game::Teenpatti:
      return std::make_unique<TeenpattiPlayer>(io_, stats_, seating, sourceOf(index), seed, options_.thinkSeconds);
    case Game::Rummy:
      return std::make_unique<RummyPlayer>(io_, stats_, seating, sourceOf(index), seed, options_.thinkSeconds);
    case Game::Roulette: {
      // The first player of a roulette table creates its board and the later ones share it. The
      // map has no lock; makePlayer() must stay on the one thread that fills players_ before the
      // joiners start.
      auto& board = boards_[table];
      if (!board) board = std::make_shared<RouletteBoard>();
      return std::make_unique<RoulettePlayer>(io_, stats_, seating, sourceOf(index), seed, options_.thinkSeconds,
                                              board);
    }
  }
  return nullptr;
}

bool LoadRun::seatEveryone() {
  // The vector gets its full size and all its players before a joiner starts, so the threads only
  // read it and no element moves under them.
  players_.resize(static_cast<size_t>(options_.clients));
  for (int i = 0; i < options_.clients; ++i) players_[static_cast<size_t>(i)] = makePlayer(i);
  std::atomic<int> next{0};
  std::atomic<int> failed{0};
  std::mutex printMutex;
  std::vector<std::thread> joiners;
  for (int t = 0; t < kJoinThreads; ++t) {
    joiners.emplace_back([&] {
      // fetch_add hands each index to exactly one joiner; a thread ends when it draws an index
      // past the last player.
      for (int i; (i = next.fetch_add(1)) < options_.clients;) {
        Player& player = *players_[static_cast<size_t>(i)];
        const std::string error = player.join(options_.port, options_.topUp);
        if (!error.empty()) {
          failed.fetch_add(1);
          std::lock_guard lock(printMutex);
          std::fprintf(stderr, "quorvin-load: player %d could not sit down: %s\n", i, error.c_str());
          continue;
        }
        // Play starts as soon as this player sits, while others are still being seated. A player
        // whose join() failed never gets here.
        player.play(options_.chatSeconds);
      }
    });
  }
  for (auto& joiner : joiners) joiner.join();
  std::set<std::string> tables;
  for (const auto& player : players_) tables.insert(player->tableKey());
  std::printf("seated %d players at %zu tables (%d failed)\n", options_.clients - failed.load(), tables.size(),
              failed.load());
  // Distinct keys show whether the table search followed the plan: too few means that planned
  // tables were merged, too many that one was split. With fewer clients than tables only that many
  // can fill, so 50 clients for 200 tables must give 50 keys.
  return failed.load() == 0 && static_cast<int>(tables.size()) == std::min(options_.tables, options_.clients);
}

void LoadRun::playFor(double seconds) {
  const auto start = Clock::now();
  const auto end = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // The first sample is taken at once. Wake-up times are counted from the start, so printing and
  // sampling add no drift: a 25 s run samples at 0, 10 and 20 s and then sleeps out the last 5.
  for (auto next = start; next < end; next += kSampleEvery) {
    std::this_thread::sleep_until(std::min(next, end));
    const double at = std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t kib = residentKiB();
    // residentKiB() answers 0 when it has no figure; such a value must not enter memory_, where it
    // would distort the growth.
    if (kib > 0) memory_.push_back({at, kib});
    const auto p = stats_.percentilesOfAll();
    std::printf("%5.0f s  RSS %7lld KiB  actions %lld  p99 %.3f ms  rounds %lld  dropped %lld\n", at,
                static_cast<long long>(kib), static_cast<long long>(stats_.actions.load()), p.p99,
                static_cast<long long>(stats_.rounds.load()), static_cast<long long>(stats_.dropped.load()));
    std::fflush(stdout);
  }
  std::this_thread::sleep_until(end);
}

void LoadRun::drainEveryone() {
  const auto limit = std::chrono::milliseconds(static_cast<int64_t>(options_.drainSeconds * 1000));
  // drain() only posts to the player's strand and returns, so the limits of all players start at
  // nearly the same moment.
  for (auto& player : players_) player->drain(limit);
  const auto start = Clock::now();
  // Ten seconds beyond the players' own limit leave time for the connections to close: with a
  // drainSeconds of 180 the wait ends after 190 s at the latest.
  const auto deadline = start + limit + std::chrono::seconds(10);
  for (auto report = start + kSampleEvery; Clock::now() < deadline;) {
    const auto seated = std::count_if(players_.begin(), players_.end(), [](const auto& p) { return !p->gone(); });
    if (seated == 0) break;
    if (Clock::now() >= report) {
      std::printf("draining: %zd players wait for the end of their round\n", static_cast<ssize_t>(seated));
      std::fflush(stdout);
      report += kSampleEvery;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

// The tail of every sender's numbered lines: a player who stayed to the end heard the last line of
// every table-mate who did (the lines stop when the drain starts, before anyone leaves).
int64_t LoadRun::chatTailsMissing() const {
  std::map<std::string, const Player*> byUser;
  for (const auto& player : players_) byUser[std::to_string(player->wallet().userId)] = player.get();
  int64_t missing = 0;
  for (const auto& player : players_) {
    if (!player->stayedToTheEnd()) continue;
    for (const auto& [sender, last] : player->chatHeard()) {
      auto found = byUser.find(sender);
      // Gaps before the last line heard were already counted by onChat(), so only the tail is
      // added: a sender who reached 120, last heard at 118, adds 2.
      if (found != byUser.end() && found->second->stayedToTheEnd()) missing += found->second->chatSent() - last;
    }
  }
  return missing;
}

int64_t LoadRun::residentKiB() const {
  if (options_.serverPid <= 0) return 0;
  std::ifstream status("/proc/" + std::to_string(options_.serverPid) + "/status");
  for (std::string line; std::getline(status, line);) {
    // The 6 skips "VmRSS:"; strtoll then passes over the blanks and stops at the unit. If the
    // process is gone the file does not open, the loop never runs and the result is 0.
    if (line.rfind("VmRSS:", 0) == 0) return std::strtoll(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

// Flat: the mean of the last minute's samples is within the limit of the first sample after the
// warm-up. Runs shorter than two minutes are not judged.
bool LoadRun::memoryFlat() const {
  auto warm = std::find_if(memory_.begin(), memory_.end(), [](const Sample& s) { return s.seconds >= kFlatAfter; });
  // It is the last sample that counts, not the run's length: a 130 s run is sampled at 120 s and
  // judged, while a 120 s run ends with the sample at 110 s and is not.
  if (warm == memory_.end() || memory_.back().seconds < 2 * kFlatAfter) {
    std::printf("memory: not judged (the run is shorter than %.0f s or was not sampled)\n", 2 * kFlatAfter);
    return true;
  }
  // The last sample lies inside this window itself, so count is at least 1 when the mean is taken.
  const double lastMinute = memory_.back().seconds - kFlatAfter;
  double sum = 0;
  int count = 0;
  int64_t peak = 0;
  for (auto s = warm; s != memory_.end(); ++s) {
    peak = std::max(peak, s->kib);
    if (s->seconds >= lastMinute) {
      sum += static_cast<double>(s->kib);
      ++count;
    }
  }
  // A fraction of the warmed-up size: 200000 KiB growing to a mean of 208000 gives 0.04, which
  // passes a limit of 0.05. Shrinking gives a negative value and passes too. The peak is printed
  // but not judged.
  const double growth = (sum / count - static_cast<double>(warm->kib)) / static_cast<double>(warm->kib);
  std::printf("memory: %lld KiB at %.0f s, last minute's mean %.0f KiB (%+.2f %%), peak %lld KiB\n",
              static_cast<long long>(warm->kib), warm->seconds, sum / count, growth * 100,
              static_cast<long long>(peak));
  return growth <= options_.memoryGrowthLimit;
}

bool LoadRun::run() {
  // Without the guard io_.run() would return at once in the new threads, as no player has work
  // queued yet.
  auto work = boost::asio::make_work_guard(io_);
  std::vector<std::thread> network;
  for (int i = 0; i < kNetworkThreads; ++i) network.emplace_back([this] { io_.run(); });

  const bool seated = seatEveryone();
  if (seated) playFor(options_.seconds);
  drainEveryone();
  // Every socket is closed and every timer has run or been cancelled: the threads end by themselves.
  work.reset();
  // An io_context counts as stopped once its run() calls are out of work. If that has not happened
  // within ten seconds, the stop() below ends the threads anyway, so the joins cannot wait on a
  // leftover handler.
  const auto stuck = Clock::now() + std::chrono::seconds(10);
  while (!io_.stopped() && Clock::now() < stuck) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  io_.stop();
  for (auto& thread : network) thread.join();

  // A round that players left goes on without them: give it its results phase to reach the ledger.
  if (stats_.leftMidRound > 0) std::this_thread::sleep_for(kRoundsSettle);
  // Players who never got a table key are left out; whoever got one is reconciled, even if his
  // connection then failed to open.
  std::vector<const Player*> everyone;
  for (const auto& player : players_)
    if (!player->tableKey().empty()) everyone.push_back(player.get());
  // Added before the summary and the criteria are worked out, since both read chatMissing.
  stats_.chatMissing.fetch_add(chatTailsMissing());
  const auto reconciled = Reconciler(options_.port, options_.database).reconcile(everyone);

  std::printf("\nplayers %d at %d tables for %.0f s (think %.2f s)\n", options_.clients, options_.tables,
              options_.seconds, options_.thinkSeconds);
  std::printf("action to broadcast:\n");
  for (Game game : kGames) printPercentiles(gameName(game), stats_.percentiles(game));
  const auto all = stats_.percentilesOfAll();
  printPercentiles("all", all);
  std::printf("moves %lld, unanswered %lld, refused %lld; chat lines sent %lld, received %lld, missing %lld\n",
              static_cast<long long>(stats_.actions.load()), static_cast<long long>(stats_.unanswered.load()),
              static_cast<long long>(stats_.refused.load()), static_cast<long long>(stats_.chatSent.load()),
              static_cast<long long>(stats_.chatReceived.load()), static_cast<long long>(stats_.chatMissing.load()));
  std::printf(
      "rounds seen %lld; dropped %lld, kicked %lld, broke %lld, left mid-round %lld, chip counts differing %lld\n",
      static_cast<long long>(stats_.rounds.load()), static_cast<long long>(stats_.dropped.load()),
      static_cast<long long>(stats_.kicked.load()), static_cast<long long>(stats_.broke.load()),
      static_cast<long long>(stats_.leftMidRound.load()), static_cast<long long>(stats_.chipMismatches.load()));
  const auto moved =
      std::count_if(everyone.begin(), everyone.end(), [](const Player* p) { return p->wallet().net != 0; });
  std::printf("accounts reconciled %zu of %zu (%zd won or lost chips)\n", reconciled.reconciled, reconciled.accounts,
              static_cast<ssize_t>(moved));
  for (size_t i = 0; i < std::min<size_t>(reconciled.failures.size(), 20); ++i)
    std::printf("  %s\n", reconciled.failures[i].c_str());
  const bool flat = memoryFlat();

  struct Criterion {
    const char* name;
    bool held;
  };
  // Running out of chips is in no criterion. A player sent away by the drain's limit does count,
  // against the reconciliation.
  const Criterion criteria[] = {
      {"every player seated", seated},
      {"no lost packet", stats_.unanswered == 0 && stats_.chatMissing == 0 && stats_.dropped == 0},
      {"no move refused", stats_.refused == 0 && stats_.kicked == 0},
      // A limit of 0 leaves the latency to be reported, not judged (the suite's short run).
      {"p99 action to broadcast", all.samples > 0 && (options_.latencyLimitMs <= 0 || all.p99 < options_.latencyLimitMs)},
      {"memory flat", flat},
      {"every account reconciled", reconciled.failures.empty() && reconciled.reconciled == everyone.size() &&
                                       stats_.leftMidRound == 0 && stats_.chipMismatches == 0},
  };
  bool passed = true;
  for (const Criterion& c : criteria) {
    // The loop does not stop at the first failure, so the output lists the outcome of every
    // criterion.
    std::printf("%-26s %s\n", c.name, c.held ? "ok" : "FAILED");
    passed = passed && c.held;
  }
  std::fflush(stdout);
  return passed;
}

}  // namespace quorvin::load
