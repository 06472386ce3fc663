/*
 * Turns a text attribute byte into curses attributes and a colour pair. The constructor settles
 * the colour depth once, Style maps both halves of the byte through the table for that depth, and
 * Pair hands out curses pairs as new combinations turn up. Both remember their results, so drawing
 * a cell in a known attribute costs one array lookup.
 */
#include "terminal_colours.h"

namespace machine::terminal {
namespace {

// The VGA text colours as 24-bit RGB.
constexpr int kVgaRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                             0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                             0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
// The nearest entries of the xterm 256-colour palette.
constexpr int kVga256[16] = {16,  19, 34, 37, 124, 127, 130, 248,
                             240, 63, 83, 87, 203, 207, 227, 231};
// VGA colour order (blue first) to ANSI order (red first).
constexpr int kVgaToAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                               COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

TerminalColours::TerminalColours() {
  if (!has_colors())
    depth_ = Depth::kNone;
  else if (COLORS >= 0x1000000)
    depth_ = Depth::kDirect;
  else if (COLORS >= 256)
    depth_ = Depth::k256;
  else if (COLORS >= 16)
    depth_ = Depth::kSixteen;
  else
    depth_ = Depth::kEight;
}

int TerminalColours::Pair(int foreground, int background) {
  const auto key = std::make_pair(foreground, background);
  if (auto it = pairs_.find(key); it != pairs_.end()) return it->second;
  // Once the pairs run out, new combinations get pair 0, the terminal's default colours.
  if (next_pair_ >= COLOR_PAIRS) return 0;
  const int pair = next_pair_++;
  init_extended_pair(pair, foreground, background);
  pairs_.emplace(key, pair);
  return pair;
}

CellStyle TerminalColours::Style(std::uint8_t attribute) {
  if (known_[attribute]) return styles_[attribute];
  const int fg = attribute & 0x0F;
  // Bit 7 means blink, which leaves three bits for the background. 0x1E is foreground 14 on
  // background 1, at 256 colours the entries 227 on 19.
  const int bg = (attribute >> 4) & 0x07;
  CellStyle style{attribute & 0x80 ? A_BLINK : A_NORMAL, 0};
  switch (depth_) {
    case Depth::kNone:
      // Without colours, reverse video stands for a background numbered above the text: 0x70 is
      // reversed, 0x07 is not.
      if (bg > fg) style.attributes |= A_REVERSE;
      if (fg & 8) style.attributes |= A_BOLD;
      break;
    case Depth::kEight:
      if (fg & 8) style.attributes |= A_BOLD;
      style.pair = Pair(kVgaToAnsi[fg & 7], kVgaToAnsi[bg]);
      break;
    case Depth::kSixteen:
      style.pair = Pair(kVgaToAnsi[fg & 7] + (fg & 8), kVgaToAnsi[bg]);
      break;
    case Depth::k256:
      style.pair = Pair(kVga256[fg], kVga256[bg]);
      break;
    case Depth::kDirect:
      style.pair = Pair(kVgaRgb[fg], kVgaRgb[bg]);
      break;
  }
  styles_[attribute] = style;
  known_[attribute] = true;
  return style;
}

}  // namespace machine::terminal
