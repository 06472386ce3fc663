// An interference pattern of two drifting sine waves under a swinging scale.
#pragma once

#include <array>
#include <cstdint>

#include "screen/screen.h"

namespace demo::plasma {

// One period of sine over entries 0..4095; entry 4096 is never read.
inline constexpr int kSinePeriod = 4096;
using SineTable = std::array<double, kSinePeriod + 1>;

struct PlasmaState {
  SineTable sine{};
  std::int16_t t = 0;   // frame counter
  std::int16_t s = 50;  // scale
};

inline constexpr std::int16_t kLastFrame = 301;

void BuildSineTable(SineTable& table);
// factor * t + s * v in 16-bit two's complement.
std::uint16_t WaveArgument(unsigned factor, std::int16_t t, std::int16_t s, int v);
// Only the low 12 bits of the argument count.
double Wave(const SineTable& table, std::uint16_t a);
// An eighth of a period ahead of Wave.
double ShiftedWave(const SineTable& table, std::uint16_t a);
// The change of the scale in frame t, between -4 and 4.
std::int16_t ScaleStep(std::int16_t t);

// The odd columns 9..311 of the odd rows 9..191 for frame t at scale s.
void DrawPlasmaGrid(const SineTable& table, std::int16_t t, std::int16_t s,
                    screen::ScreenPage page);

// Table, mode, palette and pages as the effect starts.
void SetUpSinePlasma(PlasmaState& state);
// One frame: scale, grid, three smoothing passes, show. False after the
// last frame.
bool SinePlasmaFrame(PlasmaState& state);

}  // namespace demo::plasma
