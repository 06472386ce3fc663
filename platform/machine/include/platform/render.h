// What the VGA puts on the monitor: mode 13h through the DAC, and text mode as
// 720x400 pixels of 9x16 cells in the 8x16 code page 437 font. Pure pixels,
// shared by every frontend that shows or records the screen.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace machine {

// The screen's memory at one instant, kept to be shown or recorded later.
struct ScreenState {
  int mode = kModeText;
  std::array<std::uint8_t, kGraphicsBytes> graphics{};  // with dac, in mode 13h
  Dac dac{};
  std::array<std::uint8_t, kTextBytes> text{};  // with the cursor, in text mode
  int cursor_column = 0;
  int cursor_row = 0;
};
// Copies what the current mode shows: the graphics memory and the DAC, or
// the text memory and the cursor.
void CopyScreen(ScreenState& into);

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
static_assert(sizeof(Rgb) == 3);
using Palette = std::array<Rgb, 256>;

// A 6-bit DAC component as the 8-bit intensity it shows.
constexpr std::uint8_t ExpandComponent(std::uint8_t v) {
  v &= 0x3F;
  return static_cast<std::uint8_t>((v << 2) | (v >> 4));
}
Palette ExpandDac(const Dac& dac);

inline constexpr int kCellWidth = 9;
inline constexpr int kCellHeight = 16;
inline constexpr int kTextPixelWidth = kTextColumns * kCellWidth;  // 720
inline constexpr int kTextPixelHeight = kTextRows * kCellHeight;   // 400
inline constexpr std::size_t kGraphicsRgbBytes = std::size_t{kGraphicsBytes} * 3;
inline constexpr std::size_t kTextRgbBytes = std::size_t{kTextPixelWidth} * kTextPixelHeight * 3;

// Blinking characters and the cursor are shown for 16 refreshes, then hidden
// for 16.
inline constexpr int kBlinkRefreshes = 16;
constexpr bool BlinkOn(std::int64_t refresh) { return refresh / kBlinkRefreshes % 2 == 0; }

// The 16 colours of text mode, as 8-bit RGB.
const std::array<Rgb, 16>& TextColours();

// An 8x16 font of 256 glyphs in code page 437 order; bit 7 of a row is the
// leftmost pixel.
class Font {
 public:
  // Reads a PSF1 font (gzip-compressed or plain) with a Unicode table.
  // Throws std::runtime_error with a one-line message on failure.
  static Font Load(const std::string& path);
  std::uint8_t Row(std::uint8_t c, int line) const { return glyphs_[c][line]; }

 private:
  std::array<std::array<std::uint8_t, kCellHeight>, 256> glyphs_{};
};

// The text screen's font file in the data folder.
inline constexpr const char* kVgaFontName = "default8x16.psf.gz";
// The text screen's font, read from the data folder (the host's) on
// first use; the current folder where no data folder is found. Throws
// std::runtime_error naming the file when it is missing or unusable.
const Font& VgaFont();

// 320x200 palette indices to RGB triples (kGraphicsRgbBytes).
void RenderGraphics(const std::uint8_t* pixels, const Dac& dac, std::span<std::uint8_t> rgb);

struct TextScreen {
  const std::uint8_t* cells;  // 80x25 character, attribute pairs
  int cursor_column;          // zero-based; a row of 25 or more hides it
  int cursor_row;
  bool blink_on;  // phase of the blink attribute and the cursor
};
// 720x400 RGB triples (kTextRgbBytes).
void RenderText(const TextScreen& screen, const Font& font, std::span<std::uint8_t> rgb);

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
};

// A band of rows, first included, last not.
struct Rows {
  int first = 0;
  int last = 0;
  bool empty() const { return first >= last; }
};

// A text picture kept up to date by drawing again only the cells whose look
// changed: their character or attribute, the blink phase where bit 7 or the
// cursor shows it, the cursor's coming or going. The same pixels as
// RenderText.
class TextPicture {
 public:
  // Returns the pixel rows that were drawn; all of them the first time.
  Rows Update(const TextScreen& screen, const Font& font);
  const Picture& picture() const { return picture_; }

 private:
  Picture picture_;
  // What each cell was drawn as; an empty picture has none.
  std::array<std::uint32_t, kTextColumns * kTextRows> looks_{};
};

}  // namespace machine
