/*
 * Turns text into line segments in pixel coordinates. TextStrokes sets up a Pen for each
 * character, Letter draws in units with y downwards, and the Pen scales and shifts the strokes
 * into one shared list. TextWidth uses the same advance, so text can be centred before it is
 * drawn.
 */
#include "stroke_font.h"

#include <cmath>
#include <numbers>

namespace pictures {
namespace {

constexpr double kLetterWidth = 4.0;
constexpr double kGap = 1.5;

struct Pen {
  std::vector<Segment>& out;
  double ox, oy, scale;

  void Line(double x0, double y0, double x1, double y1) {
    out.push_back({ox + x0 * scale, oy + y0 * scale, ox + x1 * scale, oy + y1 * scale});
  }
  void Polyline(std::initializer_list<std::pair<double, double>> points) {
    const std::pair<double, double>* prev = nullptr;
    for (const auto& p : points) {
      if (prev) Line(prev->first, prev->second, p.first, p.second);
      // The pointer refers to the list's own array, which lives until the call ends.
      prev = &p;
    }
  }
  // Elliptic arc from angle a0 to a1 in degrees (y grows downwards).
  void Arc(double cx, double cy, double rx, double ry, double a0, double a1) {
    constexpr int kSteps = 16;
    const double to_rad = std::numbers::pi / 180.0;
    for (int i = 0; i < kSteps; ++i) {
      // Angle -90 is the top, 0 the right and 90 the bottom; a1 below a0 runs the other way.
      const double u = (a0 + (a1 - a0) * i / kSteps) * to_rad;
      const double v = (a0 + (a1 - a0) * (i + 1) / kSteps) * to_rad;
      Line(cx + rx * std::cos(u), cy + ry * std::sin(u), cx + rx * std::cos(v),
           cy + ry * std::sin(v));
    }
  }
};

void Letter(char c, Pen& pen) {
  switch (c) {
    case 'B':
      pen.Polyline({{2.4, 0}, {0, 0}, {0, 6}, {2.4, 6}});
      pen.Line(0, 3, 2.4, 3);
      pen.Arc(2.4, 1.5, 1.4, 1.5, -90, 90);
      pen.Arc(2.4, 4.5, 1.6, 1.5, -90, 90);
      break;
    case 'U':
      pen.Line(0, 0, 0, 4);
      pen.Line(4, 0, 4, 4);
      pen.Arc(2, 4, 2, 2, 0, 180);
      break;
    case 'M':
      pen.Polyline({{0, 6}, {0, 0}, {2, 3.6}, {4, 0}, {4, 6}});
      break;
    case 'P':
      pen.Polyline({{0, 6}, {0, 0}, {2.2, 0}});
      pen.Line(0, 3.6, 2.2, 3.6);
      pen.Arc(2.2, 1.8, 1.8, 1.8, -90, 90);
      break;
    case 'S':
      // Runs over the top and down the left to (2, 3), exactly where the lower arc starts.
      pen.Arc(2, 1.5, 1.8, 1.5, -20, -270);
      pen.Arc(2, 4.5, 1.8, 1.5, -90, 160);
      break;
    case 'H':
      pen.Line(0, 0, 0, 6);
      pen.Line(4, 0, 4, 6);
      pen.Line(0, 3, 4, 3);
      break;
    case 'O':
      pen.Arc(2, 3, 2, 3, 0, 360);
      break;
    case 'W':
      pen.Polyline({{0, 0}, {1, 6}, {2, 2.4}, {3, 6}, {4, 0}});
      break;
    default:
      // Draws nothing, yet the character still takes up its full advance.
      break;
  }
}

}  // namespace

std::vector<Segment> TextStrokes(std::string_view text, double x, double y, double scale) {
  std::vector<Segment> out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    Pen pen{out, x + static_cast<double>(i) * (kLetterWidth + kGap) * scale, y, scale};
    Letter(text[i], pen);
  }
  return out;
}

double TextWidth(std::string_view text, double scale) {
  if (text.empty()) return 0;
  // The last letter has no gap after it: 8 letters at scale 6 give (44 - 1.5) * 6 = 255. Empty
  // text would come out negative, hence the early return.
  return (static_cast<double>(text.size()) * (kLetterWidth + kGap) - kGap) * scale;
}

}  // namespace pictures
