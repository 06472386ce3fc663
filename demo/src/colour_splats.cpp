#include "colour_splats.h"

#include "demo/effects.h"
#include "demo/random.h"
#include "screen/page_filter.h"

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
      const int v = static_cast<int>(1.5 * i);
      const int level = ramp % 2 == 0 ? v : 63 - v;
      const int channel = ramp / 2;
      screen::SetPaletteColour(static_cast<std::uint8_t>(ramp * kRamp + i),
                               channel == 0 ? level : 0, channel == 1 ? level : 0,
                               channel == 2 ? level : 0);
    }
  }
}

void DrawBurst() {
  for (int k = 0; k < kDiscsPerBurst; ++k) {
    const auto x = static_cast<std::int16_t>(Random(280) + 20);
    const auto y = static_cast<std::int16_t>(Random(160) + 20);
    const auto colour = static_cast<std::uint8_t>(Random(256));
    screen::DrawDisc(x, y, colour);
  }
}

}  // namespace

void SetUpColourSplats(std::int32_t& frame) {
  Randomize();
  screen::AllocWorkPage();
  screen::SetMode13h();
  screen::FillPage(screen::VideoPage, 0);
  screen::FillPage(screen::WorkPage, 0);
  SetSplatPalette();
  frame = 0;
}

bool ColourSplatsFrame(std::int32_t& frame) {
  ++frame;
  screen::BlurFadePage(screen::WorkPage, screen::WorkPage, 1);
  screen::CopyPage(screen::WorkPage, screen::VideoPage);
  if (frame % kBurstEvery == 0) DrawBurst();
  return frame < kLastFrame;
}

}  // namespace splats

void RunColourSplats() {
  std::int32_t frame = 0;
  splats::SetUpColourSplats(frame);
  while (splats::ColourSplatsFrame(frame)) {
  }
  screen::FreeWorkPage();
}

}  // namespace demo
