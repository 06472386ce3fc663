/*
 * Builds the rows of the lightning bolt as text from a table of strokes, each a starting column
 * and its characters. BoltRow lays a row's strokes over a line of spaces, so the table holds no
 * blanks between strokes and a row can be cut at any width. It keeps no state and prints nothing;
 * the credits screen writes the rows out.
 */
#include "credits_bolt.h"

#include <string_view>

namespace demo {
namespace {

// Each table row has six places. Those not listed are zero-initialised, so their column is 0 and
// they draw nothing.
struct Stroke {
  int column;  // 0 ends a row's strokes
  std::string_view text;
};

// Rows 1 to 23, each with its strokes; row 24 repeats row 23.
// clang-format off
constexpr Stroke kStrokes[kBoltRows - 1][6] = {
    {{32, "/"}},  // 1
    {{31, "\\"}},  // 2
    {{31, "\xB3\\"}},  // 3
    {{30, "/"}, {33, "\\"}},  // 4
    {{29, "\xB3"}, {34, "\\"}},  // 5
    {{28, "/"}, {34, "\xB3"}},  // 6
    {{26, "//"}, {29, "\\"}, {35, "\\"}},  // 7
    {{24, "/"}, {26, "/"}, {30, "\xB3"}, {36, "\\"}},  // 8
    {{16, "/\xC4\xC4/"}, {22, "/"}, {25, "/"}, {27, "\\"}, {31, "\\"}, {37, "\\"}},  // 9
    {{8, "/\xC4\xC4\xC4\xC4/\\/"}, {20, "\\"}, {24, "/"}, {28, "\\"}, {32, "\\"}, {38, "\\"}},  // 10
    {{7, "/"}, {20, "/"}, {23, "/"}, {28, "\xB3"}, {33, "\\"}, {39, "\\\\"}},  // 11
    {{19, "/"}, {23, "\xB3"}, {28, "/"}, {33, "\xB3"}, {41, "/"}},  // 12
    {{18, "/"}, {22, "/"}, {28, "\xB3"}, {33, "\xB3"}, {40, "/"}},  // 13
    {{17, "/"}, {21, "\xB3"}, {33, "\\"}, {39, "/"}},  // 14
    {{15, "/"}, {22, "\\"}, {40, "\\"}},  // 15
    {{13, "/"}, {22, "/"}, {41, "\\"}},  // 16
    {{21, "/"}, {42, "\xB3"}},  // 17
    {{20, "/"}, {42, "\xB3"}},  // 18
    {{20, "\\"}},  // 19
    {{21, "\\"}},  // 20
    {{22, "\\"}},  // 21
    {{23, "\\"}},  // 22
    {{23, "\xB3"}},  // 23
};
// clang-format on

}  // namespace

std::string BoltRow(int row, int width) {
  // The row is used as an index unchecked and must be 1..24. Row 24 reads the entry of row 23.
  const int source = row == kBoltRows ? kBoltRows - 1 : row;
  std::string line(static_cast<std::size_t>(width), ' ');
  for (const Stroke& s : kStrokes[source - 1]) {
    for (std::size_t i = 0; s.column > 0 && i < s.text.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(s.column - 1) + i;
      // Characters beyond the width are dropped. The rightmost strokes, at column 42, land at
      // index 41 and so just fit a width of 42.
      if (at < line.size()) line[at] = s.text[i];
    }
  }
  return line;
}

}  // namespace demo
