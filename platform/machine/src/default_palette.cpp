#include "platform/machine.h"

namespace machine {
namespace {

// One block of 24 hues around the colour wheel: blue, magenta, red, yellow,
// green, cyan, with three steps between each, from `low` to `high`.
void FillHueBlock(Dac& dac, int first, int low, const int (&mid)[3], int high) {
  const int rise[5] = {low, mid[0], mid[1], mid[2], high};
  int index = first;
  auto put = [&](int r, int g, int b) {
    dac.rgb[index][0] = static_cast<std::uint8_t>(r);
    dac.rgb[index][1] = static_cast<std::uint8_t>(g);
    dac.rgb[index][2] = static_cast<std::uint8_t>(b);
    ++index;
  };
  for (int s = 0; s < 4; ++s) put(rise[s], low, high);  // blue to magenta
  for (int s = 4; s > 0; --s) put(high, low, rise[s]);  // magenta to red
  for (int s = 0; s < 4; ++s) put(high, rise[s], low);  // red to yellow
  for (int s = 4; s > 0; --s) put(rise[s], high, low);  // yellow to green
  for (int s = 0; s < 4; ++s) put(low, high, rise[s]);  // green to cyan
  for (int s = 4; s > 0; --s) put(low, rise[s], high);  // cyan to blue
}

Dac BuildDefaultPalette() {
  Dac dac{};
  static const int kEga[16][3] = {
      {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
      {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
      {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
      {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) dac.rgb[i][c] = static_cast<std::uint8_t>(kEga[i][c]);
  static const int kGrey[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) dac.rgb[16 + i][c] = static_cast<std::uint8_t>(kGrey[i]);
  // Three intensities, each in high, medium and low saturation.
  FillHueBlock(dac, 32, 0x00, {0x10, 0x1F, 0x2F}, 0x3F);
  FillHueBlock(dac, 56, 0x1F, {0x27, 0x2F, 0x37}, 0x3F);
  FillHueBlock(dac, 80, 0x2D, {0x31, 0x36, 0x3A}, 0x3F);
  FillHueBlock(dac, 104, 0x00, {0x07, 0x0E, 0x15}, 0x1C);
  FillHueBlock(dac, 128, 0x0E, {0x11, 0x15, 0x18}, 0x1C);
  FillHueBlock(dac, 152, 0x14, {0x16, 0x18, 0x1A}, 0x1C);
  FillHueBlock(dac, 176, 0x00, {0x04, 0x08, 0x0C}, 0x10);
  FillHueBlock(dac, 200, 0x08, {0x0A, 0x0C, 0x0E}, 0x10);
  FillHueBlock(dac, 224, 0x0B, {0x0C, 0x0D, 0x0F}, 0x10);
  return dac;  // 248..255 stay black
}

}  // namespace

const Dac& DefaultPalette() {
  static const Dac palette = BuildDefaultPalette();
  return palette;
}

}  // namespace machine
