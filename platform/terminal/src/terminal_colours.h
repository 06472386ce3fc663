// Text attributes to curses colours: the 16 VGA text colours in the best
// form the terminal offers (direct colour, 256 colours, 16, or 8 and bold).
#pragma once

#include <ncursesw/curses.h>

#include <array>
#include <cstdint>
#include <map>

namespace machine::terminal {

struct CellStyle {
  attr_t attributes;
  int pair;
};

class TerminalColours {
 public:
  // Call after start_color().
  TerminalColours();
  CellStyle Style(std::uint8_t attribute);

 private:
  int Pair(int foreground, int background);

  enum class Depth { kNone, kEight, kSixteen, k256, kDirect };
  Depth depth_;
  std::map<std::pair<int, int>, int> pairs_;
  int next_pair_ = 1;
  std::array<CellStyle, 256> styles_{};
  std::array<bool, 256> known_{};
};

}  // namespace machine::terminal
