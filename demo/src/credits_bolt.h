// The lightning bolt picture: 24 text rows built from their strokes.
#pragma once

#include <string>

namespace demo {

inline constexpr int kBoltRows = 24;

// Bolt row (1..24) as width characters from column 1, spaces around the
// strokes (code page 437: B3h is the vertical, C4h the horizontal stroke).
std::string BoltRow(int row, int width);

}  // namespace demo
