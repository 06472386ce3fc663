#include "instruments.h"

#include <cmath>
#include <functional>

#include "synth.h"

namespace modmaker {
namespace {

constexpr int kCycle = 64;

// A sample whose loop [attack, attack + loop) repeats a wave of that
// period; wave(i) for i in [0, attack + loop).
Sample Looped(const char* name, int volume, int attack, int loop,
              const std::function<double(int)>& wave) {
  std::vector<double> w(static_cast<std::size_t>(attack + loop));
  for (int i = 0; i < attack + loop; ++i) w[static_cast<std::size_t>(i)] = wave(i);
  Sample s{name, ToSampleData(w), volume, static_cast<std::size_t>(attack),
           static_cast<std::size_t>(loop)};
  return s;
}

Sample OneShot(const char* name, int volume, double rate, double seconds,
               const std::function<double(double)>& wave) {
  std::vector<double> w(static_cast<std::size_t>(rate * seconds));
  for (std::size_t i = 0; i < w.size(); ++i) w[i] = wave(static_cast<double>(i) / rate);
  // A short fade-out so the end is silent.
  const std::size_t fade = std::min<std::size_t>(w.size(), 256);
  for (std::size_t i = 0; i < fade; ++i)
    w[w.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
  return Sample{name, ToSampleData(w), volume, 0, 0};
}

// Plucked saw bass whose brightness closes over the attack onto a mellow
// single-cycle loop.
Sample Bass() {
  static constexpr int kAttack = kCycle * 48;
  auto cutoff = [](int i) { return 3.0 + 14.0 * std::exp(-std::min(i, kAttack) / 700.0); };
  auto level = [](int i) { return 0.75 + 0.25 * std::exp(-std::min(i, kAttack) / 500.0); };
  return Looped("bass", 36, kAttack, kCycle, [&](int i) {
    const double p = static_cast<double>(i) / kCycle;
    return level(i) * (Saw(p, 24, cutoff(i)) + 0.6 * Sine(p));
  });
}

// Pulse of a slowly swinging width (two band-limited saws apart by the
// width), one swing per loop; an octave above the bass cycle.
Sample Lead() {
  static constexpr int kPeriod = kCycle / 2;
  static constexpr int kLoop = kPeriod * 128;
  static constexpr int kAttack = kPeriod * 64;
  return Looped("pulse lead", 44, kAttack, kLoop, [](int i) {
    const double p = static_cast<double>(i) / kPeriod;
    const double width = 0.5 + 0.32 * Sine(static_cast<double>(i % kLoop) / kLoop);
    const int j = std::min(i, kAttack);
    const double level = std::min(1.0, i / 48.0) * (0.8 + 0.2 * std::exp(-j / 600.0));
    return level * (Saw(p, 14, 9) - Saw(p + width, 14, 9));
  });
}

// A triad of soft detuned saw pairs in just intonation over a quiet sub
// octave, fading in; ratios in steps of the root's cycles per loop.
Sample Pad(const char* name, double third) {
  static constexpr int kLoop = kCycle * 160;
  static constexpr int kAttack = 4096;
  static constexpr int kRootCycles = kLoop / kCycle;
  const double ratios[3] = {1.0, third, 1.5};
  return Looped(name, 30, kAttack, kLoop, [&](int i) {
    const double t = static_cast<double>(i) / kLoop;
    double sum = 0.5 * Sine(t * kRootCycles / 2);
    for (double r : ratios) {
      const int cycles = static_cast<int>(std::lround(kRootCycles * r));
      sum += Saw(t * cycles, 10, 4) + Saw(t * (cycles + 1) + 0.3, 10, 4);
    }
    const double fade = i < kAttack ? 0.5 - 0.5 * std::cos(kPi * i / kAttack) : 1.0;
    return fade * sum;
  });
}

// Two-operator FM pluck: the modulation index and the level decay.
Sample Pluck() {
  static constexpr int kLength = kCycle * 160;
  std::vector<double> w(kLength);
  for (int i = 0; i < kLength; ++i) {
    const double p = static_cast<double>(i) / kCycle;
    const double index = 0.3 + 2.6 * std::exp(-i / 1400.0);
    const double level = std::min(1.0, i / 24.0) * std::exp(-i / 2600.0);
    w[static_cast<std::size_t>(i)] = level * Sine(p + index / (2 * kPi) * Sine(2 * p));
  }
  for (int i = 0; i < 512; ++i) w[static_cast<std::size_t>(kLength - 1 - i)] *= i / 512.0;
  return Sample{"fm pluck", ToSampleData(w), 34, 0, 0};
}

Sample Kick() {
  const double rate = PlaybackRate(kKickNote);
  double phase = 0;
  Noise noise(0x1234567u);
  LowPass click(3000, rate);
  return OneShot("kick", 64, rate, 0.36, [&](double t) {
    phase += (46 + 130 * std::exp(-t / 0.032)) / rate;
    const double body = std::exp(-t / 0.17) * Sine(phase);
    const double attack = t < 0.004 ? click.Step(noise.Next()) * (1 - t / 0.004) : 0;
    return std::tanh(1.6 * (body + 0.5 * attack));
  });
}

Sample Snare() {
  const double rate = PlaybackRate(kSnareNote);
  Noise noise(0xBADC0DEu);
  LowPass high(7000, rate);
  LowPass low(900, rate);
  return OneShot("snare", 50, rate, 0.26, [&](double t) {
    const double n = noise.Next();
    const double band = high.Step(n) - low.Step(n);
    const double tone =
        0.7 * std::exp(-t / 0.035) * Sine(185 * t) + 0.35 * std::exp(-t / 0.025) * Sine(330 * t);
    return tone + 1.4 * std::exp(-t / 0.07) * band;
  });
}

Sample Hat(const char* name, int volume, double seconds, double decay, std::uint32_t seed) {
  const double rate = PlaybackRate(kHatNote);
  Noise noise(seed);
  LowPass low(6000, rate);
  return OneShot(name, volume, rate, seconds, [&](double t) {
    const double n = noise.Next();
    return std::exp(-t / decay) * (n - low.Step(n));
  });
}

}  // namespace

std::vector<Sample> MakeInstruments() {
  return {Bass(),
          Lead(),
          Pad("minor pad", 1.2),
          Pad("major pad", 1.25),
          Pluck(),
          Kick(),
          Snare(),
          Hat("closed hat", 30, 0.07, 0.018, 0x51A7u),
          Hat("open hat", 26, 0.32, 0.09, 0x0DD5u)};
}

}  // namespace modmaker
