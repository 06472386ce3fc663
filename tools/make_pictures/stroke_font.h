// Block capitals drawn as strokes (line segments), for embossed lettering.
#pragma once

#include <string_view>
#include <vector>

namespace pictures {

struct Segment {
  double x0, y0, x1, y1;
};

// Letters are 4 units wide and 6 tall, with gaps of 1.5 units; the text's
// top left is at (x, y) in pixels and a unit is scale pixels. Letters without
// strokes are left blank.
std::vector<Segment> TextStrokes(std::string_view text, double x, double y, double scale);
// The width in pixels of the text at that scale.
double TextWidth(std::string_view text, double scale);

}  // namespace pictures
