// The light scene's internal operations, on explicit pages and state so that
// they can be driven on their own.
#pragma once

#include <cstdint>
#include <utility>

namespace demo::light {

// The page byte for a slope v: the low byte of v read as signed, times 1.4,
// rounded to the nearest, kept as its low byte.
std::uint8_t ShiftFromSlope(int v);

// Fills columns 1..318 of rows 1..198 of the shift pages from the heights in
// bump; the border is left as it is.
void BuildShiftPages(const std::uint8_t* bump, std::uint8_t* shift_x, std::uint8_t* shift_y);

// Every pixel of destination from light at its own position moved by (lx, ly)
// and by its signed displacements, clamped to the page.
void RenderLightFrame(int lx, int ly, const std::uint8_t* shift_x, const std::uint8_t* shift_y,
                      const std::uint8_t* light, std::uint8_t* destination);

struct LightPalette {
  int divisor_choice[3];  // red, green, blue: 0 or 1, the divisor is choice + 3
  std::int8_t offset[3];  // tint offsets oR, oG, oB
  int phase;              // 1..6
  std::uint16_t phase_counter;
};
// Writes DAC entries 1..255 from the state, then moves the tint one step.
void StepLightPalette(LightPalette& palette);

struct SwingAxis {
  std::int16_t amplitude;  // 10..100
  std::uint16_t hold;
  bool up;
};
// One frame's random wander of an axis's amplitude.
void WanderAmplitude(SwingAxis& axis);
// The light offset at swing phase t (0..79).
std::pair<int, int> SwingOffset(int amplitude_x, int amplitude_y, int t);

}  // namespace demo::light
