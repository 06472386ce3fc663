// A solid of 26 flat-shaded yellow triangles turning about the vertical axis
// in perspective, leaving a glowing trail.
#pragma once

#include <array>
#include <cstdint>

#include "screen/screen.h"

namespace demo::object {

struct ObjectVertex {
  double x, y, z;  // x right, y down, z away from the viewer
  double angle;    // direction of (x, z) about the vertical axis
  double radius;   // distance of (x, z) from the vertical axis
  std::int16_t screenX, screenY;
  std::uint8_t shade;  // the triangle's colour, in its first vertex
  bool sorted;         // already in this frame's draw list, in its first vertex
};

inline constexpr int kTriangles = 26;
using Triangle = std::array<ObjectVertex, 3>;
using Object = std::array<Triangle, kTriangles>;

struct DrawItem {
  std::int16_t x1, y1, x2, y2, x3, y3;
  std::uint8_t colour;
};
// Farthest triangle first.
using DrawList = std::array<DrawItem, kTriangles>;

inline constexpr std::int32_t kLastFrame = 1400;
// The object stands still up to this frame, then turns by kTurnStep a frame.
inline constexpr std::int32_t kStillFrames = 150;
inline constexpr double kTurnStep = 0.01;
inline constexpr int kHoldMilliseconds = 1000;

struct ObjectState {
  Object object{};
  DrawList list{};
  std::int32_t frame = 0;
};

// Entries 2..255 ramp from black to full yellow; entry 1 is black.
void SetYellowRamp();
// The object's vertices at their starting positions.
Object StartObject();

void ToPolar(Object& object);
void RotateObject(Object& object, double step);
void ToCartesian(Object& object);
void ProjectVertices(Object& object);
void ShadeTriangles(Object& object);
void SortTriangles(Object& object, DrawList& list);
void DrawTriangles(const DrawList& list);
// Rows outside 0..199 are skipped and runs are kept within their row.
void FillTriangle(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
                  std::int16_t x3, std::int16_t y3, std::uint8_t colour, screen::ScreenPage page);

void SetUpRotatingObject(ObjectState& state);
// One frame: turn, project, shade, sort, draw, smooth, show. False after the
// last.
bool RotatingObjectFrame(ObjectState& state);

}  // namespace demo::object
