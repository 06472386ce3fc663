// Filling the object's triangles as horizontal runs.
#include <algorithm>
#include <cmath>
#include <utility>

#include "rotating_object.h"

namespace demo::object {
namespace {

// The right end is exclusive, which is why it may be clamped to the full width. A run wholly off
// one side ends up with equal ends and so has no columns.
struct Run {
  std::uint8_t colour;
  screen::ScreenPage page;

  // Columns min(a, b) to max(a, b) - 1 of the row, kept on the page.
  void operator()(double a, double b, int row) const {
    if (row < 0 || row >= screen::kHeight) return;
    const double lo = std::clamp(std::min(a, b), 0.0, double{screen::kWidth});
    const double hi = std::clamp(std::max(a, b), 0.0, double{screen::kWidth});
    screen::HLine(static_cast<std::int16_t>(lo), static_cast<std::int16_t>(hi),
                  static_cast<std::int16_t>(row), colour, page);
  }
};

}  // namespace

void FillTriangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::int16_t x3, std::int16_t y3, std::uint8_t colour, screen::ScreenPage page) {
  // Three swaps order the corners by row, each moving x along with y; the code below relies on y1
  // <= y2 <= y3.
  if (y1 > y2) std::swap(x1, x2), std::swap(y1, y2);
  if (y1 > y3) std::swap(x1, x3), std::swap(y1, y3);
  if (y2 > y3) std::swap(x2, x3), std::swap(y2, y3);
  const Run run{colour, page};

  // A level top edge has no slope to divide by, so it is drawn as a single run.
  if (y1 == y2) {
    run(x1, x2, y1);
  } else {
    // Columns per row along the long edge (e) and the upper short edge (f). With corners (100,
    // 10), (120, 20) and (100, 30), e is 0 and f is 2, so row 15 runs between 100 and 110.
    const double e = double(x1 - x3) / (y1 - y3);
    const double f = double(x1 - x2) / (y1 - y2);
    // Only rows on the screen are visited, but the offset still counts from y1, so clipping does
    // not shift the edges.
    for (int y = std::max<int>(y1, 0); y <= std::min<int>(y2, screen::kHeight - 1); ++y)
      run(std::nearbyint((y - y1) * f + x1), std::nearbyint((y - y1) * e + x1), y);
  }

  if (y2 == y3) {
    run(x2, x3, y3);
  } else {
    const double g = double(x3 - x1) / (y3 - y1);
    const double h = double(x3 - x2) / (y3 - y2);
    // Works upwards from the lowest corner and includes row y2 again, which the upper half may
    // already have drawn.
    for (int y = std::min<int>(y3, screen::kHeight - 1); y >= std::max<int>(y2, 0); --y)
      run(std::nearbyint((y - y3) * h + x3), std::nearbyint((y - y3) * g + x3), y);
  }
}

void DrawTriangles(const DrawList& list) {
  for (const DrawItem& d : list)
    FillTriangle(d.x1, d.y1, d.x2, d.y2, d.x3, d.y3, d.colour, screen::WorkPage);
}

}  // namespace demo::object
