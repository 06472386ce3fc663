// The picture a VGA monitor shows for mode 13h and for 80x25 colour text.
#include "platform/render.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace machine {

// Fills only the fields of the current mode. The others keep what an earlier copy left, so readers
// must look at mode first.
void CopyScreen(ScreenState& into) {
  into.mode = VideoMode();
  if (into.mode == kModeGraphics) {
    std::memcpy(into.graphics.data(), GraphicsMemory(), into.graphics.size());
    into.dac = DacState();
  } else {
    std::memcpy(into.text.data(), TextMemory(), into.text.size());
    into.cursor_column = CursorColumn();
    into.cursor_row = CursorRow();
  }
}

Palette ExpandDac(const Dac& dac) {
  Palette palette;
  for (int i = 0; i < 256; ++i)
    palette[i] = {ExpandComponent(dac.rgb[i][0]), ExpandComponent(dac.rgb[i][1]),
                  ExpandComponent(dac.rgb[i][2])};
  return palette;
}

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

// The buffer needs three bytes per pixel, and the assert checks this in debug builds only.
// Expanding the palette once leaves a plain three-byte copy for each pixel.
void RenderGraphics(const std::uint8_t* pixels, const Dac& dac, std::span<std::uint8_t> rgb) {
  assert(rgb.size() >= kGraphicsRgbBytes);
  const Palette palette = ExpandDac(dac);
  std::uint8_t* out = rgb.data();
  for (int i = 0; i < kGraphicsBytes; ++i, out += 3) std::memcpy(out, &palette[pixels[i]], 3);
}

namespace {

constexpr std::size_t kTextStride = std::size_t{kTextPixelWidth} * 3;
constexpr std::uint32_t kBlinkedAway = 1u << 16;
constexpr std::uint32_t kCursorHere = 1u << 17;

// Everything a cell's pixels depend on: character, attribute, whether the
// blink phase hides its foreground, whether the cursor shows in it.
std::uint32_t CellLook(const TextScreen& screen, int row, int column) {
  const std::uint8_t* cell = screen.cells + (row * kTextColumns + column) * 2;
  // The character sits in bits 0 to 7 and the attribute in bits 8 to 15, with the two flags above.
  // An A in 07h gives 0741h; in 87h with the blink phase off it gives 18741h.
  std::uint32_t look = cell[0] | std::uint32_t{cell[1]} << 8;
  if ((cell[1] & 0x80) && !screen.blink_on) look |= kBlinkedAway;
  // The cursor shows in the phase when blinking text is visible, so the two flags are never set
  // together. A cursor position outside the screen matches no cell and hides it.
  if (screen.blink_on && row == screen.cursor_row && column == screen.cursor_column)
    look |= kCursorHere;
  return look;
}

void DrawCell(std::uint32_t look, const Font& font, std::uint8_t* rgb, int row, int column) {
  const auto& colours = TextColours();
  const std::uint8_t c = look & 0xFF;
  const std::uint8_t attribute = look >> 8 & 0xFF;
  // Three bits only, because the top attribute bit means blink and not a bright background.
  const Rgb bg = colours[(attribute >> 4) & 0x07];
  const Rgb fg = look & kBlinkedAway ? bg : colours[attribute & 0x0F];
  // Box-drawing characters continue into the ninth column.
  const bool extend = c >= 0xC0 && c <= 0xDF;
  std::uint8_t* cell_out =
      rgb + row * kCellHeight * kTextStride + static_cast<std::size_t>(column) * kCellWidth * 3;
  for (int line = 0; line < kCellHeight; ++line) {
    const bool cursor_line = (look & kCursorHere) && line >= kCellHeight - 2;
    const unsigned bits = font.Row(c, line);
    // Nine bits, leftmost pixel highest. The glyph's eight move up by one and the ninth is
    // background, unless the character extends: a full row FFh becomes 1FFh for C4h but 1FEh for a
    // letter. The cursor fills its lines across all nine.
    const unsigned row_bits = cursor_line ? 0x1FF : bits << 1 | (extend ? bits & 1 : 0);
    std::uint8_t* out = cell_out + line * kTextStride;
    for (int x = 0; x < kCellWidth; ++x, out += 3)
      std::memcpy(out, row_bits >> (kCellWidth - 1 - x) & 1 ? &fg : &bg, 3);
  }
}

}  // namespace

void RenderText(const TextScreen& screen, const Font& font, std::span<std::uint8_t> rgb) {
  assert(rgb.size() >= kTextRgbBytes);
  for (int row = 0; row < kTextRows; ++row)
    for (int column = 0; column < kTextColumns; ++column)
      DrawCell(CellLook(screen, row, column), font, rgb.data(), row, column);
}

// Redraws the cells whose look changed and returns the pixel rows to refresh, end excluded.
// Changes in text rows 3 and 5 give 48 to 96, so unchanged row 4 is included. The font is not part
// of a look, so passing another font does not by itself cause a redraw.
Rows TextPicture::Update(const TextScreen& screen, const Font& font) {
  const bool fresh = picture_.rgb.empty();
  if (fresh) {
    picture_.width = kTextPixelWidth;
    picture_.height = kTextPixelHeight;
    picture_.rgb.resize(kTextRgbBytes);
  }
  // Starts as an inverted range, so the first drawn cell sets both ends and an untouched one means
  // nothing changed.
  Rows drawn{kTextRows, 0};
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const std::uint32_t look = CellLook(screen, row, column);
      std::uint32_t& shown = looks_[static_cast<std::size_t>(row * kTextColumns + column)];
      // On the first call the stored looks describe no drawn picture, so a match with them must
      // not skip a cell.
      if (!fresh && look == shown) continue;
      shown = look;
      DrawCell(look, font, picture_.rgb.data(), row, column);
      drawn.first = std::min(drawn.first, row);
      drawn.last = row + 1;
    }
  }
  if (drawn.empty()) return {};
  return {drawn.first * kCellHeight, drawn.last * kCellHeight};
}

}  // namespace machine
