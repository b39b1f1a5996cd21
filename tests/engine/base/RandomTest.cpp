/*
 * Checks that a seed repeats the shared sequence, that randomInt reaches both bounds, and that
 * drawing from it leaves lrand48 undisturbed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "engine/base/Random.h"

namespace engine {
namespace {

TEST(Random, ASeedFixesTheSharedSequenceAndDrawsIncludeBothEnds) {
  seedRandomEngine(42);
  const auto first = randomEngine()();
  seedRandomEngine(42);
  EXPECT_EQ(randomEngine()(), first);
  seedRandomEngine(5489);  // the standard's default seed: its 10000th draw is fixed
  randomEngine().discard(9999);
  EXPECT_EQ(randomEngine()(), 4123659995u);

  std::set<int> seen;
  // 361 possible values get about 55 draws each, enough to expect every one.
  for (int i = 0; i < 20000; ++i) seen.insert(randomInt(0, 360));
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 360);
  EXPECT_EQ(seen.size(), 361u);
  EXPECT_EQ(randomInt(3, 3), 3);
}

TEST(Random, TheCLibrarysGeneratorIsLeftAlone) {
  srand48(7);
  const long expected = lrand48();
  // Restarts the sequence, so lrand48 gives expected again unless the calls between touch its
  // state.
  srand48(7);
  seedRandomEngine(1);
  (void)randomInt(0, 10);
  EXPECT_EQ(lrand48(), expected);
}

}  // namespace
}  // namespace engine
