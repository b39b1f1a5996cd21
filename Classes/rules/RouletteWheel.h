#pragma once

#include <span>

// The roulette numbers and wheels that the client and the table server read alike. Numbers are 0
// to 36, and 37 for 00 (American wheels only).
namespace roulette {

// The values are those of the wire enum RouletteGametype.
enum class Variant : int { American = 0, European = 1 };

inline constexpr int kDoubleZero = 37;

// 38 American, 37 European.
int pocketCount(Variant variant);
// The numbers in wheel order, position 0 (the zero) first.
std::span<const int> wheelOrder(Variant variant);
// n's position in the wheel order; -1 when n is not on that wheel.
int positionOf(int n, Variant variant);
bool isOnWheel(int n, Variant variant);

// Colours follow from the wheel order: European odd positions and American even positions are red,
// the others black; 0 and 00 are neither, nor is a number that is not on the wheel.
bool isRed(int n, Variant variant);
bool isBlack(int n, Variant variant);

// 0 for the zero; otherwise the position counted the other way round the wheel (pockets minus the
// position); -1 when n is not on the wheel.
int reverseIndexOf(int n, Variant variant);

}  // namespace roulette
