#pragma once

#include <array>

// The 13 fixed paylines: the row (0 bottom, 1 middle, 2 top) each line takes on reels 0..4. The
// evaluation, the payline overlay and the paytable share this table.
namespace SlotPaylines {

constexpr int kReels = 5;
constexpr int kRows = 3;
constexpr int kLines = 13;

constexpr std::array<std::array<int, kReels>, kLines> kRowsOfLine = {{
    {1, 1, 1, 1, 1},
    {2, 2, 2, 2, 2},
    {0, 0, 0, 0, 0},
    {2, 1, 0, 1, 2},
    {0, 1, 2, 1, 0},
    {1, 2, 2, 2, 1},
    {1, 0, 0, 0, 1},
    {2, 2, 1, 0, 0},
    {0, 0, 1, 2, 2},
    {0, 2, 2, 2, 0},
    {2, 0, 0, 0, 2},
    {0, 2, 0, 2, 0},
    {2, 0, 2, 0, 2},
}};

}  // namespace SlotPaylines
