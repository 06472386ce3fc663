/*
 * Generates pseudo-random numbers from one seed shared by all callers; each draw advances it by a
 * multiply and add modulo 2^32, so equal seeds give equal sequences.
 */
#include "demo/random.h"

#include "platform/machine.h"

namespace demo {
namespace {

std::uint32_t seed = 0;
constexpr std::uint32_t kMultiplier = 0x08088405u;
constexpr double kRange = 0x1p32;  // the seed's 2^32 values

std::uint32_t Next() {
  seed = seed * kMultiplier + 1u;
  return seed;
}

}  // namespace

void Randomize() {
  const machine::TimeOfDay t = machine::GetTimeOfDay();
  const auto low = static_cast<std::uint32_t>((t.seconds << 8) | t.hundredths);
  const auto high = static_cast<std::uint32_t>((t.hours << 8) | t.minutes);
  seed = (high << 16) | low;
}

void SetRandomSeed(std::uint32_t value) { seed = value; }
std::uint32_t RandomSeed() { return seed; }

// Scales by taking the high half of the 64-bit product, giving 0 to n - 1: a seed of 0x80000000
// with n = 10 yields 5. Zero gives 0 but still advances the seed.
std::uint32_t Random(std::uint32_t n) {
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(Next()) * n) >> 32);
}

double RandomReal() { return static_cast<double>(Next()) / kRange; }

}  // namespace demo
