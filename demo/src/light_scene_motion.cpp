// The light's figure-of-eight swing and the random wander of its width.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "demo/random.h"
#include "light_scene.h"

namespace demo::light {
namespace {

constexpr int kMinAmplitude = 10;
constexpr int kMaxAmplitude = 100;

}  // namespace

// From 4 up, hold only counts down and the direction stays. Below that, each call draws 0, 1 or 2:
// 2 turns the axis upward for a while, 1 downward, and 0 keeps the direction and draws again next
// frame. If 1 is drawn while rising, both blocks run, so 60 goes to 61 and back to 60.
void WanderAmplitude(SwingAxis& axis) {
  if (axis.hold >= 4) {
    --axis.hold;
  } else {
    axis.hold = static_cast<std::uint16_t>(Random(3));
  }
  if (axis.hold == 2 || axis.up) {
    axis.amplitude = static_cast<std::int16_t>(std::min(axis.amplitude + 1, kMaxAmplitude));
    if (axis.hold == 2) axis.hold = static_cast<std::uint16_t>(5 + Random(10));
    axis.up = true;
  }
  if (axis.hold == 1 || !axis.up) {
    axis.amplitude = static_cast<std::int16_t>(std::max(axis.amplitude - 1, kMinAmplitude));
    if (axis.hold == 1) axis.hold = static_cast<std::uint16_t>(5 + Random(30));
    axis.up = false;
  }
}

std::pair<int, int> SwingOffset(int amplitude_x, int amplitude_y, int t) {
  // Width swings twice while height swings once, which draws the eight. Amplitudes 70 and 50 at t
  // = 10 give 70 and 35.36, so (70, 35).
  const double lx = amplitude_x * std::sin((t / 20.0) * std::numbers::pi);
  const double ly = amplitude_y * std::sin((t / 40.0) * std::numbers::pi);
  return {static_cast<int>(std::nearbyint(lx)), static_cast<int>(std::nearbyint(ly))};
}

}  // namespace demo::light
