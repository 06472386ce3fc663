/*
 * Drops batches of random discs into the WorkPage and smooths that page on every frame, shown
 * through greys that rise and fall many times over the palette. RunEffect calls the set-up once,
 * then the frame function until it answers false.
 */
#include "blurred_discs.h"

#include <cmath>
#include <numbers>

#include "demo/effects.h"
#include "demo/random.h"
#include "effect_steps.h"
#include "screen/page_filter.h"

namespace demo {
namespace discs {

void SetGreyWavePalette() {
  constexpr double kPi = std::numbers::pi;
  for (int i = 0; i <= 255; ++i) {
    // The cosine is truncated towards zero before 32 is added: index 0 gives -31 + 32 = 1, and
    // index 7 gives 30.97, cut to 30, so 62.
    const int g = static_cast<int>(std::trunc(31.0 * std::cos(i * kPi / 7.1 + kPi))) + 32;
    screen::SetPaletteColour(static_cast<std::uint8_t>(i), g, g, g);
  }
}

void DrawRandomDiscs(int count) {
  constexpr int kMargin = 20;
  for (int k = 0; k < count; ++k) {
    // Separate statements fix the order of the three draws; as arguments of one call their order
    // would be left open.
    const auto x = static_cast<std::int16_t>(kMargin + Random(screen::kWidth - 2 * kMargin));
    const auto y = static_cast<std::int16_t>(kMargin + Random(screen::kHeight - 2 * kMargin));
    const auto c = static_cast<std::uint8_t>(Random(256));
    screen::DrawDisc(x, y, c);
  }
}

void SetUpBlurredDiscs(DiscsState& state) {
  StartEffect(Seed::kTimeOfDay, SetGreyWavePalette);
  state.frame = 0;
}

bool BlurredDiscsFrame(DiscsState& state) {
  ++state.frame;
  // Smoothing comes before the drop, so new discs are first seen a frame later, already smoothed
  // once.
  SmoothAndShow(1);
  if (state.frame % kBatchEvery == 0) DrawRandomDiscs(kBatchSize);
  return state.frame < kFrames;
}

}  // namespace discs

void RunBlurredDiscs() { RunEffect(discs::SetUpBlurredDiscs, discs::BlurredDiscsFrame); }

}  // namespace demo
