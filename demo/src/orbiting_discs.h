// Six discs circling the centre of the screen on three radii.
#pragma once

#include <array>
#include <cstdint>

namespace demo::orbit {

struct Orbit {
  double radius;  // pixels
  double angle;   // radians
};

struct DiscCentre {
  std::int16_t x;
  std::int16_t y;
};

struct OrbitState {
  std::int32_t frame = 0;
  std::array<Orbit, 6> orbits{};
};

inline constexpr std::uint8_t kDiscColour = 243;
inline constexpr std::int32_t kLastFrame = 1501;

// How far every orbit turns in the given frame.
double AngleStep(std::int32_t frame);
// The centre of the orbit's disc at its current angle; then the orbit turns
// by the frame's step.
DiscCentre NextDiscCentre(Orbit& orbit, std::int32_t frame);

// Page, mode, palette and orbits as the effect starts.
void SetUpOrbitingDiscs(OrbitState& state);
// One frame: smooth, show, draw the discs. False after the last frame.
bool OrbitingDiscsFrame(OrbitState& state);

}  // namespace demo::orbit
