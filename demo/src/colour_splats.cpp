/*
 * Draws bursts of random discs into the WorkPage and smooths it on every frame, with a palette of
 * colour ramps giving the values their tints. RunEffect drives the set-up and the frames, and the
 * discs come from the blurred discs effect's drawing function.
 */
#include "colour_splats.h"

#include "blurred_discs.h"
#include "demo/effects.h"
#include "effect_steps.h"

namespace demo {
namespace splats {
namespace {

constexpr int kRamp = 42;
constexpr int kDiscsPerBurst = 20;

// Six ramps, one after the other: red, green and blue, each rising and then
// falling.
void SetSplatPalette() {
  for (int ramp = 0; ramp < 6; ++ramp) {
    for (int i = 0; i < kRamp; ++i) {
      // Rising ramps go from 0 to 61 (1.5 * 41, cut) and falling ones from 63 to 2. Ramp 3 with i
      // = 10 sets entry 136 to green 63 - 15 = 48. The ramps fill entries 0..251.
      const int v = static_cast<int>(1.5 * i);
      const int level = ramp % 2 == 0 ? v : 63 - v;
      const int channel = ramp / 2;
      screen::SetPaletteColour(static_cast<std::uint8_t>(ramp * kRamp + i),
                               channel == 0 ? level : 0, channel == 1 ? level : 0,
                               channel == 2 ? level : 0);
    }
  }
}

}  // namespace

void SetUpColourSplats(SplatsState& state) {
  StartEffect(Seed::kTimeOfDay, SetSplatPalette);
  state.frame = 0;
}

bool ColourSplatsFrame(SplatsState& state) {
  ++state.frame;
  SmoothAndShow(1);
  if (state.frame % kBurstEvery == 0) discs::DrawRandomDiscs(kDiscsPerBurst);
  // Frame 1000 draws the last burst, and frame 1001 is there to show it.
  return state.frame < kLastFrame;
}

}  // namespace splats

void RunColourSplats() { RunEffect(splats::SetUpColourSplats, splats::ColourSplatsFrame); }

}  // namespace demo
