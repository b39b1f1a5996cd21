#pragma once

#include <cstdint>

#include "slots/SlotMachine.h"

// Exact figures of one spin at 13 lines under the reels' outcome model (each reel shows three
// distinct copies of its strip drawn uniformly, reels independent), computed reel by reel over the
// walks of the paylines rather than over grids: a walk is ended or alive with its paying symbol,
// and a reel's three cells matter only through the rows the alive walks take on it and its scatter
// and bonus counts. W is the line win in line bets, N the free spins won, b the bonus trigger.
class SlotSpinDistribution {
 public:
  struct Moments {
    double w = 0, w2 = 0;   // E[W], E[W^2]
    double wn = 0, wb = 0;  // E[W N], E[W b]
    double n = 0, n2 = 0;   // E[N], E[N^2]
    double nb = 0, b = 0;   // E[N b], P(b)
  };

  // Moments from the joint law of every pair of lines and of each line with the scatters and
  // bonus reels. Zero when a reel holds fewer than three copies.
  static Moments moments(const SlotMachine& machine);
  // P(W > 0 or N > 0 or b): the walks go forward until each state is decided.
  static double hitFrequency(const SlotMachine& machine);
  // P(W > threshold), W in line bets (a big win is W > 5 x 13): the walks go forward keeping each
  // line's status only until its run is decided. NaN when a multiplier is negative or the
  // threshold is outside 0..254.
  static double bigWinFrequency(const SlotMachine& machine, int64_t threshold);
};
