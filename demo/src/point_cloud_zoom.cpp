/*
 * Fills a table with random points in two shapes, then plots them in perspective while scaling
 * them about the origin. Each frame smooths and shows the page, plots the points where they are
 * and only then scales them for the next frame. Scaling changes the stored points themselves, so a
 * frame depends on all the frames before it. The closing fade works on the palette alone and
 * leaves the pixels as they are.
 */
#include "point_cloud_zoom.h"

#include <cmath>

#include "demo/effects.h"
#include "demo/random.h"
#include "effect_steps.h"
#include "particle_spiral.h"
#include "platform/machine.h"

namespace demo {
namespace cloud {
namespace {

constexpr double kFocalLength = 300;
constexpr double kDistance = 1500;
constexpr double kCentreX = 160;
constexpr double kCentreY = 120;
constexpr double kRadiusSquared = 1000;
// Where a point may be drawn: its five pixels stay on the page.
constexpr double kLeft = 1, kRight = 318, kTop = 6, kBottom = 195;
constexpr int kFadeSteps = 100;
// How much nearer the points come each frame once the zoom is under way.
constexpr double kZoom = 1.05;

double Centred(double half_width) { return half_width - 2 * half_width * RandomReal(); }

// Keeps a point only if it lies in both cylinders of radius about 31.6, one along z and one along
// y. Points on a coordinate plane are drawn again. The three separate declarators fix the order of
// the random draws, so a given seed repeats the same cloud.
Point SolidPoint() {
  for (;;) {
    const double x = Centred(50), y = Centred(50), z = Centred(50);
    if (x * x + y * y > kRadiusSquared || x * x + z * z > kRadiusSquared || x * y * z == 0)
      continue;
    return {x, y, z};
  }
}

// The radius test cuts the corners off the square: x = z = 30 gives 1800, above 1000, and is drawn
// again.
Point SlabPoint() {
  for (;;) {
    const double x = Centred(30), y = Centred(1), z = Centred(30);
    if (x * x + z * z > kRadiusSquared || x * y * z == 0) continue;
    return {x, y, z};
  }
}

}  // namespace

void GeneratePoints(PointTable& points) {
  for (std::size_t k = 0; k < points.size(); ++k)
    points[k] = k < kSolidPoints ? SolidPoint() : SlabPoint();
}

void PlotPoint(const Point& point, screen::ScreenPage page) {
  const double d = point.z + kDistance;
  // Stops before the division; a depth of zero or less has no projection. A point with x = 20 and
  // z = 0 has d = 1500 and lands 20 * 300 / 1500 = 4 columns right of the centre.
  if (d <= 0) return;
  // Tested as reals: a projection far off the screen may not fit an integer.
  const double sx = std::nearbyint(point.x * kFocalLength / d) + kCentreX;
  const double sy = std::nearbyint(point.y * kFocalLength / d) + kCentreY;
  if (sx > kRight || sx < kLeft || sy > kBottom || sy < kTop) {
    // Drawn at (0, 0) in colour 0; (-1, 0) and (0, -1) lie off the page.
    screen::PutPixel(0, 0, 0, page);
    screen::PutPixel(1, 0, 0, page);
    screen::PutPixel(0, 1, 0, page);
    return;
  }
  const auto x = static_cast<std::int16_t>(sx);
  const auto y = static_cast<std::int16_t>(sy);
  screen::PutPixel(x, y, kPointColour, page);
  screen::PutPixel(static_cast<std::int16_t>(x + 1), y, kPointColour, page);
  screen::PutPixel(static_cast<std::int16_t>(x - 1), y, kPointColour, page);
  screen::PutPixel(x, static_cast<std::int16_t>(y + 1), kPointColour, page);
  screen::PutPixel(x, static_cast<std::int16_t>(y - 1), kPointColour, page);
}

void FadePaletteToWhite() {
  for (int step = 0; step < kFadeSteps; ++step) {
    screen::WaitRetrace();
    for (int j = 0; j <= 255; ++j) {
      std::uint8_t target[3], current[3];
      // White is written and read back so that the target is in the units GetPaletteColour
      // returns, whatever range the palette holds.
      screen::SetPaletteColour(255, 255, 255, 255);
      screen::GetPaletteColour(255, target[0], target[1], target[2]);
      const auto entry = static_cast<std::uint8_t>(j);
      screen::GetPaletteColour(entry, current[0], current[1], current[2]);
      int next[3];
      // A channel climbs by one and then stays at the target, so steps left over after it gets
      // there change nothing.
      for (int c = 0; c < 3; ++c) next[c] = current[c] < target[c] ? current[c] + 1 : target[c];
      screen::SetPaletteColour(entry, next[0], next[1], next[2]);
    }
  }
}

void SetUpPointCloudZoom(CloudState& state) {
  StartEffect(Seed::kTimeOfDay, spiral::SetFirePalette);
  state.frame = 0;
  GeneratePoints(state.points);
}

bool PointCloudZoomFrame(CloudState& state) {
  ++state.frame;
  const std::int32_t c = state.frame;
  SmoothAndShow(1);
  // The wait follows the show, so the picture held is the one plotted up to the frame before.
  if (c == kHoldFrame) machine::WaitMilliseconds(kHoldMilliseconds);
  // The points of the first frame are drawn as generated.
  const double factor = kZoom - 1.0 / c;
  for (Point& point : state.points) {
    PlotPoint(point, screen::WorkPage);
    // The factor is 0.55 at frame 2, 1 at frame 20 and about 1.046 at frame 225, so the cloud
    // shrinks first and grows afterwards.
    if (c > 1) {
      point.x *= factor;
      point.y *= factor;
      point.z *= factor;
    }
  }
  return c < kLastFrame;
}

}  // namespace cloud

void RunPointCloudZoom() {
  RunEffect(cloud::SetUpPointCloudZoom, cloud::PointCloudZoomFrame, cloud::FadePaletteToWhite);
}

}  // namespace demo
