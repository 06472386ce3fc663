// The slowly cycling tint of the light map's palette.
#include <algorithm>

#include "light_scene.h"
#include "screen/screen.h"

namespace demo::light {
namespace {

constexpr int kPhases = 6;
constexpr int kPhaseFrames = 30;
// Entries lie below their colour by this much before the tint counts.
constexpr int kDarkening = 14;
constexpr int kMaxComponent = 63;

}  // namespace

void StepLightPalette(LightPalette& palette) {
  for (int i = 1; i <= 255; ++i) {
    int value[3];
    for (int c = 0; c < 3; ++c) {
      const int v = i / (palette.divisor_choice[c] + 3) - palette.offset[c] - kDarkening;
      value[c] = v < 1 ? 0 : std::min(v, kMaxComponent);
    }
    screen::SetPaletteColour(static_cast<std::uint8_t>(i), value[0], value[1], value[2]);
  }
  // Phases 1..6: raise, then lower, the offset of red, green, blue in turn.
  const int channel = (palette.phase - 1) / 2;
  palette.offset[channel] =
      static_cast<std::int8_t>(palette.offset[channel] + (palette.phase % 2 == 1 ? 1 : -1));
  if (++palette.phase_counter == kPhaseFrames) {
    palette.phase = palette.phase == kPhases ? 1 : palette.phase + 1;
    palette.phase_counter = 0;
  }
}

}  // namespace demo::light
