#pragma once

#include <cstdint>
#include <random>

namespace engine {

// The process's shared Mersenne Twister. It starts from a random seed; tests and replays fix it
// with seedRandomEngine. Main thread only. The C library's srand48/lrand48 are separate.
std::mt19937& randomEngine();
void seedRandomEngine(uint32_t seed);

// A whole number uniformly drawn from [low, high], both ends included.
int randomInt(int low, int high);

}  // namespace engine
