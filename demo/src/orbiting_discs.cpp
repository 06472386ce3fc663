/*
 * Moves six discs on circles around the screen centre. Set-up places them in opposite pairs on
 * radii 15, 80 and 50. Each frame smooths and shows the page before it draws, so new discs wait
 * for the next frame's show. All orbits get the same step, which keeps the pairs opposite.
 */
#include "orbiting_discs.h"

#include <cmath>
#include <numbers>

#include "blurred_discs.h"
#include "demo/effects.h"
#include "effect_steps.h"
#include "screen/page_filter.h"

namespace demo {
namespace orbit {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kCentreX = screen::kWidth / 2;
constexpr double kCentreY = screen::kHeight / 2;

// Centres stay within columns 80..240 and rows 20..180.
std::int16_t Round16(double v) { return static_cast<std::int16_t>(std::nearbyint(v)); }

}  // namespace

// The step is at most 0.1 radian and changes sign about every 157 frames (50 * pi), so the discs
// swing some 10 radians one way and then back.
double AngleStep(std::int32_t frame) { return std::sin(frame / 50.0) / 10.0; }

DiscCentre NextDiscCentre(Orbit& orbit, std::int32_t frame) {
  const DiscCentre centre{Round16(orbit.radius * std::cos(orbit.angle) + kCentreX),
                          Round16(orbit.radius * std::sin(orbit.angle) + kCentreY)};
  orbit.angle += AngleStep(frame);
  return centre;
}

void SetUpOrbitingDiscs(OrbitState& state) {
  StartEffect(Seed::kNone, discs::SetGreyWavePalette);
  state.frame = 0;
  state.orbits = {{{15, 0}, {15, kPi}, {80, 0}, {80, kPi}, {50, 3 * kPi / 2}, {50, kPi / 2}}};
}

bool OrbitingDiscsFrame(OrbitState& state) {
  ++state.frame;
  SmoothAndShow(1);
  for (Orbit& orbit : state.orbits) {
    const DiscCentre centre = NextDiscCentre(orbit, state.frame);
    screen::DrawDisc(centre.x, centre.y, kDiscColour);
  }
  return state.frame < kLastFrame;
}

}  // namespace orbit

void RunOrbitingDiscs() { RunEffect(orbit::SetUpOrbitingDiscs, orbit::OrbitingDiscsFrame); }

}  // namespace demo
