#include "blurred_discs.h"

#include <cmath>
#include <numbers>

#include "demo/effects.h"
#include "demo/random.h"
#include "screen/page_filter.h"

namespace demo {
namespace discs {

void SetGreyWavePalette() {
  constexpr double kPi = std::numbers::pi;
  for (int i = 0; i <= 255; ++i) {
    const int g = static_cast<int>(std::trunc(31.0 * std::cos(i * kPi / 7.1 + kPi))) + 32;
    screen::SetPaletteColour(static_cast<std::uint8_t>(i), g, g, g);
  }
}

void SetUpBlurredDiscs(DiscsState& state) {
  Randomize();
  screen::AllocWorkPage();
  screen::SetMode13h();
  screen::FillPage(screen::VideoPage, 0);
  screen::FillPage(screen::WorkPage, 0);
  SetGreyWavePalette();
  state.frame = 0;
}

bool BlurredDiscsFrame(DiscsState& state) {
  ++state.frame;
  screen::BlurFadePage(screen::WorkPage, screen::WorkPage, 1);
  screen::CopyPage(screen::WorkPage, screen::VideoPage);
  for (int k = 0; k < kBatchSize; ++k) {
    if (state.frame % kBatchEvery != 0) continue;
    const auto x = static_cast<std::int16_t>(20 + Random(280));
    const auto y = static_cast<std::int16_t>(20 + Random(160));
    const auto c = static_cast<std::uint8_t>(Random(256));
    screen::DrawDisc(x, y, c);
  }
  return state.frame < kFrames;
}

}  // namespace discs

void RunBlurredDiscs() {
  discs::DiscsState state;
  discs::SetUpBlurredDiscs(state);
  while (discs::BlurredDiscsFrame(state)) {
  }
  screen::FreeWorkPage();
}

}  // namespace demo
