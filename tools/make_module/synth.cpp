/*
 * Provides the oscillators, noise and filter that instruments are computed from, and turns the
 * finished wave into signed bytes. Noise and LowPass carry state from call to call, so samples
 * must be drawn in time order.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace modmaker {

double Sine(double phase) { return std::sin(2 * kPi * phase); }

double Saw(double phase, int harmonics, double cutoff) {
  double sum = 0;
  for (int n = 1; n <= harmonics; ++n) {
    double weight = 1.0 / n;
    if (cutoff > 0) weight /= 1 + std::pow(n / cutoff, 4);
    sum += weight * Sine(n * phase);
  }
  return sum;
}

// A xorshift step; a zero seed would stay zero and return -1 for ever.
double Noise::Next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

LowPass::LowPass(double cutoff_hz, double rate_hz)
    : a_(1 - std::exp(-2 * kPi * cutoff_hz / rate_hz)) {}

double LowPass::Step(double x) {
  y_ += a_ * (x - y_);
  return y_;
}

std::vector<std::int8_t> ToSampleData(const std::vector<double>& wave, double peak) {
  double max = 0;
  for (double v : wave) max = std::max(max, std::abs(v));
  // A silent wave gets scale 0, avoiding a division by zero.
  const double scale = max > 0 ? peak * 127 / max : 0;
  std::vector<std::int8_t> data;
  data.reserve(wave.size() + 1);
  for (double v : wave)
    data.push_back(static_cast<std::int8_t>(std::clamp(std::lround(v * scale), -128L, 127L)));
  if (data.size() % 2 != 0) data.push_back(0);
  for (std::size_t i = 0; i < 2 && i < data.size(); ++i) data[i] = 0;
  return data;
}

}  // namespace modmaker
