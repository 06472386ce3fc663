// A cloud of 3000 points seen in perspective, zooming past the viewer.
#pragma once

#include <array>
#include <cstdint>

#include "screen/screen.h"

namespace demo::cloud {

struct Point {
  double x;
  double y;
  double z;
};

inline constexpr int kSolidPoints = 750;  // the crossed cylinders; the rest is the slab
using PointTable = std::array<Point, 3000>;

struct CloudState {
  PointTable points{};
  std::int32_t frame = 0;
};

inline constexpr std::int32_t kHoldFrame = 5;
inline constexpr int kHoldMilliseconds = 3000;
inline constexpr std::int32_t kLastFrame = 225;
inline constexpr std::uint8_t kPointColour = 255;

// Rejection sampling of the crossed cylinders, then of the slab.
void GeneratePoints(PointTable& points);
// Five pixels around the point's projection; a point outside the window
// clears the on-page pixels around (0, 0); one behind the viewer is skipped.
void PlotPoint(const Point& point, screen::ScreenPage page);
// 100 steps, one retrace each, every entry one step nearer to white.
void FadePaletteToWhite();

// Seed, page, mode, palette and points as the effect starts.
void SetUpPointCloudZoom(CloudState& state);
// One frame: smooth, show, (hold), plot and scale the points. False after the
// last frame.
bool PointCloudZoomFrame(CloudState& state);

}  // namespace demo::cloud
