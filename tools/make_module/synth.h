// Building blocks for synthesised samples: band-limited oscillators, noise,
// filters and the conversion to 8-bit sample data.
#pragma once

#include <cstdint>
#include <vector>

namespace modmaker {

inline constexpr double kPi = 3.14159265358979323846;

// A sawtooth of the given phase (in cycles) from its first harmonics, each
// harmonic n weighted by 1/n and by a low-pass of the given cutoff (in
// harmonics; 0 means none).
double Saw(double phase, int harmonics, double cutoff = 0);
double Sine(double phase);

// Deterministic white noise in [-1, 1).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed) {}
  double Next();

 private:
  std::uint32_t state_;
};

// One-pole low-pass; coefficient from the cutoff frequency and sample rate.
class LowPass {
 public:
  LowPass(double cutoff_hz, double rate_hz);
  double Step(double x);

 private:
  double a_;
  double y_ = 0;
};

// Peak-normalises the wave to the given fraction of full scale and rounds it
// to 8-bit signed samples, padded to an even length. The first two bytes
// are silent, as ProTracker idles a finished one-shot sample on them.
std::vector<std::int8_t> ToSampleData(const std::vector<double>& wave, double peak = 0.98);

}  // namespace modmaker
