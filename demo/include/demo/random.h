// The demo's one pseudo-random generator.
#pragma once

#include <cstdint>

namespace demo {

// Seeds the generator from the machine's time of day.
void Randomize();
void SetRandomSeed(std::uint32_t seed);
std::uint32_t RandomSeed();
// A uniform integer in [0, n); 0 when n is 0.
std::uint32_t Random(std::uint32_t n);
// A uniform real in [0, 1).
double RandomReal();

}  // namespace demo
