// The picture a VGA monitor shows for mode 13h and for 80x25 colour text.
#include "platform/render.h"

#include <cassert>
#include <cstring>

namespace machine {

Palette ExpandDac(const Dac& dac) {
  Palette palette;
  for (int i = 0; i < 256; ++i)
    palette[i] = {ExpandComponent(dac.rgb[i][0]), ExpandComponent(dac.rgb[i][1]),
                  ExpandComponent(dac.rgb[i][2])};
  return palette;
}

// Bit 0 of the index adds 2Ah of blue, bit 1 of green, bit 2 of red, and bit 3 adds 15h to all
// three: 9 is 15,15,3F. Only brown, 6, departs from this, with its green halved. The table is
// built on the first call.
const std::array<Rgb, 16>& TextColours() {
  // The EGA colours in 6-bit DAC steps: 0, 15h, 2Ah, 3Fh; brown is 2A,15,00.
  static const std::array<Rgb, 16> colours = [] {
    constexpr std::uint8_t k6[16][3] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
        {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
        {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
        {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F}};
    std::array<Rgb, 16> c;
    for (int i = 0; i < 16; ++i)
      c[i] = {ExpandComponent(k6[i][0]), ExpandComponent(k6[i][1]), ExpandComponent(k6[i][2])};
    return c;
  }();
  return colours;
}

void RenderGraphics(const std::uint8_t* pixels, const Dac& dac, std::span<std::uint8_t> rgb) {
  assert(rgb.size() >= kGraphicsRgbBytes);
  const Palette palette = ExpandDac(dac);
  std::uint8_t* out = rgb.data();
  // Copies the first three bytes of each Rgb, so its components must stay bytes in the order red,
  // green, blue.
  for (int i = 0; i < kGraphicsBytes; ++i, out += 3) std::memcpy(out, &palette[pixels[i]], 3);
}

void RenderText(const TextScreen& screen, const Font& font, std::span<std::uint8_t> rgb) {
  assert(rgb.size() >= kTextRgbBytes);
  const auto& colours = TextColours();
  constexpr std::size_t kStride = std::size_t{kTextPixelWidth} * 3;
  // A cursor outside the 80x25 cells is not drawn, which is how a position off the screen hides
  // it. It shares the blink phase of the text.
  const bool cursor_shown = screen.blink_on && screen.cursor_row >= 0 &&
                            screen.cursor_row < kTextRows && screen.cursor_column >= 0 &&
                            screen.cursor_column < kTextColumns;
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      // A cell is two bytes, character then attribute: row 1, column 2 starts at byte (80 + 2) * 2
      // = 164.
      const std::uint8_t* cell = screen.cells + (row * kTextColumns + column) * 2;
      const std::uint8_t c = cell[0];
      const std::uint8_t attribute = cell[1];
      // Only three bits are left for the background, as bit 7 means blinking. Attribute 9Eh is
      // yellow (14) on blue (1), and all blue in the off phase.
      const Rgb bg = colours[(attribute >> 4) & 0x07];
      // Bit 7 blinks the foreground away in the off phase.
      const Rgb fg = (attribute & 0x80) && !screen.blink_on ? bg : colours[attribute & 0x0F];
      // Box-drawing characters continue into the ninth column.
      const bool extend = c >= 0xC0 && c <= 0xDF;
      const bool cursor_here =
          cursor_shown && row == screen.cursor_row && column == screen.cursor_column;
      std::uint8_t* cell_out = rgb.data() + row * kCellHeight * kStride +
                               static_cast<std::size_t>(column) * kCellWidth * 3;
      for (int line = 0; line < kCellHeight; ++line) {
        // The cursor is an underline on the last two of the cell's 16 lines, across all nine
        // columns.
        const bool cursor_line = cursor_here && line >= kCellHeight - 2;
        const unsigned bits = font.Row(c, line);
        // The font's 8 bits move up by one to make room for the ninth column, which stays
        // background or repeats the eighth: FFh becomes 1FEh, or 1FFh for a box-drawing character.
        const unsigned row_bits = cursor_line ? 0x1FF : bits << 1 | (extend ? bits & 1 : 0);
        std::uint8_t* out = cell_out + line * kStride;
        // The leftmost pixel is the highest of the nine bits, so x = 0 tests bit 8.
        for (int x = 0; x < kCellWidth; ++x, out += 3)
          std::memcpy(out, row_bits >> (kCellWidth - 1 - x) & 1 ? &fg : &bg, 3);
      }
    }
  }
}

// Reads the machine's live memory, not a ScreenCopy, and sets the picture's size anew each time,
// as the mode may have changed since the last call.
void RenderScreen(Picture& picture, bool blink_on) {
  if (VideoMode() == kModeGraphics) {
    picture.width = kScreenWidth;
    picture.height = kScreenHeight;
    picture.rgb.resize(kGraphicsRgbBytes);
    RenderGraphics(GraphicsMemory(), DacState(), picture.rgb);
  } else {
    picture.width = kTextPixelWidth;
    picture.height = kTextPixelHeight;
    picture.rgb.resize(kTextRgbBytes);
    RenderText({TextMemory(), CursorColumn(), CursorRow(), blink_on}, VgaFont(), picture.rgb);
  }
}

}  // namespace machine
