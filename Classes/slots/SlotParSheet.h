#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "slots/SlotMachine.h"

// The par sheet of a machine at 13 lines, in total bets per paid spin, under the outcome model of
// the reels: each reel at rest shows three distinct copies of its strip drawn uniformly, reels
// independent (the visible window of a strip whose hidden part was freshly shuffled).
class SlotParSheet {
 public:
  struct Exact {
    double lineReturn = 0;      // line wins of one paid spin
    double bonusReturn = 0;     // the bonus round of one paid spin
    double freeSpinReturn = 0;  // everything the free spins it leads to return (retriggers included)
    double total = 0;
    double freeSpinsPerSpin = 0;  // expected free spins won by one spin
    double freeSpinTrigger = 0;   // P(3+ scatters)
    double bonusTrigger = 0;      // P(3+ reels with a bonus symbol)
    double bonusMultiplier = 0;   // expected prize of the bonus round, in total bets
    // From the exact distribution of a spin (SlotSpinDistribution):
    double hitFrequency = 0;  // spins that win anything (a line pay, free spins or the bonus)
    // Spins (free ones alike) whose line win exceeds 5 x total bet: NaN until bigWinFrequency().
    double bigWinFrequency = NAN;
    double volatility = 0;  // standard deviation of a paid spin's whole return, in bets
    double jointTotal = 0;  // the return again, from the distribution (equals total)
  };
  struct Simulated {
    uint64_t spins = 0;
    double total = 0, lineReturn = 0, bonusReturn = 0, freeSpinReturn = 0;
    double confidence95 = 0;     // half-width of the 95 % interval of `total`
    double hitFrequency = 0;     // paid spins that win anything (a line, free spins or the bonus)
    double bigWinFrequency = 0;  // spins (free ones included) whose line win exceeds 5 x total bet
    double freeSpinTrigger = 0, bonusTrigger = 0;
    double volatility = 0;  // standard deviation of a paid spin's whole return, in bets
  };

  // `distribution`: also the figures of the joint law of a spin (hit frequency, volatility), which
  // take a second rather than microseconds.
  static Exact exact(const SlotMachine& machine, bool distribution = true);
  // `spins` paid spins drawn from the model and evaluated by SlotLines::computeResults.
  static Simulated simulate(const SlotMachine& machine, uint64_t spins, uint32_t seed);
  // P(a spin's line win > 5 x total bet), exact; seconds (the law of the whole line win).
  static double bigWinFrequency(const SlotMachine& machine);
  // The expected prize of the bonus round named by the machine's bonus symbol, in total bets.
  static double bonusMultiplier(const SlotMachine& machine);
  // The figures that need the joint distribution of a spin's lines, scatters and bonus.
  static void joint(const SlotMachine& machine, Exact& exact);
  static std::string format(const std::string& name, const SlotMachine& machine, const Exact& exact,
                            const Simulated* simulated);
};
